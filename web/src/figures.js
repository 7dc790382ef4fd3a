// The figures of the files given, and when they are told: once a frame at
// most while a run is under way, however many files finish in it, and at
// once when it is over; the run's end is told once, after its figures.
// The run's size (the files given since it began) and the folders being
// read are kept here, as what the figures and the run's end depend on.
//   counts()   the entries' figures (entries.js's tally)
//   left()     the files given and not yet done
//   tell(type, figures)  sends 'change', or 'ended' after it
//   frame(callback)      runs a callback before the next frame
export function createFigures({ counts, left, tell, frame }) {
  let runSize = 0;               // files given since the run began
  let readings = 0;              // folders being read, their files not yet given
  let pending = false;

  const busy = () => left() > 0 || readings > 0;
  function figures() {
    const now = counts();
    now.left = left();
    now.reading = readings;
    now.runSize = runSize;
    now.done = runSize - now.left;
    return now;
  }
  function flush() {
    const now = figures();
    tell('change', now);
    if (now.left === 0 && !readings && runSize) {
      runSize = 0;
      tell('ended', now);
    }
  }

  return {
    figures,
    busy,
    flush,
    // Something changed: the figures follow (see above).
    changed() {
      if (!busy()) {
        flush();
        return;
      }
      if (pending) return;
      pending = true;
      frame(() => {
        pending = false;
        flush();
      });
    },
    // `count` more files belong to the run under way.
    grow(count) {
      runSize += count;
    },
    // A folder is being read (`on`), or its reading is over (`on` false).
    reading(on) {
      readings = Math.max(0, readings + (on ? 1 : -1));
    },
    // Nothing is being read, and no run is under way (Clear).
    reset() {
      readings = 0;
      runSize = 0;
    },
  };
}
