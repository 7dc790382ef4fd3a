/*
 * Runs the copies from one thread, with at most one job under way in each worker. copy_all loops:
 * hand_out sends the next item to each idle worker, take_back collects a whole reply or writes off
 * the job of a worker that ended, and then the tick callback runs. Workers and slots are parallel
 * lists matched by index, and the Copying object carries the job cursor, the stop flag and the
 * totals through these steps. start_workers has to fill the list before copy_all, which finishes
 * the workers itself.
 */
#include "batch/pool.h"

#include "batch/files.h"
#include "batch/outcome.h"
#include "batch/system.h"

namespace {

// Returns the position plus one (the first text gets 1), so 0 stays free to mean that an item has
// no text.
std::uint32_t add_text(Catalog &catalog, Text text) {
  catalog.texts.push_back(static_cast<Text &&>(text));
  return static_cast<std::uint32_t>(catalog.texts.size());
}

// Call it once per item and only after its result is set, since the result decides which count
// goes up.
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
  if (!job.temporary.empty()) {
    remove_file(job.temporary);
  }
  Item &item = copying.catalog.items[index];
  item.result = Result::kUnreadable;
  item.note = add_text(copying.catalog,
                       "the worker copying it ended before it was done");
  tell(copying, index);
}

Text joined_lines(const Reply &reply) {
  Text text;
  for (const Text &line : reply.lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// What a worker has in hand.
struct Slot {
  bool busy = false;
  std::uint32_t index = 0;
  Job job;
};

void hand_out(Copying &copying, WorkerProcess &worker, Slot &slot,
              std::size_t number) {
  // An interrupt stops the hand-out at once, before the next look.
  copying.stop = copying.stop || interrupted();
  // Returning here leaves the cursor alone, so an item not handed out keeps the result it had.
  if (slot.busy || worker.ended || copying.stop ||
      copying.next >= copying.jobs.size()) {
    return;
  }
  slot.index = copying.jobs[copying.next++];
  slot.job = copying.job_for(copying.job_context,
                             copying.catalog.items[slot.index], number);
  slot.busy = true;
  if (!send_to_worker(worker, encode_job(slot.job))) {
    // The slot stays busy on purpose: take_back then finds an ended worker with a job in hand and
    // writes the item off.
    worker.ended = true;
  }
}

void take_back(Copying &copying, WorkerProcess &worker, Slot &slot) {
  if (!slot.busy) {
    return;
  }
  const std::size_t size = reply_size(worker.pending);
  Reply reply;
  // The reply is tried before the worker's end, so a worker that answered in full and then ended
  // still counts. A partial reply leaves the slot busy for the next round.
  if (size != 0 && parse_reply(worker.pending, size, reply)) {
    worker.pending.erase_front(size);
    take_reply(copying.catalog, copying.catalog.items[slot.index], reply);
    tell(copying, slot.index);
    slot.busy = false;
  } else if (worker.ended) {
    lose(copying, slot.index, slot.job);
    slot.busy = false;
  }
}

}  // namespace

bool start_workers(int count, List<WorkerProcess> &workers, Text &error) {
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
  // A negative code settles the result alone; what was published matters only from 0 up.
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
    // A check publishes nothing and lands here too, so it counts as expanded.
    default:
      item.result = Result::kExpanded;
  }
}

void copy_all(Copying &copying, List<WorkerProcess> &workers, int tick_ms,
              void (*tick)(void *context), void *tick_context) {
  List<Slot> slots;
  for (std::size_t i = 0; i < workers.size(); ++i) {
    slots.push_back(Slot());
  }
  for (;;) {
    bool busy = false;
    for (std::size_t i = 0; i < workers.size(); ++i) {
      hand_out(copying, workers[i], slots[i], i);
      busy = busy || slots[i].busy;
    }
    // No slot is busy even after the hand-out: the jobs ran out, a stop was asked for, or no
    // worker is left.
    if (!busy) {
      break;
    }
    wait_for_output(workers, tick_ms);
    for (std::size_t i = 0; i < workers.size(); ++i) {
      take_back(copying, workers[i], slots[i]);
    }
    tick(tick_context);
  }
  for (WorkerProcess &worker : workers) {
    finish_worker(worker);
  }
  tick(tick_context);
}
