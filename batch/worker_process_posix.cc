#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/worker.h"
#include "batch/worker_process.h"

namespace {

bool write_all(int fd, const char *bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The forked worker keeps only its own two pipe ends, as its standard
// input and output: an earlier worker's input left open here would never
// see its end.
[[noreturn]] void become_worker(int jobs, int replies,
                                const List<WorkerProcess> &earlier) {
  for (const WorkerProcess &other : earlier) {
    close(static_cast<int>(other.to_worker));
    close(static_cast<int>(other.from_worker));
  }
  dup2(jobs, STDIN_FILENO);
  dup2(replies, STDOUT_FILENO);
  close(jobs);
  close(replies);
  const int status = serve_jobs();
  std::fflush(stdout);
  // Not exit(): the parent's other streams, copied by the fork, are not
  // this process's to flush.
  _exit(status);
}

void read_from(WorkerProcess &worker) {
  char buffer[4096];
  ssize_t got = 0;
  do {
    got = read(static_cast<int>(worker.from_worker), buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    worker.ended = true;
  } else {
    worker.pending.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

bool start_worker(List<WorkerProcess> &workers, Text &error) {
  int jobs[2];
  int replies[2];
  if (pipe(jobs) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (pipe(replies) != 0) {
    error = std::strerror(errno);
    close(jobs[0]);
    close(jobs[1]);
    return false;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(jobs[1]);
    close(replies[0]);
    become_worker(jobs[0], replies[1], workers);
  }
  close(jobs[0]);
  close(replies[1]);
  if (pid < 0) {
    error = std::strerror(errno);
    close(jobs[1]);
    close(replies[0]);
    return false;
  }
  WorkerProcess worker;
  worker.to_worker = jobs[1];
  worker.from_worker = replies[0];
  worker.process = pid;
  workers.push_back(static_cast<WorkerProcess &&>(worker));
  return true;
}

bool send_to_worker(WorkerProcess &worker, const Text &bytes) {
  return write_all(static_cast<int>(worker.to_worker), bytes.data(),
                   bytes.size());
}

// A signal (the interrupt the run waits for) ends the wait early, which
// is what the caller wants: it looks again at once.
void wait_for_output(List<WorkerProcess> &workers, int timeout_ms) {
  List<pollfd> polled;
  List<std::size_t> which;
  for (std::size_t i = 0; i < workers.size(); ++i) {
    if (!workers[i].ended) {
      polled.push_back({static_cast<int>(workers[i].from_worker), POLLIN, 0});
      which.push_back(i);
    }
  }
  if (poll(polled.begin(), polled.size(), timeout_ms) <= 0) {
    return;
  }
  for (std::size_t i = 0; i < polled.size(); ++i) {
    if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      read_from(workers[which[i]]);
    }
  }
}

void finish_worker(WorkerProcess &worker) {
  if (worker.to_worker >= 0) {
    close(static_cast<int>(worker.to_worker));
    worker.to_worker = -1;
  }
  if (worker.process > 0) {
    int status = 0;
    while (waitpid(static_cast<pid_t>(worker.process), &status, 0) < 0 &&
           errno == EINTR) {
    }
    worker.process = -1;
  }
  if (worker.from_worker >= 0) {
    close(static_cast<int>(worker.from_worker));
    worker.from_worker = -1;
  }
}
