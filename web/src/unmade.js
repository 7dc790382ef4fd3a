// What the page does for the rows not yet made (rows-view.js makes a
// group's rows only as it nears the view): it holds each such group as
// tall as its rows will be, and says, beside the table, that the browser's
// find sees only the rows made.
//
// A group not yet made is held by index.html's min-height of `--rows` rows
// of `--row` each; made, it is as tall as its rows (rows-view.js takes its
// data-unmade away as it makes them). A row's height is the page's to
// tell, not a constant's: it depends on the width (narrow, its cells wrap
// onto lines of their own), the fonts and the names (a long path wraps).
// So it is measured from the rows made: those of the first group done,
// once the first is drawn, at the end of each run, and again whenever the
// table's width changes. With too little, the page grows as its groups are
// made, and the End key or the scroll bar dragged to its end falls short
// of the last row.
export function keepUnmadeRows(store, { table, findHint }) {
  let measured = false;
  let width = null;

  // The mean height of the first group's rows of files done, set as
  // `--row` unrounded, so that a group of rows all as tall, made, is as
  // tall as it was held: a group that grows or shrinks above the view moves
  // it (the browser keeps the view on what it shows), and in Firefox that
  // stops a smooth scroll, End's, short of the end.
  function measure() {
    const first = table.tBodies[0];
    const rows = first ? first.querySelectorAll('tr[data-state=expanded]') : [];
    let sum = 0;
    for (const row of rows) sum += row.getBoundingClientRect().height;
    if (!sum) return false;
    table.style.setProperty('--row', `${sum / rows.length}px`);
    return true;
  }

  // The caption's width is the table's. Measured at the next frame, not
  // in the observer's callback: the groups' sizes changed there, even with
  // the caption alone observed, make a loop the browser reports as an
  // error.
  new ResizeObserver(([{ contentRect }]) => {
    if (contentRect.width === width) return;
    width = contentRect.width;
    requestAnimationFrame(() => {
      measured = measure();
    });
  }).observe(table.caption);
  // (Told after rows-view.js has drawn the entry's row.)
  store.events.addEventListener('entry', ({ detail: { entry } }) => {
    if (!measured && entry.state === 'expanded') measured = measure();
  });
  store.events.addEventListener('ended', () => {
    measured = measure();
  });
  store.events.addEventListener('change', () => {
    const one = table.tBodies.length < 2;
    if (findHint.hidden !== one) findHint.hidden = one;
  });
  store.events.addEventListener('cleared', () => {
    measured = false;
    findHint.hidden = true;
  });
}
