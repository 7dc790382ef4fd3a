/*
 * Runs a program in a child process for the tests and returns its status with what it printed. The
 * child makes its own process group, sends its standard output and error to two files in a
 * TempDir, and execs. The parent polls for its end and reads the files only then, so no pipe can
 * fill up and stall the child.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support.h"

const char kTextLineEnd[] = "\n";

// The parent sees the low byte only: code -1 comes back as 255.
int exit_status_for(int code) {
  return code & 0xFF;
}

namespace {

// Waits for `pid`; past the deadline kills its whole process group.
int wait_with_limit(pid_t pid, int time_limit_seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(time_limit_seconds);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The negative id names the whole group, so programs the child started there are killed too.
      kill(-pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      return 2000;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Death by signal 9 gives 1009, above any exit status.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                : 1000 + WTERMSIG(wait_status);
}

}  // namespace

ToolRun run_tool(const std::string &program,
                 const std::vector<std::string> &args, const std::string &cwd,
                 int time_limit_seconds) {
  TempDir capture;
  const std::string out_path = capture.file("stdout");
  const std::string err_path = capture.file("stderr");
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT, 0600);
    if (out_fd < 0 || err_fd < 0 || chdir(cwd.c_str()) != 0 ||
        dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) {
      _exit(127);
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) {
      argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  const int status = wait_with_limit(pid, time_limit_seconds);
  return {status, read_file(out_path).value_or(""),
          read_file(err_path).value_or("")};
}
