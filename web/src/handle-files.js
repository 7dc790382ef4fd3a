// The files of a dropped folder's handle, taken as the walk of its entries
// asks for them by path. In Chromium an entry's file costs the page's
// thread a round trip to the browser's process each, where a handle's
// files are read in the walk worker and cost the page next to nothing
// (bench/results/2027-01-04-served-drop-trace.md). The handle's listing
// leaves out names Chromium thinks unsafe (see intake.js), and its walk
// may fail apart from the entries': the entries say what is taken, and a
// file the handle does not give is asked of its entry.

// Whether path `a` comes before `b` in a walk that takes each folder's
// children in name order (code units), a folder's whole tree in its turn.
function beforeInWalk(a, b) {
  const x = a.split('/');
  const y = b.split('/');
  for (let i = 0; i < x.length && i < y.length; i++) {
    if (x[i] !== y[i]) return x[i] < y[i];
  }
  return x.length < y.length;
}

// `handle`: a promise of the folder's handle, or of null where there is
// none; `readHandle(handle, found, signal, skip)` reads it, giving `found`
// each file in walk order but those of `skip` (walker.js). Gives
// `take(path)`, a promise of the file at `path`, or of null where the
// handle gives none; paths are to be asked in walk order. The handle is
// read from the first ask on; once `signal` is aborted, every ask is
// answered null.
export function handleFiles(handle, readHandle, signal = undefined, skip = new Set()) {
  const items = [];
  let head = 0;
  let done = false;
  const asks = [];
  const answer = () => {
    while (asks.length) {
      const { path, give } = asks[0];
      while (head < items.length && beforeInWalk(items[head].path, path)) items[head++] = null;
      if (head < items.length) {
        const found = items[head].path === path;
        give(found ? items[head].file : null);
        if (found) items[head++] = null;
      } else if (done || signal?.aborted) {
        give(null);
      } else {
        return;
      }
      asks.shift();
    }
  };
  const read = async () => {
    try {
      const given = await handle;
      if (given && !signal?.aborted) {
        await readHandle(given, (item) => {
          items.push(item);
          answer();
        }, signal, skip);
      }
    } finally {
      done = true;
      answer();
    }
  };
  let reading = null;
  signal?.addEventListener('abort', answer);
  return (path) => new Promise((give) => {
    reading ??= read().catch(() => {});
    asks.push({ path, give });
    answer();
  });
}
