// The web page's entry into the tool: the same run as the command line's,
// on two paths of the in-memory file system, called once per file.
#include <cstdio>

#include "web/smfexpand_web.h"

#include "cli/front_end.h"

int smfexpand_run(const char *source, const char *dest) {
  char program[] = "smfexpand";
  char *argv[] = {program, const_cast<char *>(source), const_cast<char *>(dest),
                  nullptr};
  StreamBuffer input_buffer;
  StreamBuffer output_buffer;
  const ResultCode code = run_smfexpand(3, argv, input_buffer, output_buffer);
  // The command line leaves an output that could not be closed in order to
  // the end of the process, which flushes it; here the run ends now, while
  // the buffers still exist.
  std::fflush(nullptr);
  return code;
}
