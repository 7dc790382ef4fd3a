#ifndef SMFEXPAND_BATCH_OPTIONS_H_
#define SMFEXPAND_BATCH_OPTIONS_H_

#include <string>
#include <vector>

// What the command line asks for.
struct Options {
  bool check = false;      // read and copy to nowhere lasting, write nothing
  bool overwrite = false;  // replace an existing output
  int jobs = 0;            // copies at once; 0: one per processor
  std::string report;      // the CSV report's path, if one is asked for
  std::vector<std::string> sources;
  std::string dest;  // empty with --check
};

enum class Request { kRun, kHelp, kVersion, kUsageError };

// Reads the arguments after the program name into `options`. On a usage
// error, `error` says what is wrong in one line without a newline.
Request parse_options(const std::vector<std::string> &args, Options &options,
                      std::string &error);

// The lines --help prints, and the two usage lines a usage error repeats.
extern const char kUsage[];
extern const char kHelp[];

#endif  // SMFEXPAND_BATCH_OPTIONS_H_
