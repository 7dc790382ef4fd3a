#ifndef SMFEXPAND_BATCH_POOL_H_
#define SMFEXPAND_BATCH_POOL_H_

#include <cstdint>

#include "batch/catalog.h"
#include "batch/list.h"
#include "batch/protocol.h"
#include "batch/worker_process.h"

// The copies of one run: which items to copy and how, and how far they
// have come. One thread hands out the jobs, reads the replies and tells.
struct Copying {
  Catalog &catalog;
  const List<std::uint32_t> &jobs;  // items to copy, in order
  // The job for an item, for the worker in a slot: its temporary name is
  // that slot's, so that no two copies share one.
  Job (*job_for)(const void *context, const Item &item, std::size_t slot);
  const void *job_context;

  std::size_t next = 0;
  bool stop = false;
  std::uint64_t files_done = 0;
  std::uint64_t bytes_done = 0;
  std::uint64_t refused = 0;
  std::uint64_t failed = 0;  // not read, or not written
  List<std::uint32_t> told;  // items done since the last look
};

// Starts `count` workers; if one cannot be started, finishes those that
// were and returns false with `error` set.
bool start_workers(int count, List<WorkerProcess> &workers, Text &error);

// What becomes of an item from its worker's reply.
void take_reply(Catalog &catalog, Item &item, const Reply &reply);

// Copies every job with the workers until all are done or `stop` is set
// (by `tick`, which is called at least every `tick_ms` and once at the
// end); the copies under way then finish. Returns with every worker
// finished. The file of a worker that ends mid-copy is marked as not
// read, and the rest go to the others.
void copy_all(Copying &copying, List<WorkerProcess> &workers, int tick_ms,
              void (*tick)(void *context), void *tick_context);

#endif  // SMFEXPAND_BATCH_POOL_H_
