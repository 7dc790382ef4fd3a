// The page's store, with a scripted copier, frames and slices
// run when the test says: every transition, the events it sends and their
// order, and Cancel and Clear in the middle of a run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createStore } from '../../src/store.js';
import { slicedLoop } from '../../src/slices.js';
import { holdingCopier } from '../seam.js';

const MiB = 1024 * 1024;
const file = (name, size = 82) => ({ name, size });
const items = (...names) => ({ items: names.map((name) => ({ file: file(name.split('/').pop()), path: name })),
  failed: [], skipped: 0, folders: [] });

// A copier as the pool is to the run: it keeps the jobs it is given, which
// the test answers through the run.
function scriptedCopier() {
  const copier = {
    jobs: [], cancels: 0, releases: 0, schedules: 0,
    add(job) { copier.jobs.push(job); },
    schedule() { copier.schedules += 1; },
    pending: () => copier.jobs.length,
    cancel() {
      copier.cancels += 1;
      return copier.jobs.splice(0);
    },
    endIdleWorkers() { copier.releases += 1; },
    // The job of `entry` is done.
    take(entry) {
      const at = copier.jobs.findIndex((job) => job.entry === entry);
      assert.ok(at >= 0, `${entry.path} is not being copied`);
      copier.jobs.splice(at, 1);
    },
  };
  return copier;
}

// A run whose frames and further slices wait for the test; every event it
// sends is kept, in order. `wrap` makes what the run is given of the copier.
function makeRun({ slice = Infinity, wrap = (copier) => copier } = {}) {
  const copier = scriptedCopier();
  const given = wrap(copier);
  const frames = [];
  const later = [];
  let clock = 0;
  const run = createStore({
    copier: given, largestFile: 700 * MiB, frame: (callback) => frames.push(callback),
    // Each step takes a millisecond of a 12 ms slice: `slice` steps a slice.
    sliced: (options) => slicedLoop({ ...options, sliceMs: Math.min(slice, 1e9),
      now: () => clock++, later: (next) => later.push(next) }),
  });
  const told = [];
  for (const type of ['given', 'entry', 'change', 'ended', 'cleared']) {
    run.events.addEventListener(type, ({ detail }) => told.push({ type, ...detail }));
  }
  const runFrames = () => { for (const callback of frames.splice(0)) callback(); };
  const runSlices = () => { while (later.length) later.shift()(); };
  const done = (entry, read = entry.file.size, outputSize = read + 6) => {
    copier.take(entry);
    run.result(entry, { code: 0, lines: [], output: new ArrayBuffer(outputSize), read });
  };
  return { run, copier, given, told, frames, later, runFrames, runSlices, done };
}
const types = (told) => told.map((event) => (event.type === 'entry'
  ? `${event.what} ${event.entry.path} ${event.entry.state}` : event.type));

test('files given become entries waiting for the copier, in order, each with its own output name', () => {
  const { run, copier, told } = makeRun();
  run.give(items('a.mid', 'A.mid', 'x/a.mid'));
  assert.deepEqual(run.entries().map((entry) => [entry.path, entry.state, entry.outName]), [
    ['a.mid', 'waiting', 'a-expanded.mid'], ['A.mid', 'waiting', 'A (2)-expanded.mid'],
    ['x/a.mid', 'waiting', 'x/a-expanded.mid']]);
  assert.deepEqual(copier.jobs.map((job) => [job.file.name, job.entry.path]),
    [['a.mid', 'a.mid'], ['A.mid', 'A.mid'], ['a.mid', 'x/a.mid']]);
  assert.ok(copier.schedules > 0, 'the copier was never told to start');
  assert.deepEqual(types(told), ['given', 'state a.mid waiting', 'state A.mid waiting',
    'state x/a.mid waiting']);
  assert.equal(told[0].idle, true);
  // Entries are data: nothing of the page's DOM in them.
  assert.deepEqual(Object.keys(run.entries()[0]).sort(), ['code', 'file', 'fraction', 'gained', 'leftOut',
    'lines', 'outName', 'output', 'outputSize', 'path', 'reason', 'said', 'saved', 'size', 'state', 'tooLarge']);
  assert.equal(run.figures().left, 3);
  assert.equal(run.busy(), true);
});

