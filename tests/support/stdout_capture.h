#ifndef SMFEXPAND_TESTS_SUPPORT_STDOUT_CAPTURE_H_
#define SMFEXPAND_TESTS_SUPPORT_STDOUT_CAPTURE_H_

// What the code under test prints on standard output, caught at the level
// of the file descriptor, so that whatever writes there is caught.
#include <string>

#include "tests/support/scratch.h"

// While it lives, standard output goes to a file in a scratch folder of
// its own; `text()` gives it back to where it went before and returns what
// was printed.
struct StdoutCapture {
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture &) = delete;
  StdoutCapture &operator=(const StdoutCapture &) = delete;
  std::string text();

  TempDir dir;
  int saved = -1;  // the descriptor standard output had, while captured
};

#endif  // SMFEXPAND_TESTS_SUPPORT_STDOUT_CAPTURE_H_
