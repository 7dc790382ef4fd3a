import { createQueue } from './queue.js';

// Calls `next` once the browser has drawn its next frame, or after 100 ms
// where it draws none (a page out of view): the turn a loop's next slice
// waits for. Firefox draws no frame while tasks come one after another,
// whether slices of loops going on at their next tasks or a chain of tiny
// tasks (an entry's file, a message). Each slice waiting for a frame
// leaves the browser its turn. A worker draws no frame: there, the next task is the next turn.
export function nextTurn(next) {
  if (typeof requestAnimationFrame !== 'function') {
    setTimeout(next, 0);
    return;
  }
  let called = false;
  const go = () => {
    if (called) return;
    called = true;
    clearTimeout(fallback);
    setTimeout(next, 0);
  };
  const fallback = setTimeout(go, 100);
  requestAnimationFrame(go);
}
// The same as a promise.
const afterNextTurn = () => new Promise(nextTurn);

// Work done a slice of time at a time (about 12 ms, then the page's thread
// is given back until its next turn), so that tens of thousands of items
// never hold up the page.
//   more()       whether an item is left
//   step()       does one item
//   afterSlice() runs after each slice, the last one included
// The returned function starts the loop, and does nothing while it runs.
export function slicedLoop({ more, step, afterSlice = () => {}, sliceMs = 12,
  now = () => performance.now(), later = nextTurn }) {
  let running = false;
  const slice = () => {
    const until = now() + sliceMs;
    while (more() && now() < until) step();
    running = more();
    if (running) later(slice);
    afterSlice();
  };
  return () => {
    if (running) return;
    running = true;
    slice();
  };
}

// A queue worked a slice at a time: `each(item)` for every item pushed,
// in order, then `afterSlice()` after each slice; `start()` begins the
// loop, and does nothing while it runs. `sliced` makes the loop.
export function slicedQueue({ each, afterSlice, sliced = slicedLoop }) {
  const queue = createQueue();
  const start = sliced({ more: () => queue.size > 0, step: () => each(queue.shift()), afterSlice });
  return {
    get size() { return queue.size; },
    push: (item) => queue.push(item),
    drain: () => queue.drain(),
    start,
  };
}

// Items 0 to count - 1 handed on in batches, a slice at a time: `take(i)`
// gives what item i adds to the batch (nothing, for none), and
// `send(batch, last)` hands each slice's batch on, `last` on the final
// one. Once `stop()` is called, nothing more is taken or sent. Timing as
// slicedLoop's (sliceMs, now, later).
export function inBatches({ count, take, send, ...timing }) {
  let next = 0;
  let stopped = false;
  let batch = [];
  slicedLoop({
    ...timing,
    more: () => !stopped && next < count,
    step() {
      const part = take(next);
      next += 1;
      if (part !== undefined) batch.push(part);
    },
    afterSlice() {
      if (stopped) return;
      const sent = batch;
      batch = [];
      send(sent, next >= count);
    },
  })();
  return { stop: () => { stopped = true; } };
}

// For work done in an async function a slice at a time: `await pause()`
// between its items gives the thread back (`later()`) once a slice of
// `sliceMs` is spent since it was last given back, and goes on at once
// before. Timing as slicedLoop's, but `later()` gives a promise.
export function pacer({ sliceMs = 12, now = () => performance.now(), later = afterNextTurn } = {}) {
  let until = now() + sliceMs;
  return async () => {
    if (now() < until) return;
    await later();
    until = now() + sliceMs;
  };
}

// `items` sorted by `key(item)` (a string, in code unit order, stably),
// a slice of time at a time: the keys read, runs of `run` items sorted
// alone, then merged in pairs, the thread given back whenever a slice is
// spent (one sort of tens of thousands of paths would hold it too long;
// a key may be a call into the browser, a dropped entry's name). Timing
// as pacer's.
export async function sortInSlices(items, key, { run = 1024, ...timing } = {}) {
  const order = (x, y) => (x.key < y.key ? -1 : x.key > y.key ? 1 : 0);
  const pause = pacer(timing);
  let from = new Array(items.length);
  for (let i = 0; i < items.length; i++) {
    from[i] = { key: key(items[i]), item: items[i] };
    if ((i & 255) === 255) await pause();
  }
  for (let at = 0; at < from.length; at += run) {
    const part = from.slice(at, at + run).sort(order);
    for (let i = 0; i < part.length; i++) from[at + i] = part[i];
    await pause();
  }
  let to = new Array(from.length);
  for (let width = run; width < from.length; width *= 2) {
    for (let low = 0; low < from.length; low += 2 * width) {
      const middle = Math.min(low + width, from.length);
      const high = Math.min(low + 2 * width, from.length);
      for (let i = low, j = middle, k = low; k < high; k++) {
        to[k] = j >= high || (i < middle && order(from[i], from[j]) <= 0) ? from[i++] : from[j++];
        if ((k & 1023) === 0) await pause();
      }
    }
    [from, to] = [to, from];
  }
  return from.map(({ item }) => item);
}
