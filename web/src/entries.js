// The entries: every file given and what became of it, as plain data, and
// the transitions an entry goes through. An entry:
//   { file, path, size, outName, state, fraction, code, lines, reason,
//     said, output, outputSize, gained, leftOut, saved, tooLarge },
// `state` being one of waiting, copying, expanded, refused, unreadable,
// cancelled. `said`, of a file that could not be read, is what the
// browser said of it (its error's name and message). `size` is the
// file's, once the copier has told it (null until then): the page never
// asks a File its size while files are taken in and copied (in Chromium
// each first size is a call to the browser's own process); only the
// report asks it of a file never read. `file` goes (null) once the file
// is expanded.
import { createNameGiver } from './names.js';
import { browserSaid, cancelledReason, copyFailure, readFailure, refusal, tooLargeReason } from './verdicts.js';

// `told(entry, what)` is called on each change ('state', or 'progress' as
// a copy goes on), `ended(entry)` once an entry is done. `largestFile`:
// the largest file the copier can hold.
export function createEntries({ told, ended, largestFile }) {
  let list = [];
  const names = createNameGiver();

  function set(entry, state) {
    entry.state = state;
    told(entry, 'state');
  }
  function finish(entry, state) {
    set(entry, state);
    ended(entry);
  }
  function fail(entry, reason) {
    entry.reason = reason;
    finish(entry, 'unreadable');
  }
  // A file's size: the one the copier told, else (for the report, asked
  // for once, of a file never read) the File's own.
  const sizeOf = (entry) => (entry.size ??= entry.file ? entry.file.size : null);

  return {
    list: () => list,
    sizeOf,
    add(file, path) {
      const entry = {
        file, path, size: null, outName: names.nameFor(path), state: '', fraction: 0,
        code: null, lines: [], reason: '', said: '', output: null, outputSize: 0, gained: 0, leftOut: 0,
        saved: false, tooLarge: false,
      };
      list.push(entry);
      return entry;
    },
    // Every entry goes, and the names they were given with them.
    clear() {
      list = [];
      names.clear();
    },
    waiting(entry) {
      entry.reason = '';
      set(entry, 'waiting');
    },
    copying(entry) {
      entry.fraction = 0;
      set(entry, 'copying');
    },
    progress(entry, fraction) {
      entry.fraction = fraction;
      told(entry, 'progress');
    },
    result(entry, { code, lines, output, read, size = null }) {
      entry.code = code;
      if (size !== null) entry.size = size;
      if (code !== 0) {
        entry.reason = refusal(code);
        entry.lines = lines;
        finish(entry, 'refused');
        return;
      }
      entry.output = output;
      entry.outputSize = output.size ?? output.byteLength;
      // What the copy did: the status bytes it gave, and the bytes after
      // the last track that it left out.
      entry.gained = entry.outputSize - read;
      entry.leftOut = sizeOf(entry) - read;
      // An expanded file is never read again: let it go. Each file the
      // browser gave holds a handle in the browser's own process, and tens
      // of thousands let go at once (at Clear) hold it, and the page's
      // thread with it; let go one by one, they never meet.
      entry.file = null;
      finish(entry, 'expanded');
    },
    // A file past `largestFile`, of `size` bytes: never read.
    tooLarge(entry, size) {
      entry.size = size;
      entry.tooLarge = true;
      fail(entry, tooLargeReason(size, largestFile));
    },
    // A read that failed: the page's words, and the browser's own.
    unread(entry, error) {
      entry.said = browserSaid(error);
      fail(entry, readFailure(error));
    },
    failed: (entry, reason) => fail(entry, copyFailure(reason)),
    // Told apart from the others: cancelled entries are told a slice at a
    // time, and the figures follow once a slice.
    cancelled(entry) {
      entry.reason = cancelledReason;
      set(entry, 'cancelled');
    },
  };
}

// The figures of `entries`: how many ended each way, and the bytes the
// copies added and left out.
export function tally(entries) {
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
  return figures;
}

// An entry's row of the report (see report.js); `sizeOf` as createEntries'.
// The reason of a read that failed ends with what the browser said, in
// brackets; `output` is the name its copy has in the ZIP and in a folder
// saved, and `lines` the tool's own, as smfexpand-batch's report has them.
export const reportRow = (entry, sizeOf) => ({
  file: entry.path,
  result: entry.tooLarge ? 'too large for the page' : { expanded: 'expanded', refused: 'refused',
    unreadable: 'could not be read', cancelled: 'cancelled' }[entry.state] || 'still to do',
  code: entry.code,
  reason: entry.said ? `${entry.reason} (${entry.said})` : entry.reason,
  before: sizeOf(entry),
  after: entry.state === 'expanded' ? entry.outputSize : null,
  added: entry.state === 'expanded' ? entry.gained : null,
  leftOut: entry.state === 'expanded' ? entry.leftOut : null,
  output: entry.state === 'expanded' ? entry.outName : '',
  lines: entry.lines.join('\n'),
});