test('files are taken in a slice at a time, and count as still to do before they are taken', () => {
  const { run, copier, runSlices, frames } = makeRun({ slice: 4 });
  run.give(items(...Array.from({ length: 10 }, (_, i) => `f${i}.mid`)));
  assert.ok(run.entries().length > 0 && run.entries().length < 10, `${run.entries().length} taken at once`);
  assert.equal(run.figures().left, 10);
  assert.equal(frames.length, 1, 'the figures were not told after the first slice');
  runSlices();
  assert.equal(run.entries().length, 10);
  assert.equal(copier.jobs.length, 10);
});

test('a run\'s figures are told once a frame, and its end once, after its last change', () => {
  const { run, told, runFrames, done } = makeRun();
  run.give(items('a.mid', 'b.mid', 'c.mid'));
  const [a, b, c] = run.entries();
  told.length = 0;
  done(a);
  run.copying(b);
  run.progress(b, 0.5);
  assert.equal(b.fraction, 0.5);
  // One frame's worth: told once, when the frame comes.
  assert.deepEqual(types(told), ['state a.mid expanded', 'state b.mid copying', 'progress b.mid copying']);
  runFrames();
  assert.deepEqual(types(told).slice(3), ['change']);
  assert.deepEqual({ ...told[3].figures }, { expanded: 1, same: 0, refused: 0, unreadable: 0,
    tooLarge: 0, cancelled: 0, added: 6, leftOut: 0, left: 2, reading: 0, files: 3, runSize: 3, done: 1 });
  runFrames();
  assert.equal(told.length, 4, 'a frame with nothing new told the figures again');
  done(b);
  done(c);
  // The last file: its figures at once, then the end.
  assert.deepEqual(types(told).slice(4), ['state b.mid expanded', 'state c.mid expanded', 'change', 'ended']);
  assert.equal(told.at(-1).figures.done, 3);
  assert.equal(told.at(-1).figures.runSize, 3);
  runFrames();
  run.idle();
  assert.deepEqual(types(told).slice(8), ['change', 'change'], 'the end was told twice');
  assert.equal(told.at(-1).figures.runSize, 0);
  // A new run has its own end, and its own count.
  run.give(items('d.mid'));
  assert.equal(told.find((event) => event.type === 'given' && event.entry === undefined && told.indexOf(event) > 9).idle, true);
  done(run.entries()[3]);
  assert.deepEqual(types(told).slice(-2), ['change', 'ended']);
  assert.equal(told.at(-1).figures.runSize, 1);
});

test('what a copy did: status bytes added, bytes left out, and only a copy equal to its file unchanged', () => {
  const { run, done } = makeRun();
  run.give(items('gained.mid', 'same.mid', 'left-out.mid', 'both.mid'));
  const [gained, same, leftOut, both] = run.entries();
  done(gained, 82, 88);
  done(same, 82, 82);
  // 4 bytes after the last track left out, and none added: the copy is
  // smaller, not the same.
  done(leftOut, 78, 78);
  done(both, 70, 80);
  assert.deepEqual([gained, same, leftOut, both].map((e) => [e.gained, e.leftOut, e.outputSize]),
    [[6, 0, 88], [0, 0, 82], [0, 4, 78], [10, 12, 80]]);
  const figures = run.figures();
  assert.equal(figures.same, 1, 'a copy that left bytes out counted as unchanged');
  assert.equal(figures.added, 16);
  assert.equal(figures.leftOut, 16);
});

test('the size a copy tells is the file\'s: its bytes left out, its report row, without asking the File', () => {
  const { run, copier } = makeRun();
  let asked = 0;
  const file = { name: 'told.mid', get size() { asked += 1; return 999; } };
  run.give({ items: [{ file, path: 'told.mid' }], failed: [], skipped: 0, folders: [] });
  const [entry] = run.entries();
  assert.equal(entry.size, null, 'a size before the copier told one');
  copier.take(entry);
  run.result(entry, { code: 0, lines: [], output: new ArrayBuffer(90), read: 80, size: 84 });
  assert.deepEqual([entry.size, entry.leftOut, entry.gained], [84, 4, 10]);
  assert.equal(run.reportRow(entry).before, 84);
  assert.equal(asked, 0, 'the File was asked its size');
});

