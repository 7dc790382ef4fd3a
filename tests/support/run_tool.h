#ifndef SMFEXPAND_TESTS_SUPPORT_RUN_TOOL_H_
#define SMFEXPAND_TESTS_SUPPORT_RUN_TOOL_H_

// Running a program from a test, within limits.
#include <cstddef>
#include <string>
#include <vector>

// The bounds of one run of a program by a test. The defaults are well
// below the test's own CTest time limit, so that a tool that hangs or runs
// away fails its test, which then cleans up after itself.
constexpr int kChildSeconds = 30 * SMFEXPAND_TEST_SLOWDOWN;
constexpr unsigned long kDefaultFileBytes = 16ul << 20;
struct ToolLimits {
  // Then the child and all it started are killed: its process group on
  // POSIX, its job on Windows, where they may also use no more processor
  // time than this, nor more than 1 GiB of memory together.
  int seconds = kChildSeconds;
  // The largest file the child and everything it starts may write; past it
  // the write fails (POSIX: RLIMIT_FSIZE). Windows has no such limit.
  unsigned long file_bytes = kDefaultFileBytes;
  // The processor time they may use together, where it is to be less than
  // `seconds` (0: as much as `seconds`). Past it they are killed:
  // SIGXCPU on POSIX (RLIMIT_CPU), ERROR_NOT_ENOUGH_QUOTA on Windows.
  int processor_seconds = 0;
  int processor_limit() const {
    return processor_seconds > 0 ? processor_seconds : seconds;
  }
  // The same as a Windows job takes it, in units of 100 ns: said here, where
  // every build's tests hold it, since Wine enforces no such limit.
  long long processor_limit_100ns() const {
    return static_cast<long long>(processor_limit()) * 10000000;
  }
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

#endif  // SMFEXPAND_TESTS_SUPPORT_RUN_TOOL_H_
