#include "batch/pool.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>

#include "batch/outcome.h"

namespace {

std::uint32_t add_text(Catalog &catalog, std::string text) {
  catalog.texts.push_back(std::move(text));
  return static_cast<std::uint32_t>(catalog.texts.size());
}

void tell(Copying &copying, std::uint32_t index) {
  const Item &item = copying.catalog.items[index];
  copying.files_done += 1;
  copying.bytes_done += item.size;
  if (item.result == Result::kRefused) {
    copying.refused += 1;
  } else if (item.result != Result::kExpanded && item.result != Result::kKept) {
    copying.failed += 1;
  }
  copying.told.push_back(index);
}

// A worker that ends mid-copy (killed, or out of memory) leaves its
// temporary file, and the file it had is not copied.
void lose(Copying &copying, std::uint32_t index, const Job &job) {
  std::error_code ec;
  if (!job.temporary.empty()) {
    std::filesystem::remove(std::filesystem::u8path(job.temporary), ec);
  }
  const std::lock_guard<std::mutex> lock(copying.mutex);
  Item &item = copying.catalog.items[index];
  item.result = Result::kUnreadable;
  item.note = add_text(copying.catalog,
                       "the worker copying it ended before it was done");
  tell(copying, index);
}

void serve(Copying &copying, WorkerProcess &worker, std::size_t slot) {
  for (;;) {
    if (copying.stop) {
      return;
    }
    const std::size_t at = copying.next++;
    if (at >= copying.jobs.size()) {
      return;
    }
    const std::uint32_t index = copying.jobs[at];
    const Job job = copying.job_for(copying.catalog.items[index], slot);
    const std::size_t size = send_to_worker(worker, encode_job(job))
                                 ? receive_from_worker(worker)
                                 : 0;
    Reply reply;
    if (size == 0 || !parse_reply(worker.pending, size, reply)) {
      lose(copying, index, job);
      return;
    }
    worker.pending.erase(0, size);
    const std::lock_guard<std::mutex> lock(copying.mutex);
    take_reply(copying.catalog, copying.catalog.items[index], reply);
    tell(copying, index);
  }
}

std::string joined_lines(const Reply &reply) {
  std::string text;
  for (const std::string &line : reply.lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace

bool start_workers(int count, std::vector<WorkerProcess> &workers,
                   std::string &error) {
  for (int i = 0; i < count; ++i) {
    if (!start_worker(workers, error)) {
      for (WorkerProcess &worker : workers) {
        finish_worker(worker);
      }
      workers.clear();
      return false;
    }
  }
  return true;
}

void take_reply(Catalog &catalog, Item &item, const Reply &reply) {
  item.code = reply.code;
  item.read = reply.read;
  item.written = reply.written;
  if (!reply.lines.empty()) {
    item.lines = add_text(catalog, joined_lines(reply));
  }
  if (reply.code < 0) {
    item.result = result_of_code(reply.code);
    return;
  }
  switch (reply.published) {
    case Published::kExisted:
      item.result = Result::kKept;
      break;
    case Published::kFailed:
      item.result = Result::kUnwritable;
      item.note = add_text(
          catalog, "the copy could not be given its name: " + reply.error);
      break;
    default:
      item.result = Result::kExpanded;
  }
}

void copy_all(Copying &copying, std::vector<WorkerProcess> &workers,
              int tick_ms, const std::function<void()> &tick) {
  std::vector<std::thread> threads;
  std::atomic<std::size_t> running{workers.size()};
  std::mutex ended_mutex;
  std::condition_variable ended;
  for (std::size_t slot = 0; slot < workers.size(); ++slot) {
    threads.emplace_back([&, slot] {
      serve(copying, workers[slot], slot);
      finish_worker(workers[slot]);
      const std::lock_guard<std::mutex> lock(ended_mutex);
      running -= 1;
      ended.notify_one();
    });
  }
  {
    std::unique_lock<std::mutex> lock(ended_mutex);
    while (running > 0) {
      ended.wait_for(lock, std::chrono::milliseconds(tick_ms));
      lock.unlock();
      tick();
      lock.lock();
    }
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
  tick();
}
