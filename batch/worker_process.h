#ifndef SMFEXPAND_BATCH_WORKER_PROCESS_H_
#define SMFEXPAND_BATCH_WORKER_PROCESS_H_

// The worker processes, one file per platform: forked on POSIX, so that
// they need no program path and run under an emulator as their parent
// does (worker_process_posix.cc); the program started again with
// kWorkerArgument on Windows (worker_process_win32.cc). Each is fed jobs
// on its standard input and replies on its standard output (protocol.h).
#include <cstdint>
#include <string>
#include <vector>

struct WorkerProcess {
  std::intptr_t to_worker = -1;  // a file descriptor or a HANDLE
  std::intptr_t from_worker = -1;
  std::intptr_t process = -1;  // a process id or a HANDLE
  std::string pending;         // bytes read past the last reply
};

// Starts one more worker, after those in `workers`, before any thread of
// the parent's is started (a fork copies only the thread that calls it).
// False, with `error` set, if it cannot be started.
bool start_worker(std::vector<WorkerProcess> &workers, std::string &error);

// Sends a job's bytes; false if the worker is gone.
bool send_to_worker(WorkerProcess &worker, const std::string &bytes);

// Reads until a whole reply is at the start of worker.pending, and returns
// its size; 0 if the worker ended first.
std::size_t receive_from_worker(WorkerProcess &worker);

// Ends the worker's input, so that it exits once its last job is done,
// and waits for it.
void finish_worker(WorkerProcess &worker);

#endif  // SMFEXPAND_BATCH_WORKER_PROCESS_H_
