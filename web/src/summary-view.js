// The line under the table, the run's bar (its progress, and Cancel), Clear,
// what a screen reader is told of the run, and "show only the files that
// need attention". It draws what the store's figures say, and starts no work.
import { setDisabled } from './controls.js';
import { count, number, summaryLine } from './words.js';

// A screen reader is told how the run goes at most this often, and of its
// end once.
const announceEvery = 5000;

// The summary line in parts: text, and the counts that lead to the files
// they count ({ said, state }: the words, and the state of those files).
export function summaryParts(figures, locale = undefined) {
  const parts = [];
  let rest = summaryLine(figures, locale);
  for (const [state, words] of [['refused', 'refused'], ['unreadable', 'could not be read'],
    ['tooLarge', 'too large for this page'], ['cancelled', 'not copied (cancelled)']]) {
    if (!figures[state]) continue;
    const said = `${number(figures[state], locale)} ${words}`;
    const at = rest.indexOf(said);
    if (at < 0) continue;
    parts.push(rest.slice(0, at), { said, state });
    rest = rest.slice(at + said.length);
  }
  parts.push(rest);
  // Once the run is over, its cancelled files can be run again.
  if (figures.cancelled && !figures.left && !figures.reading) {
    parts.push(' ', { said: 'Run the cancelled files again', action: 'rerun' });
  }
  return parts;
}

// `elements`: summary, announce, runBar, overall, overallWords, cancel,
// clear, attentionOnly, filePicker (where the focus goes from Cancel and
// Clear). `firstRow(state)`: the first row a count leads to (rows-view.js's).
export function showSummary(store, { summary, announce, runBar, overall, overallWords, cancel, clear,
  attentionOnly, filePicker }, { firstRow }) {
  let lastAnnounced = 0;

  // Each count shows only the files that need attention (those refused,
  // those that could not be read, the too large among them, and those
  // cancelled: index.html's rule), and leads to the first it counts.
  function showAttention(state) {
    attentionOnly.checked = true;
    document.body.classList.add('attention-only');
    const first = firstRow(state);
    if (first) {
      first.tabIndex = -1;
      first.focus();
    }
  }

  function words(figures) {
    return summaryParts(figures).map((part) => {
      if (typeof part === 'string') return part;
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'link';
      button.textContent = part.said;
      button.addEventListener('click', () => (part.action === 'rerun' ? store.rerunCancelled()
        : showAttention(part.state)));
      return button;
    });
  }

  store.events.addEventListener('given', ({ detail: { idle } }) => {
    if (idle) lastAnnounced = Date.now();
  });

  // How the run goes, at a human pace.
  store.events.addEventListener('entry', ({ detail: { entry, what } }) => {
    if (what !== 'state' || !['expanded', 'refused', 'unreadable'].includes(entry.state)) return;
    const now = Date.now();
    if (store.busy() && now - lastAnnounced >= announceEvery) {
      lastAnnounced = now;
      announce.textContent = overallWords.textContent;
    }
  });

  store.events.addEventListener('change', ({ detail: { figures } }) => {
    if (figures.files) summary.replaceChildren(...words(figures));
    else summary.replaceChildren();
    // While a folder is read, Cancel stops the reading.
    runBar.hidden = figures.left === 0 && !figures.reading;
    if (figures.runSize) {
      overall.value = figures.done / figures.runSize;
      overallWords.textContent = `${number(figures.done)} of ${count(figures.runSize, 'file')}`;
    } else if (figures.reading) {
      overall.removeAttribute('value');
      overallWords.textContent = 'Reading the folder';
    }
    setDisabled(clear, figures.files === 0 || figures.left > 0, filePicker);
  });

  // The run is over: told once.
  store.events.addEventListener('ended', () => {
    announce.textContent = summary.textContent;
  });

  store.events.addEventListener('cleared', () => {
    announce.textContent = 'Cleared.';
  });

  // Cancel hides itself: the focus goes on to the file button first.
  cancel.addEventListener('click', () => {
    filePicker.focus();
    store.cancel();
  });
  clear.addEventListener('click', () => store.clear());
  attentionOnly.addEventListener('change', () => {
    document.body.classList.toggle('attention-only', attentionOnly.checked);
  });
}
