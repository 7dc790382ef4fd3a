#ifndef SMFEXPAND_TESTS_SUPPORT_FAKE_FILE_H_
#define SMFEXPAND_TESTS_SUPPORT_FAKE_FILE_H_

#include <cstdio>
#include <string>

// An in-memory file behind a real FILE*, which fails on demand: the byte
// read or written with a given zero-based index, the n-th repositioning
// call (one-based; fgetpos and fsetpos each make one), or the close.
// Built on glibc's fopencookie.
struct FakeFile {
  std::string data;
  std::size_t position = 0;

  long fail_read_at = -1;
  long fail_write_at = -1;
  int fail_seek_call = 0;
  bool fail_close = false;

  long bytes_read = 0;
  long bytes_written = 0;
  int seek_calls = 0;
  bool closed = false;
};

// Unbuffered by default, so that every byte the copier moves reaches `file`
// at once and a failure shows at the very byte it is planned for.
std::FILE *open_fake(FakeFile &file, const char *mode, bool buffered = false);

#endif  // SMFEXPAND_TESTS_SUPPORT_FAKE_FILE_H_
