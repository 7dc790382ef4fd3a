/*
 * Reads the arguments once from left to right, filling the options on the way and gathering the
 * other words as operands. What depends on the whole line is settled after the loop: which operand
 * is the destination, whether two options clash, and whether a name is empty. A refused line can
 * leave the options partly filled, so they are complete only after Request::kRun.
 */
#include "batch/options.h"

#include <cstdlib>
#include <cstring>

const char kUsage[] =
    "usage: smfexpand-batch [--jobs N] [--report FILE.csv] [--overwrite] "
    "SOURCE... DEST_DIR\n"
    "       smfexpand-batch --check [--jobs N] [--report FILE.csv] "
    "SOURCE...\n";

const char kHelp[] =
    "Expands running status in every MIDI file of the folders and files\n"
    "given, as smfexpand does one file, into the same names under DEST_DIR.\n"
    "\n"
    "  --jobs N           copy N files at once (default: one per processor)\n"
    "  --report FILE.csv  write a report with a line for every file\n"
    "  --overwrite        replace outputs that exist (default: keep them)\n"
    "  --check            read and copy every file but write nothing: which\n"
    "                     files would be refused, and why\n"
    "  --help, --version  print this help or the version, and exit\n"
    "\n"
    "A folder is copied whole, as cp -r lays it out: its .mid, .midi, .smf\n"
    "and .kar files, in any case; other files and symbolic links inside it\n"
    "are skipped. A file named on the command line is taken whatever its\n"
    "name. Each output is written under a temporary name and renamed once\n"
    "whole.\n"
    "\n"
    "Exit status: 0 every file expanded or kept; 1 some file refused or\n"
    "not read or written; 2 a usage or set-up error, nothing written;\n"
    "130 interrupted.\n";

namespace {

constexpr int kMostJobs = 256;

bool parse_jobs(const Text &text, int &jobs) {
  // Four digits at most keep atoi from overflowing, and a sign, space or suffix fails the digit
  // test. "0064" gives 64; "257" passes here and fails the range below.
  if (text.empty() || text.size() > 4 ||
      text.find_first_not_of("0123456789") != Text::npos) {
    return false;
  }
  jobs = std::atoi(text.c_str());
  return jobs >= 1 && jobs <= kMostJobs;
}

// "--name=value" or "--name value": the value, advancing `i` past it.
bool option_value(const List<Text> &args, std::size_t &i, const Text &name,
                  Text &value, bool &missing) {
  const Text &arg = args[i];
  if (arg == name) {
    // A name in last place still returns true, so the caller can say that the value is missing
    // instead of calling the option unknown.
    missing = i + 1 >= args.size();
    if (!missing) {
      value = args[++i];
    }
    return true;
  }
  // The "=" is part of the match, so "--jobsx=3" is not taken for "--jobs". "--jobs=" yields an
  // empty value with `missing` false, which the caller has to refuse itself.
  if (arg.starts_with((name + "=").c_str())) {
    value = arg.substr(name.size() + 1);
    missing = false;
    return true;
  }
  return false;
}

Request usage_error(Text &error, const Text &what) {
  error = what;
  return Request::kUsageError;
}

}  // namespace

Request parse_options(const List<Text> &args, Options &options, Text &error) {
  List<Text> operands;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Text &arg = args[i];
    Text value;
    bool missing = false;
    // The size test comes before arg[0] is read, and makes operands of an empty word and of a lone
    // "-".
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--help") {
      // Returns at once, so later words are not looked at, while a mistake earlier in the line has
      // already been reported.
      return Request::kHelp;
    } else if (arg == "--version") {
      return Request::kVersion;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--overwrite") {
      options.overwrite = true;
    } else if (option_value(args, i, "--jobs", value, missing)) {
      if (missing || !parse_jobs(value, options.jobs)) {
        return usage_error(
            error, "--jobs needs a number from 1 to " + number_text(kMostJobs));
      }
    } else if (option_value(args, i, "--report", value, missing)) {
      if (missing || value.empty()) {
        return usage_error(error, "--report needs a file name");
      }
      options.report = value;
    } else {
      return usage_error(error, "unknown option " + arg);
    }
  }
  if (options.check && options.overwrite) {
    return usage_error(error,
                       "--check writes nothing, so --overwrite has "
                       "nothing to replace");
  }
  if (!options.check) {
    if (operands.size() < 2) {
      return usage_error(error, operands.empty()
                                    ? "no SOURCE and no DEST_DIR given"
                                    : "no DEST_DIR given after the SOURCE");
    }
    // Taking the destination off the end leaves the sources alone in `operands`; with --check
    // every operand stays a source.
    options.dest = operands.back();
    operands.pop_back();
  } else if (operands.empty()) {
    return usage_error(error, "no SOURCE given");
  }
  for (const Text &operand : operands) {
    if (operand.empty()) {
      return usage_error(error, "an empty SOURCE name");
    }
  }
  if (!options.check && options.dest.empty()) {
    return usage_error(error, "an empty DEST_DIR name");
  }
  options.sources = operands;
  return Request::kRun;
}
