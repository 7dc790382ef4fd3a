// The workers that copy the files: a queue, a pool of workers within a
// memory budget, and their shutdown when idle. It knows nothing of the
// page: it is given a way to make a worker (`makeWorker()`, see
// workers.js) and jobs (anything with a `file`), and tells of
// each job by an event whose `detail` is { job, ... }:
//   started   a large file's copy has begun
//   progress  { fraction } of a large file read
//   done      { code, lines, output, read, size } from the tool
//   tooLarge  { size } the file is larger than `largestFile`: never read
//   unread    { error } the file could not be read, by the worker or the page
//   failed    { reason } the copy threw, or its worker died
//   idle      nothing is left to copy (the workers go a moment later)
//
// A job's size (`job.size`) may be given or not: the page need not ask a
// File for it. In Chromium a File's first size is a call to the browser's
// own process, on the page's thread, and so is posting a File to a worker, which asks the same; reading it as a stream is not. A file
// of unknown size counts as a small one and the page reads it, up to a
// small file's bytes, and hands them to a worker; a file found larger
// waits again, first, as the large file it is, its size asked then.
// Where a File's size and its post cost nothing (`sizesFree`: Firefox),
// the pool asks each size and a worker reads the file: a read on the
// page's thread waits on it there, busy taking a large folder in. In
// WebKit a stream left early reads on to the file's end all the same, and
// the file's next read waits for it, while asking each size costs small
// files more than that saves. So there (`streamsReadOn`) a
// file found large is read on to its end by the page, if it fits in
// memory beside the files being copied, and its bytes handed over.
import { createQueue } from './queue.js';
import { readParts, readUpTo } from './reading.js';

const MiB = 1024 * 1024;

// Small files a worker is given at once, and copies in turn: it then never
// waits on the page's thread between them. A larger file goes to a worker
// with nothing else to do.
const queueDepth = 16;
const smallFile = MiB;
// How long idle workers are kept.
const idleFor = 1000;

// What each engine's Files cost the page's thread (see above), by its
// engine (engine.js).
export function fileCosts(engine) {
  return { sizesFree: engine === 'gecko', streamsReadOn: engine === 'webkit' };
}

// The bytes a job counts for: a file of unknown size is read only if it
// is a small one.
const bytesOf = (job) => job.size ?? smallFile;
const isSmall = (job) => bytesOf(job) <= smallFile;

// How a worker is given each of its files (`slot`: { worker, jobs,
// posted }), in the order of its jobs. `alive(slot)`: whether the worker
// still runs; `readOn(slot, job)`: the size of a file of unknown size
// found large, if the page is to read on (else null); `again(slot, job)`:
// a file of unknown size found large, to wait again.
function createHandOver({ streamsReadOn, alive, readOn, again }) {
  // Set once a worker could not read a file that the page could (WebKit,
  // for a page opened from disk): the page then reads every file itself.
  let pageReads = false;
  // A large file's worker reads it itself: reads of many files then wait
  // on neither the page's thread nor each other. Where only the page can
  // read it, the page does, and hands the bytes over, not copied; the
  // result then comes back as its bytes too, handed over, whatever its
  // size: that engine (WebKit, for a page opened from disk) is slow to
  // bring a worker's large Blob to the page.
  // A file of unknown size is read by the page, as a stream (see above).
  // The page's reads of a worker's files begin at once, as each file is
  // given to the worker (within the memory budget, as the worker's own
  // reads are), not after the one before was handed over; a worker is
  // given its files in the order of its jobs, read or not.
  const answer = (read) => read.then((bytes) => ({ bytes }), (error) => ({ error }));
  const readAhead = (slot, job) => {
    if (job.size == null) {
      const past = streamsReadOn ? () => readOn(slot, job) : undefined;
      return answer(readUpTo(job.file, smallFile, { past }));
    }
    return pageReads || job.readByPage ? answer(readParts(job.file)) : null;
  };
  function send(slot, job) {
    const ahead = readAhead(slot, job);
    slot.posted = slot.posted.then(async () => {
      // (Given before the page began to read every file, it goes to the
      // worker, whose error will have it read by the page.)
      if (!ahead) {
        slot.worker.postMessage({ file: job.file, small: isSmall(job) });
        return;
      }
      const { bytes, error } = await ahead;
      // A worker stopped (cancelled, or dead) meanwhile has no more files.
      if (!alive(slot)) return;
      if (bytes === null) {
        again(slot, job);
        return;
      }
      if (error) {
        slot.worker.postMessage({ unread: { name: error.name, message: String(error.message) } });
        return;
      }
      if (job.readByPage) pageReads = true;
      // (Parts may share a buffer, which a transfer names once.)
      slot.worker.postMessage({ bytes, small: isSmall(job), asBytes: true },
                              [...new Set(bytes.map((part) => part.buffer))]);
    });
  }
  return { send };
}

// Of `workers`, all busy, the least busy that can take `job` too, if it
// is a small file, into its queue of small ones; else null.
function leastBusy(workers, job) {
  if (!isSmall(job)) return null;
  const open = workers.filter((slot) => slot.jobs.length < queueDepth && slot.jobs.every(isSmall));
  open.sort((a, b) => a.jobs.length - b.jobs.length);
  return open[0] || null;
}

