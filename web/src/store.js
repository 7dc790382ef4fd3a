// The page's one store: the entries (entries.js), the files given and not
// yet made entries, the files cancelled and not yet told so, the folder
// they came from, and the figures (figures.js). As plain data (no DOM: the views listen and draw); it hands files
// to a copier (the pool, or a test's own) and is told what became of them.
// A run is the files given from the moment none was left to do until none
// is left again.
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
// `reading(false)`: the store is busy meanwhile, and Cancel stops it too.
import { createEntries, reportRow, tally } from './entries.js';
import { createFigures } from './figures.js';
import { readFailure } from './verdicts.js';
import { slicedLoop, slicedQueue } from './slices.js';

// `copier`: { add(job), schedule(), pending(), cancel() → jobs,
// endIdleWorkers() }, as the pool has them; a job is { file, entry }.
// `largestFile`: the largest file the copier can hold (the copier finds the
// files past it, and tells them by tooLarge()). `frame(callback)` runs a
// callback before the next frame; `sliced` makes a time-sliced loop
// (slices.js).
export function createStore({ copier, largestFile, frame = (callback) => requestAnimationFrame(callback),
  sliced = slicedLoop }) {
  const events = new EventTarget();
  const emit = (type, detail) => events.dispatchEvent(new CustomEvent(type, { detail }));
  const entries = createEntries({
    told: (entry, what) => emit('entry', { entry, what }),
    ended: () => told.changed(),
    largestFile,
  });
  const hand = (entry) => copier.add({ file: entry.file, entry });

  // Files given are made entries a slice at a time, so that tens of
  // thousands never hold up the page, and the first are copied while the
  // rest are still being taken in.
  const intake = slicedQueue({
    sliced,
    each({ file, path }) {
      const entry = entries.add(file, path);
      entries.waiting(entry);
      hand(entry);
    },
    afterSlice() {
      copier.schedule();
      told.changed();
    },
  });
  // Cancelled files are told a slice at a time, as they were made.
  const stopped = slicedQueue({
    sliced,
    each: ({ item, entry }) => entries.cancelled(entry ?? entries.add(item.file, item.path)),
    afterSlice: () => told.changed(),
  });
  // Files given and not yet done: not yet made entries, waiting, copying,
  // or cancelled but not yet told so.
  const left = () => intake.size + copier.pending() + stopped.size;
  const told = createFigures({
    counts: () => ({ ...tally(entries.list()), files: entries.list().length }),
    left,
    tell: (type, figures) => emit(type, { figures }),
    frame,
  });
  let folderGiven = null;        // the one folder all the files came from, if any

  return {
    events,
    busy: told.busy,
    left,
    figures: told.figures,
    entries: () => entries.list(),
    // What "Download all" and the folder write take: each expanded file,
    // in the order the files were given.
    expanded: () => entries.list().filter((entry) => entry.state === 'expanded'),
    // The one folder all the files came from, if any: the ZIP is named
    // after it.
    folder: () => folderGiven,

    // What was given (see intake.js): the files, and those that could not
    // be read; `folder` names the one folder they all came from, if any.
    give(given, folder = null) {
      const idle = left() === 0;
      folderGiven = !entries.list().length && folder !== null ? folder
        : folder !== null && folder === folderGiven ? folder : null;
      emit('given', { folder, idle });
      for (const { path, error } of given.failed) entries.unread(entries.add(null, path), error);
      for (const item of given.items) intake.push(item);
      told.grow(given.items.length);
      if (given.items.length) intake.start();
    },

    // A folder is being read (`on`), or its reading is over (`on` false,
    // once each): until then the store is busy, and the run does not end.
    reading(on) {
      told.reading(on);
      told.changed();
    },

    // What the copier tells of a job (entries.js).
    copying: entries.copying,
    progress: entries.progress,
    result: entries.result,
    tooLarge: entries.tooLarge,
    unread: entries.unread,
    failed: entries.failed,
    // The copier has nothing left to do.
    idle: () => told.changed(),
    // Tells the figures now (as the page starts).
    refresh: () => told.flush(),

    // "Cancel": the files not yet copied are left, and what is done is
    // kept.
    cancel() {
      emit('stopped', {});
      for (const item of intake.drain()) stopped.push({ item });
      for (const { entry } of copier.cancel()) stopped.push({ entry });
      stopped.start();
    },

    // "Run the cancelled files again", once the run is over: each
    // cancelled file waits again in its own row, under its own output
    // name (giving it again would number it).
    rerunCancelled() {
      if (told.busy()) return;
      const again = entries.list().filter((entry) => entry.state === 'cancelled' && entry.file);
      if (!again.length) return;
      emit('given', { folder: null, idle: true });
      told.grow(again.length);
      for (const entry of again) {
        entries.waiting(entry);
        hand(entry);
      }
      copier.schedule();
      told.changed();
    },

    // "Clear": every entry goes. A run under way is stopped first, its
    // files untold, and it does not end: it is cleared.
    clear() {
      intake.drain();
      copier.cancel();
      stopped.drain();
      told.reset();
      entries.clear();
      folderGiven = null;
      copier.endIdleWorkers();
      emit('cleared', {});
      told.changed();
    },

    // The entries saved (downloaded by their links, in a ZIP, or written
    // into a folder).
    markSaved(saved) {
      for (const entry of saved) entry.saved = true;
    },
    // Whether leaving the page would lose something: files still to do, or
    // results not saved.
    leaveAsks: () => told.busy() || entries.list().some((entry) => entry.state === 'expanded' && !entry.saved),

    // The report: a row for every file given (see report.js).
    reportRows: () => entries.list().map((entry) => reportRow(entry, entries.sizeOf)),
    reportRow: (entry) => reportRow(entry, entries.sizeOf),
  };
}
