// The store's parts, each on its own: the entries and their transitions,
// the names given, the sliced queues, when the figures are told, and what
// needs attention.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createEntries, reportRow, tally } from '../../src/entries.js';
import { createFigures } from '../../src/figures.js';
import { createNameGiver } from '../../src/names.js';
import { slicedLoop, slicedQueue } from '../../src/slices.js';
import { cancelledReason, copyFailure, needsAttention, readFailure, refusal, tooLargeReason }
  from '../../src/verdicts.js';

const MiB = 1024 * 1024;

function entriesTold() {
  const told = [];
  const ended = [];
  const entries = createEntries({ told: (entry, what) => told.push(`${what} ${entry.path} ${entry.state}`),
    ended: (entry) => ended.push(entry.path), largestFile: 700 * MiB });
  return { entries, told, ended };
}

test('an entry goes through its states, each change told, its end told once', () => {
  const { entries, told, ended } = entriesTold();
  const file = { name: 'a.mid', size: 100 };
  const entry = entries.add(file, 'a.mid');
  assert.equal(entry.outName, 'a-expanded.mid');
  entries.waiting(entry);
  entries.copying(entry);
  entries.progress(entry, 0.5);
  entries.result(entry, { code: 0, lines: [], output: new ArrayBuffer(106), read: 98 });
  assert.deepEqual(told, ['state a.mid waiting', 'state a.mid copying', 'progress a.mid copying',
    'state a.mid expanded']);
  assert.deepEqual(ended, ['a.mid']);
  assert.deepEqual([entry.fraction, entry.outputSize, entry.gained, entry.leftOut, entry.file],
    [0.5, 106, 8, 2, null]);
});

test('an entry that is not expanded says why', () => {
  const { entries, ended } = entriesTold();
  const cases = [
    ['refused', (e) => entries.result(e, { code: -5, lines: ['error: unsupported file'], read: 0 }),
      'refused', refusal(-5)],
    ['unread', (e) => entries.unread(e, { name: 'NotFoundError', message: '' }), 'unreadable',
      readFailure({ name: 'NotFoundError', message: '' })],
    ['failed', (e) => entries.failed(e, 'died'), 'unreadable', copyFailure('died')],
    ['tooLarge', (e) => entries.tooLarge(e, 800 * MiB), 'unreadable', tooLargeReason(800 * MiB, 700 * MiB)],
    ['cancelled', (e) => entries.cancelled(e), 'cancelled', cancelledReason],
  ];
  for (const [what, make, state, reason] of cases) {
    const entry = entries.add({ name: `${what}.mid`, size: 1 }, `${what}.mid`);
    make(entry);
    assert.equal(entry.state, state, what);
    assert.equal(entry.reason, reason, what);
    assert.match(entry.reason, /\S/, what);
    assert.equal(needsAttention(entry), true, what);
  }
  // A cancelled entry is told, not ended: its figures follow a slice at a time.
  assert.deepEqual(ended, ['refused.mid', 'unread.mid', 'failed.mid', 'tooLarge.mid']);
  assert.deepEqual(entries.list()[0].lines, ['error: unsupported file']);
  const figures = tally(entries.list());
  assert.deepEqual([figures.refused, figures.unreadable, figures.tooLarge, figures.cancelled], [1, 2, 1, 1]);
  assert.deepEqual(reportRow(entries.list()[3], entries.sizeOf),
    { file: 'tooLarge.mid', result: 'too large for the page', code: null, reason: tooLargeReason(800 * MiB, 700 * MiB),
      before: 800 * MiB, after: null, added: null, leftOut: null, output: '', lines: '' });
  assert.deepEqual(entries.list().slice(0, 2).map((entry) => reportRow(entry, entries.sizeOf))
    .map(({ reason, lines }) => ({ reason, lines })), [
    { reason: refusal(-5), lines: 'error: unsupported file' },
    { reason: `${readFailure({ name: 'NotFoundError', message: '' })} (NotFoundError)`, lines: '' }]);
});

test('names given stay given until cleared', () => {
  const names = createNameGiver();
  assert.deepEqual(['a.mid', 'A.mid', 'a.mid'].map(names.nameFor),
    ['a-expanded.mid', 'A (2)-expanded.mid', 'a (3)-expanded.mid']);
  names.clear();
  assert.equal(names.nameFor('a.mid'), 'a-expanded.mid');
});

test('a sliced queue works its items in order, a slice at a time, and drains', () => {
  const later = [];
  let clock = 0;
  const done = [];
  const slices = [];
  const queue = slicedQueue({
    each: (item) => done.push(item),
    afterSlice: () => slices.push(done.length),
    // Each item takes a millisecond of a 2 ms slice.
    sliced: (options) => slicedLoop({ ...options, sliceMs: 2, now: () => clock++,
      later: (next) => later.push(next) }),
  });
  for (const item of ['a', 'b', 'c', 'd', 'e']) queue.push(item);
  queue.start();
  queue.start();  // does nothing while it runs
  assert.ok(done.length < 5, 'every item in one slice');
  assert.equal(queue.size, 5 - done.length);
  while (later.length) later.shift()();
  assert.deepEqual(done, ['a', 'b', 'c', 'd', 'e']);
  assert.ok(slices.length > 1);
  assert.equal(slices[slices.length - 1], 5);
  queue.push('f');
  queue.push('g');
  assert.deepEqual(queue.drain(), ['f', 'g']);
  assert.equal(queue.size, 0);
});

test('the figures are told once a frame during a run, at once when none is left, its end once', () => {
  let left = 0;
  let reading = false;
  const frames = [];
  const told = [];
  const figures = createFigures({ counts: () => ({ expanded: 0 }), left: () => left,
    tell: (type, now) => told.push(`${type} ${now.left} ${now.done}/${now.runSize}`),
    frame: (callback) => frames.push(callback) });
  figures.grow(3);
  left = 3;
  figures.changed();
  figures.changed();
  assert.deepEqual(told, []);
  assert.equal(frames.length, 1, 'one frame for two changes');
  left = 1;
  frames.shift()();
  assert.deepEqual(told, ['change 1 2/3']);
  // A folder being read keeps the run going with nothing left.
  figures.reading(true);
  reading = true;
  left = 0;
  figures.changed();
  frames.shift()();
  assert.deepEqual(told.slice(1), ['change 0 3/3']);
  figures.reading(false);
  reading = false;
  figures.changed();
  assert.equal(figures.busy(), reading);
  assert.deepEqual(told.slice(2), ['change 0 3/3', 'ended 0 3/3']);
  figures.changed();
  assert.deepEqual(told.slice(4), ['change 0 0/0'], 'a run ends once');
  figures.grow(2);
  figures.reading(true);
  figures.reset();
  assert.equal(figures.busy(), false);
  assert.equal(figures.figures().runSize, 0);
});