// What a worker's last message of a job tells: the event it becomes, as
// [type, detail], or null where the page is to read the file itself, as
// the worker could not.
function outcome(job, message) {
  if (message.kind === 'unread' && message.error.name === 'NotReadableError' && !message.byPage) {
    job.readByPage = true;
    return null;
  }
  if (message.kind === 'unread') return ['unread', { job, error: message.error }];
  if (message.kind === 'failed') return ['failed', { job, reason: message.message }];
  job.size = message.size ?? job.size;
  return ['done', { job, code: message.code, lines: message.lines, output: message.output,
    read: message.read, size: job.size }];
}

export function createPool({ makeWorker, memoryBudget, largestFile = Infinity, sizesFree = false,
  streamsReadOn = false,
  size = Math.max(1, Math.min(navigator.hardwareConcurrency || 2, 8)), idleMs = idleFor }) {
  const events = new EventTarget();
  const emit = (type, detail) => events.dispatchEvent(new CustomEvent(type, { detail }));
  const queue = createQueue();  // jobs not yet given to a worker
  const workers = []; // { worker, jobs, posted }
  let running = 0;    // bytes of the files being copied
  let idleTimer = 0;

  const busy = () => workers.some((slot) => slot.jobs.length > 0);

  function startWorker() {
    const slot = { worker: makeWorker(), jobs: [], posted: Promise.resolve() };
    slot.worker.onmessage = (event) => answered(slot, event.data);
    // A worker that dies (for want of memory, say) takes the file it was
    // copying with it, the first of its files; those queued behind it were
    // never begun, and wait again, first, for another worker.
    slot.worker.onerror = (event) => {
      event.preventDefault();
      slot.worker.terminate();
      workers.splice(workers.indexOf(slot), 1);
      const [copying, ...queued] = slot.jobs.splice(0);
      for (const job of [copying, ...queued]) running -= bytesOf(job);
      for (const job of queued.reverse()) queue.unshift(job);
      if (copying) emit('failed', { job: copying, reason: 'died' });
      schedule();
    };
    workers.push(slot);
    return slot;
  }

  // A worker answers for its files in the order it was given them.
  function answered(slot, message) {
    const job = slot.jobs[0];
    if (!job) return;
    if (message.kind === 'started') {
      emit('started', { job });
      return;
    }
    if (message.kind === 'progress') {
      emit('progress', { job, fraction: message.done / message.total });
      return;
    }
    slot.jobs.shift();
    running -= bytesOf(job);
    const told = outcome(job, message);
    if (told) emit(...told);
    else queue.unshift(job);
    schedule();
  }

  // The worker for a file: an idle one, a new one while the pool has room,
  // or, for a small file, the least busy one that can take more.
  const workerFor = (job) => workers.find((slot) => slot.jobs.length === 0)
    ?? (workers.length < size ? startWorker() : leastBusy(workers, job));

  const handOver = createHandOver({
    streamsReadOn,
    alive: (slot) => workers.includes(slot),
    readOn,
    // Not a small file after all: it waits again, first, as the file it is.
    again(slot, job) {
      slot.jobs.splice(slot.jobs.indexOf(job), 1);
      running -= bytesOf(job);
      job.size ??= job.file.size;
      queue.unshift(job);
      schedule();
    },
  });
  // A file of unknown size found large as the page reads it: its size, its
  // memory counted from now; and whether the page reads on (the size) or
  // not (null).
  function readOn(slot, job) {
    if (!workers.includes(slot)) return null;
    const others = running - bytesOf(job);
    job.size = job.file.size;
    running = others + job.size;
    const fits = others === 0 || 3 * running <= memoryBudget;
    return fits && job.size <= largestFile ? job.size : null;
  }

  // Gives the waiting files to workers, in order, while their memory fits;
  // one file always runs, however large. A file too large is told at once,
  // never read.
  function schedule() {
    while (queue.size) {
      const job = queue.peek();
      if (job.size == null && sizesFree) job.size = job.file.size;
      if (job.size > largestFile) {
        queue.shift();
        emit('tooLarge', { job, size: job.size });
        continue;
      }
      if (busy() && 3 * (running + bytesOf(job)) > memoryBudget) break;
      const slot = workerFor(job);
      if (!slot) break;
      queue.shift();
      slot.jobs.push(job);
      running += bytesOf(job);
      handOver.send(slot, job);
    }
    // With nothing left to copy, the workers go, and the memory they hold,
    // once they have been idle a moment: files given a few at a time (a
    // large folder taken in slice by slice) then find them still there,
    // rather than a new worker compiling the tool again for each slice.
    clearTimeout(idleTimer);
    if (!queue.size && !busy()) {
      if (workers.length) idleTimer = setTimeout(stop, idleMs);
      emit('idle', {});
    }
  }

  function stop() {
    clearTimeout(idleTimer);
    for (const slot of workers) slot.worker.terminate();
    workers.length = 0;
    running = 0;
  }

  return {
    events,
    add(job) {
      queue.push(job);
    },
    schedule,
    // The jobs not yet done: waiting, or given to a worker.
    pending: () => queue.size + workers.reduce((n, slot) => n + slot.jobs.length, 0),
    // The workers running now.
    workers: () => workers.length,
    // Ends the idle workers now (when the page is cleared).
    endIdleWorkers() {
      if (!queue.size && !busy()) stop();
    },
    // Stops every copy at once; gives the jobs that were not done.
    cancel() {
      const left = queue.drain();
      for (const slot of workers) left.push(...slot.jobs);
      stop();
      return left;
    },
  };
}