// Each file the browser gave holds a handle in its own process: an
// expanded file, never read again, is let go at once, its size kept.
test('an expanded entry lets its file go and keeps its size; the others keep their files', () => {
  const { run, copier, done } = makeRun();
  run.give(items('done.mid', 'refused.mid', 'cancelled.mid'));
  const [expanded, refused, cancelled] = run.entries();
  done(expanded, 80, 86);
  copier.take(refused);
  run.result(refused, { code: -5, lines: ['no'], output: null, read: 0 });
  run.cancel();
  assert.deepEqual([expanded.file, expanded.size, expanded.leftOut], [null, 82, 2]);
  assert.deepEqual([refused.file?.name, cancelled.file?.name], ['refused.mid', 'cancelled.mid']);
  assert.deepEqual(run.reportRows().map((row) => [row.file, row.before, row.after]),
    [['done.mid', 82, 86], ['refused.mid', 82, null], ['cancelled.mid', 82, null]]);
});

test('a refusal keeps the tool\'s code and lines, with its meaning in words', () => {
  const { run, copier } = makeRun();
  run.give(items('riff.mid', 'odd.mid'));
  const [riff, odd] = run.entries();
  copier.take(riff);
  run.result(riff, { code: -5, lines: ['error: not a MIDI file'], output: null, read: null });
  copier.take(odd);
  run.result(odd, { code: -999, lines: [], output: null, read: null });
  assert.equal(riff.state, 'refused');
  assert.equal(riff.code, -5);
  assert.deepEqual(riff.lines, ['error: not a MIDI file']);
  assert.match(riff.reason, /^This is not a Standard MIDI File/);
  assert.equal(odd.reason, '');
  assert.equal(run.figures().refused, 2);
});

test('a file that could not be read, or held, or copied says why', () => {
  const gone = 'it is a folder, or it was moved, deleted or changed while the page read it.';
  const cases = [
    // Each engine's words for a file gone or changed when the page reads
    // it: Chromium's (its stream's, and arrayBuffer's), Firefox's (its
    // worker's read, and its stream's), WebKit's, and the page's own.
    ['unread', { name: 'TypeError', message: 'network error' }, gone, 'TypeError: network error'],
    ['unread', { name: 'NotFoundError', message: 'A requested file or directory could not be found at the time an operation was processed.' },
      gone, 'NotFoundError: A requested file or directory could not be found at the time an operation was processed.'],
    ['unread', { name: 'NotReadableError', message: 'The requested file could not be read, typically due to permission problems that have occurred after a reference to a file was acquired.' },
      gone, 'NotReadableError: The requested file could not be read, typically due to permission problems that have occurred after a reference to a file was acquired.'],
    ['unread', { name: 'AbortError', message: 'The operation was aborted. ' }, gone, 'AbortError: The operation was aborted.'],
    ['unread', { name: 'TypeError', message: 'Error in input stream' }, gone, 'TypeError: Error in input stream'],
    ['unread', { name: 'NotFoundError', message: 'The object can not be found here.' }, gone,
      'NotFoundError: The object can not be found here.'],
    ['unread', { name: 'NotReadableError', message: 'The file changed while it was read.' }, gone,
      'NotReadableError: The file changed while it was read.'],
    ['unread', { name: 'NotFoundError', message: '' }, gone, 'NotFoundError'],
    ['unread', { name: 'EncodingError', message: '' }, /^the browser would not read this part of what was dropped/],
    ['unread', { name: 'SecurityError', message: '' }, /^the browser would not read this part/],
    ['unread', { name: 'RangeError', message: 'Array buffer allocation failed' }, 'it is too large for the memory this browser gives a page.'],
    ['unread', { name: 'Error', message: 'allocation failed' }, 'it is too large for the memory this browser gives a page.'],
    ['unread', { name: 'Error', message: 'odd' }, 'odd'],
    ['failed', 'died', 'the browser stopped the copy, most likely for want of memory.'],
    ['failed', 'RangeError: Array buffer allocation failed', 'it is too large for the memory this browser gives a page.'],
    ['failed', 'RuntimeError: unreachable', 'RuntimeError: unreachable'],
  ];
  for (const [how, what, said, browser = null] of cases) {
    const { run, copier } = makeRun();
    run.give(items('f.mid'));
    const [entry] = run.entries();
    copier.take(entry);
    run[how](entry, what);
    assert.equal(entry.state, 'unreadable', String(what.name ?? what));
    if (typeof said === 'string') assert.equal(entry.reason, said);
    else assert.match(entry.reason, said);
    assert.equal(run.figures().unreadable, 1);
    // What the browser said is kept, for the row's disclosure and, after
    // the page's words, the report's reason.
    if (browser === null) continue;
    assert.equal(entry.said, browser);
    assert.equal(run.reportRow(entry).reason, `${said} (${browser})`);
  }
});

