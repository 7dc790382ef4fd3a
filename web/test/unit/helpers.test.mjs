// The plumbing the page's modules share: the queue, the time-sliced loop,
// and the worker made from an embedded script.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createQueue } from '../../src/queue.js';
import { inBatches, nextTurn, slicedLoop, sortInSlices } from '../../src/slices.js';
import { workerMaker } from '../../src/workers.js';

test('the queue gives its items first in, first out, takes one back to the front, and drains', () => {
  const queue = createQueue();
  assert.equal(queue.shift(), undefined);
  for (const item of ['a', 'b', 'c']) queue.push(item);
  assert.equal(queue.size, 3);
  assert.equal(queue.shift(), 'a');
  assert.equal(queue.peek(), 'b');
  queue.unshift('a');
  assert.deepEqual([queue.shift(), queue.shift(), queue.size], ['a', 'b', 1]);
  queue.push('d');
  assert.deepEqual(queue.drain(), ['c', 'd']);
  assert.equal(queue.size, 0);
  // Put back into an empty queue, and after it has been emptied by taking.
  queue.unshift('x');
  assert.deepEqual([queue.size, queue.shift(), queue.size], [1, 'x', 0]);
  queue.push('y');
  assert.equal(queue.shift(), 'y');
  queue.unshift('z');
  assert.deepEqual(queue.drain(), ['z']);
});

test('a loop\'s next turn comes after the browser\'s next frame, or after 100 ms without one', (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  let turns = 0;
  // Where no frame is ever drawn (a worker), at the next task.
  nextTurn(() => { turns += 1; });
  assert.equal(turns, 0);
  t.mock.timers.tick(0);
  assert.equal(turns, 1, 'a worker waited for a frame');
  turns = 0;
  const frames = [];
  globalThis.requestAnimationFrame = (callback) => frames.push(callback);
  t.after(() => { delete globalThis.requestAnimationFrame; });
  nextTurn(() => { turns += 1; });
  t.mock.timers.tick(50);
  assert.equal(turns, 0, 'it went on before a frame');
  // The frame is drawn: the turn comes at the task after it, once.
  frames.shift()();
  assert.equal(turns, 0, 'it went on inside the frame');
  t.mock.timers.tick(0);
  assert.equal(turns, 1);
  t.mock.timers.tick(200);
  assert.equal(turns, 1, 'it went on twice');
  // No frame is drawn (a page out of view): it goes on after 100 ms.
  nextTurn(() => { turns += 1; });
  t.mock.timers.tick(99);
  assert.equal(turns, 1);
  t.mock.timers.tick(1);
  t.mock.timers.tick(0);
  assert.equal(turns, 2);
  frames.shift()();
  t.mock.timers.tick(10);
  assert.equal(turns, 2, 'the late frame gave another turn');
});

test('the loop works a slice of time at a time, tells after each slice, and never runs twice at once', () => {
  let clock = 0;
  const later = [];
  const left = Array.from({ length: 10 }, (_, i) => i);
  const done = [];
  const slices = [];
  const start = slicedLoop({
    more: () => left.length > 0,
    step: () => {
      clock += 5;
      done.push(left.shift());
    },
    afterSlice: () => slices.push(done.length),
    sliceMs: 12, now: () => clock, later: (next) => later.push(next),
  });
  start();
  // 12 ms a slice, 5 ms a step: three steps, the last one past the slice's end.
  assert.deepEqual(slices, [3]);
  start();
  assert.deepEqual(slices, [3], 'started again while it ran');
  while (later.length) later.shift()();
  assert.deepEqual(slices, [3, 6, 9, 10]);
  assert.deepEqual(done, [...Array(10).keys()]);
  // Once done, it starts again.
  left.push(10);
  start();
  assert.deepEqual(slices.at(-1), 11);
});

test('items go on in batches, one a slice, the last one told, and none once stopped', () => {
  let clock = 0;
  const later = [];
  const sent = [];
  const timing = { sliceMs: 12, now: () => clock, later: (next) => later.push(next) };
  inBatches({
    count: 10,
    // Each item takes 5 ms; the odd ones add nothing to the batch.
    take: (i) => {
      clock += 5;
      return i % 2 ? undefined : `item ${i}`;
    },
    send: (batch, last) => sent.push({ batch, last, waiting: later.length }),
    ...timing,
  });
  // The first slice is sent at once; each next one after the thread was
  // given back.
  assert.deepEqual(sent, [{ batch: ['item 0', 'item 2'], last: false, waiting: 1 }]);
  while (later.length) later.shift()();
  assert.deepEqual(sent.map(({ batch, last }) => [batch, last]), [
    [['item 0', 'item 2'], false], [['item 4'], false], [['item 6', 'item 8'], false], [[], true]]);
  // Stopped between slices: nothing more is taken, or sent.
  const taken = [];
  const told = [];
  const feed = inBatches({ count: 10, take: (i) => { clock += 5; taken.push(i); }, send: () => told.push(1), ...timing });
  feed.stop();
  while (later.length) later.shift()();
  assert.deepEqual([taken, told.length], [[0, 1, 2], 1]);
  // Nothing to take: one batch, the last.
  const none = [];
  inBatches({ count: 0, take: () => 'x', send: (batch, last) => none.push([batch, last]), ...timing });
  assert.deepEqual(none, [[[], true]]);
});

test('a long list is sorted a slice at a time, stably, in code unit order', async () => {
  // 5,000 paths in a scrambled order, each key given twice, the second
  // after the first.
  const keys = Array.from({ length: 2500 }, (_, i) => `f/t${String((i * 769) % 2500).padStart(4, '0')}.mid`);
  const items = [...keys, ...keys, 'f/Z.mid', 'f/é.mid'].map((key, n) => ({ key, n }));
  // Each look at the clock finds 6 ms more gone (every 256 items sorted,
  // every 1,024 merged); each slice is 12 ms.
  let clock = 0;
  let laters = 0;
  const sorted = await sortInSlices(items, (item) => item.key, { run: 256, sliceMs: 12, now: () => (clock += 6),
    later: async () => { laters += 1; } });
  const expected = [...items].sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : a.n - b.n));
  assert.deepEqual(sorted.map((item) => item.n), expected.map((item) => item.n));
  assert.deepEqual([sorted[0].key, sorted.at(-1).key], ['f/Z.mid', 'f/é.mid']);
  assert.ok(laters >= 10, `the thread was given back ${laters} times`);
  assert.deepEqual(await sortInSlices([], (item) => item), []);
});

test('workers made from one embedded script share one object URL, made when the first is', () => {
  const made = [];
  const saved = globalThis.Worker;
  globalThis.Worker = class { constructor(url) { made.push(url); } };
  try {
    let asked = 0;
    const make = workerMaker(() => { asked += 1; return '// the script'; });
    assert.equal(asked, 0);
    make();
    make();
    assert.equal(asked, 1);
    assert.equal(made.length, 2);
    assert.equal(made[0], made[1]);
    assert.match(made[0], /^blob:/);
  } finally {
    globalThis.Worker = saved;
  }
});
