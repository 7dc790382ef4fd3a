// Work done a slice of time at a time (about 12 ms, then the page's thread
// is given back until the next task), so that tens of thousands of items
// never hold up the page.
//   more()       whether an item is left
//   step()       does one item
//   afterSlice() runs after each slice, the last one included
// The returned function starts the loop, and does nothing while it runs.
export function slicedLoop({ more, step, afterSlice = () => {}, sliceMs = 12,
  now = () => performance.now(), later = (next) => setTimeout(next, 0) }) {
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

// `items` sorted by `key(item)` (a string, in code unit order, stably),
// a slice of time at a time: runs of `run` items sorted alone, then
// merged in pairs, the thread given back whenever a slice is spent (one
// sort of 66,000 paths held it 150 ms). Timing as slicedLoop's, but
// `later()` gives a promise.
export async function sortInSlices(items, key, { run = 1024, sliceMs = 12, now = () => performance.now(),
  later = () => new Promise((next) => setTimeout(next, 0)) } = {}) {
  const order = (x, y) => (x.key < y.key ? -1 : x.key > y.key ? 1 : 0);
  let from = items.map((item) => ({ key: key(item), item }));
  let until = now() + sliceMs;
  const pause = async () => {
    if (now() < until) return;
    await later();
    until = now() + sliceMs;
  };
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
