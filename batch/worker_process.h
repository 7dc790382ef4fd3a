#ifndef SMFEXPAND_BATCH_WORKER_PROCESS_H_
#define SMFEXPAND_BATCH_WORKER_PROCESS_H_

// The worker processes, one file per platform: forked on POSIX, so that
// they need no program path and run under an emulator as their parent
// does (worker_process_posix.cc); the program started again with
// kWorkerArgument on Windows (worker_process_win32.cc). Each is fed jobs
// on its standard input and replies on its standard output (protocol.h);
// one thread waits on them all.
#include <cstdint>

#include "batch/list.h"
#include "batch/text.h"

struct WorkerProcess {
  std::intptr_t to_worker = -1;  // a file descriptor or a HANDLE
  std::intptr_t from_worker = -1;
  std::intptr_t process = -1;  // a process id or a HANDLE
  void *reading = nullptr;     // a read under way, where the platform
                               // has one (Windows)
  Text pending;                // bytes read past the last reply
  bool ended = false;          // its output has ended
};

// Starts one more worker, after those in `workers`. False, with `error`
// set, if it cannot be started.
bool start_worker(List<WorkerProcess> &workers, Text &error);

// Sends a job's bytes; false if the worker is gone.
bool send_to_worker(WorkerProcess &worker, const Text &bytes);

// Waits until some worker has written, or `timeout_ms` has passed, and
// adds what each has written to its `pending`; a worker whose output has
// ended is marked so.
void wait_for_output(List<WorkerProcess> &workers, int timeout_ms);

// Ends the worker's input, so that it exits once its last job is done,
// and waits for it.
void finish_worker(WorkerProcess &worker);

#endif  // SMFEXPAND_BATCH_WORKER_PROCESS_H_
