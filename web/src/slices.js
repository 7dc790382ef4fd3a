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