test('a file the copier finds too large for the page, and a part of a drop that could not be read, fail', () => {
  const { run, copier, told } = makeRun();
  // The run never asks a File its size as it takes it in (in Chromium each
  // first size is a call to the browser's process): the copier tells it.
  let asked = 0;
  const sized = (name, size) => ({ name, get size() { asked += 1; return size; } });
  run.give({ items: [{ file: sized('huge.mid', 701 * MiB), path: 'huge.mid' },
    { file: sized('ok.mid', 82), path: 'ok.mid' }],
  failed: [{ path: 'locked', error: { name: 'EncodingError', message: '' } }], skipped: 0, folders: [] });
  assert.equal(asked, 0, 'a size was asked as the files were taken in');
  assert.deepEqual(copier.jobs.map((job) => job.entry.path), ['huge.mid', 'ok.mid']);
  const huge = run.entries()[1];
  copier.take(huge);
  run.tooLarge(huge, 701 * MiB);
  assert.equal(run.reportRow(huge).before, 701 * MiB);
  assert.deepEqual(run.entries().map((entry) => [entry.path, entry.state]),
    [['locked', 'unreadable'], ['huge.mid', 'unreadable'], ['ok.mid', 'waiting']]);
  assert.equal(asked, 0, 'the size told was asked again');
  assert.equal(run.entries()[1].reason, 'it is 701.0 MiB, and this page copies files of up to 700.0 MiB. The command-line tool copies files of any size.');
  // Never read: counted as too large, not among the files that could not
  // be read, and so in the report.
  assert.deepEqual([run.entries()[1].tooLarge, run.figures().tooLarge, run.figures().unreadable], [true, 1, 1]);
  assert.deepEqual(run.reportRows().map((row) => row.result), ['could not be read', 'too large for the page', 'still to do']);
  assert.deepEqual(copier.jobs.map((job) => job.entry.path), ['ok.mid']);
  // The failed part counts among the files, not among those of the run.
  assert.equal(run.figures().runSize, 2);
  assert.equal(run.entries()[0].file, null);
  assert.ok(types(told).includes('state locked unreadable'));
});

test('the ZIP is named after the one folder every file came from, and after none once another is given', () => {
  const cases = [
    [[['My MIDI']], 'My MIDI'],
    [[['My MIDI'], ['My MIDI']], 'My MIDI'],
    [[['My MIDI'], [null]], null],
    [[[null], ['My MIDI']], null],
    [[['My MIDI'], ['Other']], null],
    [[['My MIDI'], ['Other'], ['Other']], null],
  ];
  for (const [gifts, folder] of cases) {
    const { run } = makeRun();
    for (const [given] of gifts) run.give(items(`${given ?? 'loose'}/a.mid`), given);
    assert.equal(run.folder(), folder, JSON.stringify(gifts));
  }
  // After Clear, a folder names the ZIP again.
  const { run } = makeRun();
  run.give(items('a.mid'));
  run.clear();
  run.give(items('F/b.mid'), 'F');
  assert.equal(run.folder(), 'F');
});

test('Cancel in the middle of a run: every file not done is told cancelled, a slice at a time, and the run ends', () => {
  const { run, copier, told, runSlices, runFrames, done } = makeRun({ slice: 3 });
  run.give(items(...Array.from({ length: 8 }, (_, i) => `f${i}.mid`)));
  // A few taken in, the rest not yet; one done.
  const taken = run.entries().length;
  assert.ok(taken > 1 && taken < 8);
  done(run.entries()[0]);
  run.copying(run.entries()[1]);
  told.length = 0;
  run.cancel();
  assert.equal(copier.cancels, 1);
  assert.equal(copier.jobs.length, 0);
  assert.ok(run.busy(), 'the files not yet told are not counted as still to do');
  runSlices();
  runFrames();
  assert.deepEqual(run.entries().map((entry) => entry.state),
    ['expanded', ...Array(7).fill('cancelled')]);
  assert.ok(run.entries().slice(1).every((entry) => entry.reason === 'the run was cancelled before this file was copied.'));
  assert.equal(run.figures().cancelled, 7);
  assert.equal(run.busy(), false);
  // Ended once, after the last file was told.
  assert.deepEqual(types(told).filter((type) => type === 'ended'), ['ended']);
  const lastEntry = types(told).findLastIndex((type) => type.startsWith('state'));
  assert.ok(types(told).indexOf('ended') > lastEntry, types(told).join(', '));
  assert.equal(types(told)[types(told).indexOf('ended') - 1], 'change');
  // What was done is kept, and files are taken again.
  run.give(items('g.mid'));
  assert.equal(copier.jobs.length, 1);
  assert.equal(run.entries()[0].state, 'expanded');
});

