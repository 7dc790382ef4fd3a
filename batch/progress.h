#ifndef SMFEXPAND_BATCH_PROGRESS_H_
#define SMFEXPAND_BATCH_PROGRESS_H_

#include <cstdint>
#include "batch/text.h"

// Where a run stands, for the line that a terminal shows it on.
struct Standing {
  std::uint64_t files_done;
  std::uint64_t files;
  std::uint64_t bytes_done;
  std::uint64_t bytes;
  std::uint64_t refused;
  std::uint64_t failed;  // not read, or not written
  double seconds;        // since the copies began
};

// "120/20000 files  4.5/767.0 MiB  98.1 MiB/s  0:08 left  2 refused",
// and "1 failed" where a file could not be read or written
Text progress_text(const Standing &standing);

// The counts the summary line gives.
struct Tally {
  std::uint64_t expanded = 0;
  std::uint64_t refused = 0;
  std::uint64_t unreadable = 0;
  std::uint64_t unwritable = 0;
  std::uint64_t kept = 0;
  std::uint64_t cancelled = 0;
  std::uint64_t skipped = 0;
  std::uint64_t bytes = 0;  // of the files copied
};

// The one line printed at the end, without its newline.
Text summary_text(const Tally &tally, double seconds, bool check);

// "1.5 MiB", one decimal.
Text mebibytes(std::uint64_t bytes);

#endif  // SMFEXPAND_BATCH_PROGRESS_H_
