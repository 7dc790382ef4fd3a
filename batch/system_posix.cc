#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "batch/system.h"

namespace {

volatile std::sig_atomic_t interrupt_seen = 0;

extern "C" void note_interrupt(int) {
  interrupt_seen = 1;
}

void handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

// link() fails where the name is taken, so nothing there is replaced; a
// file system without hard links falls back to a rename after a look.
bool publish_file(const Text &temporary, const Text &final_path, bool replace,
                  bool &exists, Text &error) {
  exists = false;
  if (!replace) {
    if (link(temporary.c_str(), final_path.c_str()) == 0) {
      unlink(temporary.c_str());
      return true;
    }
    if (errno == EEXIST) {
      exists = true;
      return false;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EXDEV &&
        errno != EMLINK) {
      error = std::strerror(errno);
      return false;
    }
    struct stat info {};
    if (lstat(final_path.c_str(), &info) == 0) {
      exists = true;
      return false;
    }
  }
  if (std::rename(temporary.c_str(), final_path.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

void catch_interrupts() {
  handle(SIGINT, note_interrupt);
  handle(SIGTERM, note_interrupt);
  // A worker that has died makes a write to it fail, not end the run.
  handle(SIGPIPE, SIG_IGN);
}

bool interrupted() {
  return interrupt_seen != 0;
}

void ignore_interrupts() {
  handle(SIGINT, SIG_IGN);
  handle(SIGTERM, SIG_IGN);
  handle(SIGPIPE, SIG_DFL);
}

bool error_is_terminal() {
  return isatty(STDERR_FILENO) == 1;
}

// A forked worker holds the descriptor but never uses it, and a file open
// elsewhere can still be renamed.
void keep_from_workers(std::FILE *) {}

void use_binary_standard_streams() {}

std::uint64_t stream_position(std::FILE *stream) {
  const off_t position = ftello(stream);
  return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

// Those of its affinity mask, as nproc counts them: a job limited to some
// processors (taskset, a container's cpuset) gets as many workers.
unsigned processor_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

unsigned long process_id() {
  return static_cast<unsigned long>(getpid());
}

double seconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) / 1e9;
}
