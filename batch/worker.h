#ifndef SMFEXPAND_BATCH_WORKER_H_
#define SMFEXPAND_BATCH_WORKER_H_

#include "batch/text.h"

#include "batch/protocol.h"

// The argument that starts the program as a worker, where a worker is a
// program of its own (Windows); elsewhere workers are forked.
inline constexpr char kWorkerArgument[] = "--copy-jobs-from-stdin";

// Copies one job as `smfexpand SOURCE TEMPORARY` would, with the same
// diagnostic lines on standard output and the same code, then gives the
// copy its final name, or removes it if it failed or was a check.
Reply copy_job(const Job &job);

// A worker's life: jobs from standard input, replies on standard output,
// until its input ends. Returns the worker's exit status.
int serve_jobs();

#endif  // SMFEXPAND_BATCH_WORKER_H_
