#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "tests/support/platform_facts.h"
#include "tests/support/run_tool.h"

const bool kPosix = true;
const char kTextLineEnd[] = "\n";
const int kOutOfProcessorTime = kKilledBySignal + SIGXCPU;

int exit_status_for(int code) {
  return code & 0xFF;
}

bool under_wine() {
  return false;
}

namespace {

void set_limit(int resource, rlim_t soft, rlim_t hard) {
  const struct rlimit limit { soft, hard };
  setrlimit(resource, &limit);
}

// In the child, before exec: it dies with the test, even when CTest kills
// the test, and neither it nor anything it starts may write a file past
// `file_bytes` or run on a CPU past the time limit.
void bound_child(pid_t test, const ToolLimits &limits) {
#if defined(__linux__)
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != test) {
    _exit(126);  // the test died before the line above
  }
#else
  (void)test;
#endif
  setpgid(0, 0);
  // Where the test was started with SIGXFSZ ignored (so that a write past
  // the file size limit fails instead of killing), the child keeps it so.
  // Set again, not only inherited: under qemu-user the emulator's own
  // handler stands for it on the host, and exec would reset that.
  struct sigaction xfsz {};
  if (sigaction(SIGXFSZ, nullptr, &xfsz) == 0 && xfsz.sa_handler == SIG_IGN) {
    signal(SIGXFSZ, SIG_IGN);
  }
  set_limit(RLIMIT_FSIZE, limits.file_bytes, limits.file_bytes);
  const auto cpu = static_cast<rlim_t>(limits.processor_limit());
  set_limit(RLIMIT_CPU, cpu, cpu + 1);
}

void exec_child(const std::string &program,
                const std::vector<std::string> &args, const std::string &cwd,
                const int out_fd, const int err_fd) {
  if (chdir(cwd.c_str()) != 0 || dup2(out_fd, STDOUT_FILENO) < 0 ||
      dup2(err_fd, STDERR_FILENO) < 0) {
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

// Reads both pipes until the child closes them, the deadline passes or
// more than kCaptureLimit arrives; in the last two cases the child's whole
// process group is killed and the returned status says which.
int capture(pid_t pid, int out_fd, int err_fd, int seconds, ToolRun &run) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string *sinks[2] = {&run.out, &run.err};
  int open_pipes = 2;
  int verdict = 0;
  char buffer[65536];
  while (open_pipes > 0 && verdict == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      verdict = kTimedOut;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) {
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
        continue;
      }
      sinks[i]->append(buffer, static_cast<std::size_t>(n));
      if (run.out.size() + run.err.size() > kCaptureLimit) {
        verdict = kPrintedTooMuch;
      }
    }
  }
  for (const pollfd &fd : fds) {
    if (fd.fd >= 0) {
      close(fd.fd);
    }
  }
  if (verdict != 0) {
    kill(-pid, SIGKILL);
  }
  return verdict;
}

}  // namespace

ToolRun run_tool(const std::string &program,
                 const std::vector<std::string> &args, const std::string &cwd,
                 const ToolLimits &limits) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    return {kNotStarted, "", "run_tool: no pipe"};
  }
  const pid_t test = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    bound_child(test, limits);
    exec_child(program, args, cwd, out_pipe[1], err_pipe[1]);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  ToolRun run{kNotStarted, "", ""};
  if (pid < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return run;
  }
  setpgid(pid, pid);  // either side may come first
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
  int verdict = capture(pid, out_pipe[0], err_pipe[0], limits.seconds, run);
  int wait_status = 0;
  // The child may have closed its output and still run.
  while (waitpid(pid, &wait_status, verdict == 0 ? WNOHANG : 0) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      verdict = kTimedOut;
      kill(-pid, SIGKILL);
    } else {
      poll(nullptr, 0, 1);
    }
  }
  kill(-pid, SIGKILL);  // whatever it left running in its group
  if (verdict != 0) {
    run.status = verdict;
  } else if (WIFEXITED(wait_status)) {
    run.status = WEXITSTATUS(wait_status);
  } else {
    run.status = kKilledBySignal + WTERMSIG(wait_status);
  }
  report_if_stopped(program, limits, run);
  return run;
}
