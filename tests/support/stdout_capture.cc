/*
 * Points standard output at a scratch file until the first text() call or destruction; later calls
 * only reread the file.
 */
#include "tests/support/stdout_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

StdoutCapture::StdoutCapture() {
  // Text already buffered belongs to the old output, not the file.
  std::fflush(stdout);
  const int file = open(dir.file("stdout").c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) {
    return;
  }
  saved = dup(STDOUT_FILENO);
  dup2(file, STDOUT_FILENO);
  close(file);
}

StdoutCapture::~StdoutCapture() {
  text();
}

std::string StdoutCapture::text() {
  if (saved >= 0) {
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    saved = -1;
  }
  return read_file(dir.file("stdout")).value_or("");
}
