#ifndef SMFEXPAND_BATCH_OPTIONS_H_
#define SMFEXPAND_BATCH_OPTIONS_H_

#include "batch/list.h"
#include "batch/text.h"

// What the command line asks for.
struct Options {
  bool check = false;      // read and copy to nowhere lasting, write nothing
  bool overwrite = false;  // replace an existing output
  int jobs = 0;            // copies at once; 0: one per processor
  Text report;             // the CSV report's path, if one is asked for
  List<Text> sources;
  Text dest;  // empty with --check
};

enum class Request { kRun, kHelp, kVersion, kUsageError };

// Reads the arguments after the program name into `options`. On a usage
// error, `error` says what is wrong in one line without a newline.
Request parse_options(const List<Text> &args, Options &options, Text &error);

// The lines --help prints, and the two usage lines a usage error repeats.
extern const char kUsage[];
extern const char kHelp[];

#endif  // SMFEXPAND_BATCH_OPTIONS_H_
