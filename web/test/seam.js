// The browser tests' seam, built into their page alone (build.mjs puts it
// in place of src/seam.js): a `CustomEvent('smfexpand-hold', { detail: {
// pass: N } })` on `window` lets the next N files go to the pool and holds
// back every file after them, shown as waiting and counted as still to do;
// the same event with no detail lets them all go.
import { createQueue } from '../src/queue.js';

// `copier` as the store has it (pool.js), holding back what `hold(pass)`
// says until `passAll()`. Held files are still to do, and cancelled as
// the others are.
export function holdingCopier(copier) {
  const held = createQueue();
  let passing = Infinity;
  return {
    ...copier,
    add(job) {
      if (passing <= 0) {
        held.push(job);
        return;
      }
      passing -= 1;
      copier.add(job);
    },
    pending: () => held.size + copier.pending(),
    cancel: () => [...held.drain(), ...copier.cancel()],
    hold(pass = 0) {
      passing = pass;
    },
    passAll() {
      passing = Infinity;
      for (const job of held.drain()) copier.add(job);
      copier.schedule();
    },
  };
}

export function wrapCopier(pool) {
  const holding = holdingCopier(pool);
  window.addEventListener('smfexpand-hold', ({ detail }) => {
    if (detail) holding.hold(detail.pass);
    else holding.passAll();
  });
  return holding;
}
