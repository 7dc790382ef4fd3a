// The run, the page's one store: every file given and what became of it,
// as plain data (no DOM: the views listen and draw), the output names
// given, the files given and not yet taken in, the folder they came from,
// and the report's rows. It hands files to a copier (the pool, or a test's
// own) and is told what became of them; it knows nothing of the page.
//
// An entry: { file, path, size, outName, state, fraction, code, lines, reason,
//   output, outputSize, gained, leftOut, saved, tooLarge }, `state` being one of
//   waiting, copying, expanded, refused, unreadable, cancelled. `size` is
//   the file's, once the copier has told it (null until then): the run
//   never asks a File its size while files are taken in and copied (in
//   Chromium each first size is a call to the browser's own process), only
//   the report asks it of a file never read. `file` goes (null) once it is
//   expanded.
//
// Events, each a CustomEvent on `events`:
//   given    { folder, idle }  files were given (`idle`: no run was under way)
//   entry    { entry, what }   an entry was made or changed (`what`: 'state'),
//                              or its copy went on ('progress')
//   change   { figures }       the figures changed: once a frame at most
//                              during a run, at once when nothing is left
//   ended    { figures }       the run is over (every file given is done):
//                              once a run, after its last `change`
//   cleared                    every entry went
//   stopped                    Cancel: what is being read or copied stops
//
// A folder being read (see intake-view.js) is told by `reading(true)` and
// `reading(false)`: the run is busy meanwhile, and Cancel stops it too.
import { resultCodes } from './codes.js';
import { outputName } from './names.js';
import { createQueue } from './queue.js';
import { slicedLoop } from './slices.js';
import { formatSize } from './words.js';

export const finalStates = ['expanded', 'refused', 'unreadable', 'cancelled'];

// An entry whose file is done but not expanded: what "show only the files
// that need attention" shows (index.html's rule).
export const needsAttention = (entry) => entry.state !== 'expanded' && finalStates.includes(entry.state);

const cancelledReason = 'the run was cancelled before this file was copied.';

// Why a file could not be read, from the error's name and message.
function readFailure(error) {
  if (error.name === 'NotFoundError') return 'it is a folder, or it was moved or deleted.';
  if (error.name === 'NotReadableError') return 'the browser could not read it (a folder, or a read error).';
  if (error.name === 'EncodingError' || error.name === 'SecurityError') {
    return 'the browser would not read this part of what was dropped: choose it with the buttons above instead.';
  }
  if (error.name === 'RangeError' || /allocation/i.test(error.message)) {
    return 'it is too large for the memory this browser gives a page.';
  }
  return error.message || error.name;
}

// Why a copy failed, from what the pool says.
function copyFailure(reason) {
  if (reason === 'died') return 'the browser stopped the copy, most likely for want of memory.';
  return /memory|allocation|RangeError/i.test(reason)
    ? 'it is too large for the memory this browser gives a page.' : reason;
}

