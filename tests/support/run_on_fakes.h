#ifndef SMFEXPAND_TESTS_SUPPORT_RUN_ON_FAKES_H_
#define SMFEXPAND_TESTS_SUPPORT_RUN_ON_FAKES_H_

#include <cstdio>
#include <string>
#include <vector>

#include "cli/result_code.h"
#include "tests/support/bytes.h"
#include "tests/support/fake_file.h"
#include "tests/support/stdout_capture.h"

struct Outcome {
  ResultCode code;
  std::vector<std::string> lines;  // what was printed on standard output
};

// Runs `copy(in, out)` with `source` and `dest` behind unbuffered streams,
// capturing what it prints; closes whichever stream the copy left open.
template <typename Copy>
Outcome run_on_fakes(FakeFile &source, FakeFile &dest, Copy copy) {
  std::FILE *in = open_fake(source, "rb");
  std::FILE *out = open_fake(dest, "wb");
  StdoutCapture capture;
  const ResultCode code = copy(in, out);
  Outcome outcome{code, lines_of(capture.text())};
  if (!source.closed) {
    std::fclose(in);
  }
  if (!dest.closed) {
    std::fclose(out);
  }
  return outcome;
}

#endif  // SMFEXPAND_TESTS_SUPPORT_RUN_ON_FAKES_H_