test('a folder being read keeps the run busy, with Cancel; the run ends only once it is read', () => {
  const { run, told, runFrames, done } = makeRun();
  let stops = 0;
  run.events.addEventListener('stopped', () => { stops += 1; });
  run.give(items('a.mid'));
  run.reading(true);
  assert.ok(run.busy());
  assert.equal(run.figures().reading, 1);
  // The file given before the folder is done: no end while the folder is read.
  done(run.entries()[0]);
  runFrames();
  assert.ok(!types(told).includes('ended'), types(told).join(', '));
  assert.ok(run.leaveAsks());
  // Its files are given, then its reading is over: one end, after them.
  run.give(items('f/b.mid'));
  run.reading(false);
  done(run.entries()[1]);
  runFrames();
  assert.deepEqual(types(told).filter((type) => type === 'ended'), ['ended']);
  assert.equal(run.figures().reading, 0);
  // Cancel tells the reading to stop, and the run ends once the reading
  // says it has.
  told.length = 0;
  run.reading(true);
  run.cancel();
  assert.equal(stops, 1);
  assert.ok(run.busy());
  run.reading(false);
  runFrames();
  assert.equal(run.busy(), false);
  assert.equal(run.figures().reading, 0);
});

test('the cancelled files run again in their own rows, under their own names, once the run is over', () => {
  const { run, copier, told, runSlices, runFrames, done } = makeRun();
  run.give(items('a.mid', 'b.mid', 'c.mid'));
  done(run.entries()[0]);
  run.cancel();
  runSlices();
  runFrames();
  const names = run.entries().map((entry) => entry.outName);
  assert.deepEqual(run.entries().map((entry) => entry.state), ['expanded', 'cancelled', 'cancelled']);
  told.length = 0;
  run.rerunCancelled();
  assert.deepEqual(run.entries().map((entry) => entry.state), ['expanded', 'waiting', 'waiting']);
  assert.deepEqual(run.entries().map((entry) => entry.outName), names);
  assert.deepEqual(copier.jobs.map((job) => job.entry.path), ['b.mid', 'c.mid']);
  assert.ok(run.entries().slice(1).every((entry) => entry.reason === ''));
  assert.equal(run.figures().runSize, 2);
  assert.equal(run.figures().cancelled, 0);
  // Again while under way: nothing more.
  run.rerunCancelled();
  assert.equal(copier.jobs.length, 2);
  for (const entry of run.entries().slice(1)) done(entry);
  runFrames();
  assert.deepEqual(types(told).filter((type) => type === 'ended'), ['ended']);
  assert.equal(run.figures().expanded, 3);
});

test('Clear in the middle of a run stops it, and every entry goes; the run does not end, it is cleared', () => {
  const { run, copier, told, runSlices, runFrames, done } = makeRun({ slice: 3 });
  run.give(items('a.mid', 'b.mid', 'c.mid', 'd.mid', 'e.mid', 'f.mid'));
  done(run.entries()[0]);
  run.cancel();
  told.length = 0;
  // Cleared while the cancelled files are still being told.
  run.clear();
  assert.equal(copier.cancels, 2);
  runSlices();
  runFrames();
  assert.deepEqual(run.entries(), []);
  assert.equal(run.busy(), false);
  // Cleared, then only figures: no entry told, and no end.
  assert.deepEqual([...new Set(types(told))], ['cleared', 'change']);
  assert.ok(told.slice(1).every(({ figures }) => figures.files === 0 && figures.runSize === 0));
  // The names given are forgotten.
  run.give(items('a.mid'));
  assert.equal(run.entries()[0].outName, 'a-expanded.mid');
  done(run.entries()[0]);
  assert.deepEqual(types(told).slice(-2), ['change', 'ended']);
});

