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