// `copier`: { add(job), schedule(), pending(), cancel() → jobs, release() },
// as the pool has them; a job is { file, entry }. `largestFile`: the
// largest file the copier can hold (the copier finds the files past it,
// and tells them by tooLarge()). `frame(callback)` runs a callback
// before the next frame; `sliced` makes a time-sliced loop (slices.js).
export function createRun({ copier, largestFile, frame = (callback) => requestAnimationFrame(callback),
  sliced = slicedLoop }) {
  const events = new EventTarget();
  const emit = (type, detail) => events.dispatchEvent(new CustomEvent(type, { detail }));

  let entries = [];              // every file given, in order
  const takenNames = new Set();  // output names given: see outputName
  const intake = createQueue();  // files given, not yet made entries
  let stopped = createQueue();   // files cancelled, not yet told so
  let runSize = 0;               // files given since the run began
  let folderGiven = null;        // the one folder all the files came from, if any
  let readings = 0;              // folders being read, their files not yet given
  let changePending = false;

  // Files given and not yet done: not yet made entries, waiting, copying,
  // or cancelled but not yet told so.
  const left = () => intake.size + copier.pending() + stopped.size;
  const busy = () => left() > 0 || readings > 0;

  function add(file, path) {
    const entry = {
      file, path, size: null, outName: outputName(path, takenNames), state: '', fraction: 0,
      code: null, lines: [], reason: '', output: null, outputSize: 0, gained: 0, leftOut: 0,
      saved: false, tooLarge: false,
    };
    entries.push(entry);
    return entry;
  }

  function set(entry, state) {
    entry.state = state;
    emit('entry', { entry, what: 'state' });
  }

  // An entry's last change: the figures follow.
  function finish(entry, state) {
    set(entry, state);
    changed();
  }

  function fail(entry, reason) {
    entry.reason = reason;
    finish(entry, 'unreadable');
  }

  function figures() {
    const figures = { expanded: 0, same: 0, refused: 0, unreadable: 0, tooLarge: 0, cancelled: 0,
      added: 0, leftOut: 0 };
    for (const entry of entries) {
      if (entry.state === 'expanded') {
        figures.expanded += 1;
        if (entry.gained === 0 && entry.leftOut === 0) figures.same += 1;
        figures.added += entry.gained;
        figures.leftOut += entry.leftOut;
      } else if (entry.tooLarge) {
        figures.tooLarge += 1;  // never read: not among those that could not be
      } else if (entry.state in figures) {
        figures[entry.state] += 1;
      }
    }
    figures.left = left();
    figures.reading = readings;
    figures.files = entries.length;
    figures.runSize = runSize;
    figures.done = runSize - figures.left;
    return figures;
  }

  // The figures are told once a frame at most while a run is under way,
  // however many files finish in it, and at once when it is over; its end
  // is told once, after its figures.
  function flush() {
    const now = figures();
    emit('change', { figures: now });
    if (now.left === 0 && !readings && runSize) {
      runSize = 0;
      emit('ended', { figures: now });
    }
  }
  function changed() {
    if (!busy()) {
      flush();
      return;
    }
    if (changePending) return;
    changePending = true;
    frame(() => {
      changePending = false;
      flush();
    });
  }

  const hand = (entry) => copier.add({ file: entry.file, entry });

  // Files given are made entries a slice at a time, so that tens of
  // thousands never hold up the page, and the first are copied while the
  // rest are still being taken in.
  const takeSome = sliced({
    more: () => intake.size > 0,
    step() {
      const { file, path } = intake.shift();
      const entry = add(file, path);
      set(entry, 'waiting');
      hand(entry);
    },
    afterSlice() {
      copier.schedule();
      changed();
    },
  });

  // Cancelled files are told a slice at a time, as they were made.
  const tellStopped = sliced({
    more: () => stopped.size > 0,
    step() {
      const { item, entry: made } = stopped.peek();
      const entry = made ?? add(item.file, item.path);
      entry.reason = cancelledReason;
      stopped.shift();
      set(entry, 'cancelled');
    },
    afterSlice: () => changed(),
  });

  // A file's size: the one the copier told, else (for the report, asked
  // for once, of a file never read) the File's own.
  const sizeOf = (entry) => (entry.size ??= entry.file ? entry.file.size : null);

  // A file's row of the report (see report.js).
  const reportRow = (entry) => ({
    file: entry.path,
    result: entry.tooLarge ? 'too large for the page' : { expanded: 'expanded', refused: 'refused',
      unreadable: 'could not be read', cancelled: 'cancelled' }[entry.state] || 'still to do',
    code: entry.code,
    reason: entry.reason,
    before: sizeOf(entry),
    after: entry.state === 'expanded' ? entry.outputSize : null,
    added: entry.state === 'expanded' ? entry.gained : null,
    leftOut: entry.state === 'expanded' ? entry.leftOut : null,
  });

  return {
    events,
    busy,
    left,
    figures,
    entries: () => entries,
    // What "Download all" and the folder write take: each expanded file,
    // in the order the files were given.
    expanded: () => entries.filter((entry) => entry.state === 'expanded'),
    // The one folder all the files came from, if any: the ZIP is named
    // after it.
    folder: () => folderGiven,

    // What was given (see intake.js): the files, and those that could not
    // be read; `folder` names the one folder they all came from, if any.
    give(given, folder = null) {
      const idle = left() === 0;
      folderGiven = !entries.length && folder !== null ? folder
        : folder !== null && folder === folderGiven ? folder : null;
      emit('given', { folder, idle });
      for (const { path, error } of given.failed) fail(add(null, path), readFailure(error));
      for (const item of given.items) intake.push(item);
      runSize += given.items.length;
      if (given.items.length) takeSome();
    },

    // A folder is being read (`on`), or its reading is over (`on` false,
    // once each): until then the run is busy, and does not end.
    reading(on) {
      readings = Math.max(0, readings + (on ? 1 : -1));
      changed();
    },

    // What the copier tells of a job.
    copying(entry) {
      entry.fraction = 0;
      set(entry, 'copying');
    },
    progress(entry, fraction) {
      entry.fraction = fraction;
      emit('entry', { entry, what: 'progress' });
    },
    result(entry, { code, lines, output, read, size = null }) {
      entry.code = code;
      if (size !== null) entry.size = size;
      if (code === 0) {
        entry.output = output;
        entry.outputSize = output.size ?? output.byteLength;
        // What the copy did: the status bytes it gave, and the bytes after
        // the last track that it left out.
        entry.gained = entry.outputSize - read;
        entry.leftOut = sizeOf(entry) - read;
        // An expanded file is never read again: let it go. Each file the
        // browser gave holds a handle in the browser's own process, and
        // tens of thousands let go at once (at Clear) held it for seconds,
        // and the page's thread with it; let go one by one, they never
        // meet.
        entry.file = null;
        finish(entry, 'expanded');
        return;
      }
      const meaning = resultCodes[String(code)];
      entry.reason = meaning ? `${meaning.plain} ${meaning.advice}`.trim() : '';
      entry.lines = lines;
      finish(entry, 'refused');
    },
    // A file past `largestFile`, of `size` bytes: never read.
    tooLarge(entry, size) {
      entry.size = size;
      entry.tooLarge = true;
      fail(entry, `it is ${formatSize(size)}, and this page copies files of up to ${formatSize(largestFile)}. The command-line tool copies files of any size.`);
    },
    unread(entry, error) {
      fail(entry, readFailure(error));
    },
    failed(entry, reason) {
      fail(entry, copyFailure(reason));
    },
    // The copier has nothing left to do.
    idle: () => changed(),
    // Tells the figures now (as the page starts).
    refresh: () => flush(),

    // "Cancel": the files not yet copied are left, and what is done is
    // kept.
    cancel() {
      emit('stopped', {});
      for (const item of intake.drain()) stopped.push({ item });
      for (const { entry } of copier.cancel()) stopped.push({ entry });
      tellStopped();
    },

    // "Run the cancelled files again", once the run is over: each
    // cancelled file waits again in its own row, under its own output
    // name (giving it again would number it).
    rerunCancelled() {
      if (busy()) return;
      const again = entries.filter((entry) => entry.state === 'cancelled' && entry.file);
      if (!again.length) return;
      emit('given', { folder: null, idle: true });
      runSize += again.length;
      for (const entry of again) {
        entry.reason = '';
        set(entry, 'waiting');
        hand(entry);
      }
      copier.schedule();
      changed();
    },

    // "Clear": every entry goes. A run under way is stopped first, its
    // files untold, and it does not end: it is cleared.
    clear() {
      intake.drain();
      copier.cancel();
      stopped = createQueue();
      readings = 0;
      runSize = 0;
      entries = [];
      takenNames.clear();
      folderGiven = null;
      copier.release();
      emit('cleared', {});
      changed();
    },

    // The entries saved (downloaded by their links, in a ZIP, or written
    // into a folder).
    markSaved(saved) {
      for (const entry of saved) entry.saved = true;
    },
    // Whether leaving the page would lose something: files still to do, or
    // results not saved.
    leaveAsks: () => busy() || entries.some((entry) => entry.state === 'expanded' && !entry.saved),

    // The report: a row for every file given (see report.js).
    reportRows: () => entries.map(reportRow),
    reportRow,
  };
}