test('Clear after a run frees the idle copier, and nothing is told of the entries that went', () => {
  const { run, copier, told, done } = makeRun();
  run.give(items('a.mid'));
  done(run.entries()[0]);
  told.length = 0;
  run.clear();
  assert.ok(copier.releases > 0, 'the idle workers were kept');
  assert.deepEqual(types(told), ['cleared', 'change']);
});

test('leaving asks while files are still to do, and while a result is not saved', () => {
  const { run, done, copier } = makeRun();
  assert.equal(run.leaveAsks(), false);
  run.give(items('a.mid', 'b.mid', 'bad.mid'));
  assert.equal(run.leaveAsks(), true, 'leaving during a run, before any result, does not ask');
  const [a, b, bad] = run.entries();
  copier.take(bad);
  run.result(bad, { code: -5, lines: [], output: null, read: null });
  done(a);
  done(b);
  assert.equal(run.leaveAsks(), true);
  run.markSaved([a]);
  assert.equal(run.leaveAsks(), true, 'one result is still not saved');
  run.markSaved([b]);
  assert.equal(run.leaveAsks(), false, 'a refused file has nothing to save');
  assert.deepEqual(run.expanded(), [a, b]);
});

test('the report has a row for every file given, in order, with what became of it', () => {
  const { run, copier, done } = makeRun();
  run.give({ items: [{ file: file('a.mid'), path: 'x/a.mid' }, { file: file('b.mid'), path: 'b.mid' },
    { file: file('c.mid'), path: 'c.mid' }, { file: file('a.mid'), path: 'x/a.mid' }],
  failed: [{ path: 'd', error: { name: 'NotFoundError' } }], skipped: 0, folders: [] });
  const [, a, b, , twin] = run.entries();
  done(a, 82, 88);
  done(twin, 82, 88);
  copier.take(b);
  run.result(b, { code: -8, lines: ['error: one', 'error: two'], output: null, read: null });
  // Each copy's name in the ZIP and in a folder saved, and the tool's own
  // lines, as smfexpand-batch's report has them.
  assert.deepEqual(run.reportRows(), [
    { file: 'd', result: 'could not be read', code: null,
      reason: 'it is a folder, or it was moved, deleted or changed while the page read it. (NotFoundError)',
      before: null, after: null, added: null, leftOut: null, output: '', lines: '' },
    { file: 'x/a.mid', result: 'expanded', code: 0, reason: '', before: 82, after: 88, added: 6, leftOut: 0,
      output: 'x/a-expanded.mid', lines: '' },
    { file: 'b.mid', result: 'refused', code: -8, reason: run.entries()[2].reason, before: 82, after: null,
      added: null, leftOut: null, output: '', lines: 'error: one\nerror: two' },
    { file: 'c.mid', result: 'still to do', code: null, reason: '', before: 82, after: null, added: null,
      leftOut: null, output: '', lines: '' },
    { file: 'x/a.mid', result: 'expanded', code: 0, reason: '', before: 82, after: 88, added: 6, leftOut: 0,
      output: 'x/a (2)-expanded.mid', lines: '' },
  ]);
  assert.deepEqual(run.reportRows().map((row) => row.output).filter(Boolean),
    run.expanded().map((entry) => entry.outName));
  assert.match(run.reportRows()[2].reason, /\S/);
});

test('the browser tests\' seam holds files back as waiting, still to do, until it lets them all go', () => {
  const { run, copier, given: seam, done } = makeRun({ wrap: holdingCopier });
  seam.hold(1);
  run.give(items('a.mid', 'b.mid', 'c.mid'));
  assert.deepEqual(copier.jobs.map((job) => job.entry.path), ['a.mid']);
  assert.deepEqual(run.entries().map((entry) => entry.state), ['waiting', 'waiting', 'waiting']);
  done(run.entries()[0]);
  assert.equal(run.figures().left, 2);
  assert.equal(run.busy(), true);
  seam.passAll();
  assert.deepEqual(copier.jobs.map((job) => job.entry.path), ['b.mid', 'c.mid']);
  // Held files are cancelled as the others are.
  seam.hold(0);
  run.give(items('d.mid'));
  assert.equal(copier.jobs.length, 2);
  run.cancel();
  assert.deepEqual(run.entries().map((entry) => entry.state),
    ['expanded', 'cancelled', 'cancelled', 'cancelled']);
});
