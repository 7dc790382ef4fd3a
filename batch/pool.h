#ifndef SMFEXPAND_BATCH_POOL_H_
#define SMFEXPAND_BATCH_POOL_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "batch/catalog.h"
#include "batch/protocol.h"
#include "batch/worker_process.h"

// The copies of one run, shared by the thread of each worker and the main
// thread, which tells what is done.
struct Copying {
  Copying(Catalog &catalog, const std::vector<std::uint32_t> &jobs,
          std::function<Job(const Item &, std::size_t)> job_for)
      : catalog(catalog), jobs(jobs), job_for(std::move(job_for)) {}

  Catalog &catalog;
  const std::vector<std::uint32_t> &jobs;  // items to copy, in order
  // The job for an item, for the worker in a slot: its temporary name is
  // that slot's, so that no two copies share one.
  std::function<Job(const Item &, std::size_t slot)> job_for;

  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> files_done{0};
  std::atomic<std::uint64_t> bytes_done{0};
  std::atomic<std::uint64_t> refused{0};
  std::atomic<std::uint64_t> failed{0};  // not read, or not written

  std::mutex mutex;                 // guards what follows, and texts
  std::vector<std::uint32_t> told;  // items done since the last look
};

// Starts `count` workers; if one cannot be started, finishes those that
// were and returns false with `error` set.
bool start_workers(int count, std::vector<WorkerProcess> &workers,
                   std::string &error);

// What becomes of an item from its worker's reply.
void take_reply(Catalog &catalog, Item &item, const Reply &reply);

// Copies every job with the workers, one thread each, until all are done
// or `copying.stop` is set; the copies under way then finish. Calls `tick`
// on this thread every `tick_ms` and once at the end; it may set stop.
// Returns with every worker finished. Items a worker could not copy
// because it ended are marked as not read.
void copy_all(Copying &copying, std::vector<WorkerProcess> &workers,
              int tick_ms, const std::function<void()> &tick);

#endif  // SMFEXPAND_BATCH_POOL_H_
