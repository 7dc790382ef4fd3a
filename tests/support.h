#ifndef SMFEXPAND_TESTS_SUPPORT_H_
#define SMFEXPAND_TESTS_SUPPORT_H_

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// An in-memory file behind a real FILE*, which fails on demand: the byte
// read or written with a given zero-based index, the n-th repositioning
// call (one-based; fgetpos and fsetpos each make one), or the close.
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

// Bytes from hex text such as "4D 54 68 64"; spaces are ignored.
std::string hex(const char *text);
// The bytes as hex text, for readable failure messages.
std::string to_hex(const std::string &bytes);
// Text split at newlines, the newlines dropped.
std::vector<std::string> lines_of(const std::string &text);

// The header of a format 1 file declaring `tracks` tracks, division 96.
std::string smf_header(int tracks);
// A track chunk with the given body and, unless given, its true length.
std::string smf_track(const std::string &body, long declared_length = -1);

// A fresh folder below the system's temporary folder, removed with the
// object.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  std::string path;
  std::string file(const std::string &name) const { return path + "/" + name; }
};

void write_file(const std::string &path, const std::string &bytes);
// The file's bytes, or nullopt when it does not exist.
std::optional<std::string> read_file(const std::string &path);

// One run of a program: its exit status as the shell sees it (0 to 255) and
// everything it printed.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};
ToolRun run_tool(const std::string &program,
                 const std::vector<std::string> &args, const std::string &cwd);

#endif  // SMFEXPAND_TESTS_SUPPORT_H_
