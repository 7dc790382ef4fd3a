#ifndef SMFEXPAND_TESTS_SUPPORT_H_
#define SMFEXPAND_TESTS_SUPPORT_H_

#include <cstddef>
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

// A fresh folder in the build tree's scratch folder, removed with the
// object; one left by a test that was killed is removed when the next run
// of the suite starts.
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

// What differs between platforms for a test that runs a program: whether
// it is POSIX (or Windows), how its standard output in text mode ends a
// line, and the exit status its parent sees for a program that ends with
// `code` (the whole code on Windows, the low byte of it on POSIX).
extern const bool kPosix;
extern const char kTextLineEnd[];
int exit_status_for(int code);

// The bounds of one run of a program by a test. The defaults are well
// below the test's own CTest time limit, so that a tool that hangs or runs
// away fails its test, which then cleans up after itself.
constexpr int kChildSeconds = 30 * SMFEXPAND_TEST_SLOWDOWN;
constexpr unsigned long kDefaultFileBytes = 16ul << 20;
struct ToolLimits {
  int seconds = kChildSeconds;  // then the child's process group is killed
  // The largest file the child and everything it starts may write; past it
  // the write fails (POSIX: RLIMIT_FSIZE). Not enforced on Windows.
  unsigned long file_bytes = kDefaultFileBytes;
};

// What a run captures of standard output and error together; more is a
// failure of the test: the child is killed.
constexpr std::size_t kCaptureLimit = std::size_t{4} << 20;

// Statuses of a run that did not end by itself; all above any exit status.
constexpr int kKilledBySignal = 1000;  // plus the signal's number
constexpr int kTimedOut = 2000;
constexpr int kNotStarted = 3000;
constexpr int kPrintedTooMuch = 4000;

// One run of a program in the folder `cwd`: its exit status as the parent
// sees it (see exit_status_for, or one of the statuses above) and what it
// printed. A run that was stopped says why on the test's standard error.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};
ToolRun run_tool(const std::string &program,
                 const std::vector<std::string> &args, const std::string &cwd,
                 const ToolLimits &limits = {});

// A program built for the target, run as run_tool runs any other: through
// the emulator where the build needs one (qemu-user for a Linux
// cross-build), itself elsewhere. target_command gives the same as a shell
// command line, every word quoted, and target_launcher the words put
// before the program.
ToolRun run_target(const std::string &program,
                   const std::vector<std::string> &args, const std::string &cwd,
                   const ToolLimits &limits = {});
std::string target_command(const std::string &program);
std::vector<std::string> target_launcher();

// Prints why the run was stopped, if it was.
void report_if_stopped(const std::string &program, const ToolLimits &limits,
                       const ToolRun &run);

#endif  // SMFEXPAND_TESTS_SUPPORT_H_
