/*
 * Turns the counts of a run into the texts people read: a progress line with rate and time left,
 * and a closing summary. Both print sizes through mebibytes and decimals through formatted, and
 * nothing is kept between calls.
 */
#include "batch/progress.h"

#include <cstdio>

namespace {

Text formatted(const char *format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Doubling, adding one and halving as whole numbers rounds: 1.5 gives 4 / 2 = 2, while 1.4 gives 3
// / 2 = 1. Hours appear from 3600 seconds on.
Text duration(double seconds) {
  // To the nearest second, without the maths library (which the program
  // would then need beside the C library).
  const auto whole = static_cast<unsigned long long>(seconds * 2 + 1) / 2;
  char text[64];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600,
                  whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
  }
  return text;
}

double in_mebibytes(std::uint64_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

Text mebibytes(std::uint64_t bytes) {
  return formatted("%.1f MiB", in_mebibytes(bytes));
}

Text progress_text(const Standing &s) {
  Text text = number_text(s.files_done) + "/" + number_text(s.files) +
              " files  " + formatted("%.1f", in_mebibytes(s.bytes_done)) + "/" +
              mebibytes(s.bytes);
  // Without bytes the rate would be zero, and the time left is divided by it.
  if (s.seconds > 0.5 && s.bytes_done > 0) {
    const double rate = static_cast<double>(s.bytes_done) / s.seconds;
    text += "  " + formatted("%.1f MiB/s", rate / (1024.0 * 1024.0));
    // The subtraction is unsigned, so bytes_done must not exceed bytes. With 2 MiB left at 0.5
    // MiB/s this shows 0:04.
    text += "  " +
            duration(static_cast<double>(s.bytes - s.bytes_done) / rate) +
            " left";
  }
  if (s.refused > 0) {
    text += "  " + number_text(s.refused) + " refused";
  }
  if (s.failed > 0) {
    text += "  " + number_text(s.failed) + " failed";
  }
  return text;
}

Text summary_text(const Tally &t, double seconds, bool check) {
  const auto count = [](std::uint64_t n, const char *what) {
    return number_text(n) + " " + what;
  };
  Text text = check ? "checked, nothing written: " : "";
  // Zero counts are printed too, unlike in the progress line.
  text += count(t.expanded, "expanded") + ", " + count(t.refused, "refused") +
          ", " + count(t.unreadable, "could not be read") + ", " +
          count(t.unwritable, "could not be written") + ", " +
          count(t.kept, "kept as they were") + ", " +
          count(t.cancelled, "cancelled") + ", " + count(t.skipped, "skipped") +
          "; " + mebibytes(t.bytes) + " in " + formatted("%.1f s", seconds);
  return text;
}
