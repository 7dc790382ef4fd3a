/*
 * Sends the command line one of three ways: to a worker serving jobs, to a text printed at once,
 * or to a batch run whose result becomes the exit status. The worker argument is tested before the
 * options are parsed, and counts only when it stands alone; beside other words it goes to the
 * parser.
 */
#include <cstdio>
#include <cstring>

#include "batch/batch.h"
#include "batch/list.h"
#include "batch/options.h"
#include "batch/text.h"
#include "batch/worker.h"

int main(int argc, char *argv[]) {
  if (argc == 2 && std::strcmp(argv[1], kWorkerArgument) == 0) {
    return serve_jobs();
  }
  Options options;
  Text error;
  switch (parse_options(List<Text>(argv + 1, argv + argc), options, error)) {
    case Request::kHelp:
      std::fputs(kUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(kHelp, stdout);
      return kAllDone;
    case Request::kVersion:
      std::printf("smfexpand-batch version %d.%d.%d\n", SMFEXPAND_VERSION_MAJOR,
                  SMFEXPAND_VERSION_MINOR, SMFEXPAND_VERSION_PATCH);
      return kAllDone;
    case Request::kUsageError:
      std::fprintf(stderr,
                   "smfexpand-batch: %s\n%sTry 'smfexpand-batch --help' for "
                   "more.\n",
                   error.c_str(), kUsage);
      return kNotStarted;
    case Request::kRun:
      break;
  }
  return run_batch(options);
}
