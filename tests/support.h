#ifndef SMFEXPAND_TESTS_SUPPORT_H_
#define SMFEXPAND_TESTS_SUPPORT_H_

#include <optional>
#include <string>
#include <vector>

// Bytes from hex text such as "4D 54 68 64"; spaces are ignored.
std::string hex(const char *text);
// The bytes as hex text, for readable failure messages.
std::string to_hex(const std::string &bytes);
// Text split at each `line_end`, which is dropped; a last line without one
// is kept as it is, so a wrong line ending shows in the lines.
std::vector<std::string> lines_of(const std::string &text,
                                  const std::string &line_end = "\n");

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

// What differs between platforms for a test that runs a program: how its
// standard output in text mode ends a line, and the exit status its parent
// sees for a program that ends with `code` (the whole code on Windows, the
// low byte of it on POSIX).
extern const char kTextLineEnd[];
int exit_status_for(int code);

// One run of a program in the folder `cwd`: its exit status as the parent
// sees it (see exit_status_for) and everything it printed. A run still going
// after `time_limit_seconds` is killed and has a status above 1000.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};
ToolRun run_tool(const std::string &program,
                 const std::vector<std::string> &args, const std::string &cwd,
                 int time_limit_seconds = 120);

#endif  // SMFEXPAND_TESTS_SUPPORT_H_
