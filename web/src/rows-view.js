// The rows of the results table: a row for every entry of the run, made
// when the entry is first told and drawn again at each of its changes. It
// owns the rows (a map from entry to row), their links and the object
// URLs the links make, and frees them when the run is cleared.
import { downloadName, shownName } from './names.js';
import { expandedNote, formatSize } from './words.js';

// The group the next row goes in: a new one every `groupSize` rows (see
// docs/web.md).
const groupSize = 200;

function cell(element, className, label) {
  const td = document.createElement('td');
  td.className = className;
  if (label) td.setAttribute('data-label', label);
  element.appendChild(td);
  return td;
}

// A name shown isolated from the text around it, its bidirectional and
// invisible controls shown as <U+XXXX> (names.js), so that none can make
// it read as another name.
function isolated(text) {
  const bdi = document.createElement('bdi');
  bdi.textContent = shownName(text);
  return bdi;
}

function verdict(text) {
  const strong = document.createElement('strong');
  strong.className = 'verdict';
  strong.textContent = text;
  return strong;
}

// The tool's own lines, as the command line prints them, for those who
// want them.
function refusal(entry) {
  const plain = document.createElement('span');
  plain.className = 'plain';
  plain.textContent = ` ${entry.reason}`;
  const details = document.createElement('details');
  const label = document.createElement('summary');
  label.className = 'code';
  label.textContent = `Refused with code ${entry.code}: the tool's own lines`;
  const pre = document.createElement('pre');
  pre.textContent = entry.lines.join('\n');
  details.append(label, pre);
  return [verdict('Refused.'), plain, details];
}

// `table`: the results table.
//
// With tens of thousands of rows, what each row holds is what the
// browser's collectors go through again and again while the rows are
// made: so a row is its elements alone, with no listener or closure of its
// own (the links are served by one set of listeners on the table), and
// nothing the browser makes for a script's asking either: its cells are
// found again by their siblings, not through `cells`, and its data-
// attributes are set, not through `dataset` (each is an object of the
// browser's own, which in Firefox its cycle collector goes through: 70,000
// rows held 1,066,794 objects for it to look at, 777,239 without them).
export function showRows(run, { table }) {
  const rows = new Map();     // entry → its row (a tr)
  const entryOf = new Map();  // row → its entry
  const urls = new Map();     // entry → the object URL its link was given

  function rowGroup() {
    const last = table.tBodies[table.tBodies.length - 1];
    if (last && last.rows.length < groupSize) return last;
    return table.appendChild(document.createElement('tbody'));
  }

  function rowOf(entry) {
    let row = rows.get(entry);
    if (row) return row;
    row = document.createElement('tr');
    row.setAttribute('data-name', entry.path);
    cell(row, 'name').appendChild(isolated(entry.path));
    cell(row, 'size before', 'Before').textContent = entry.size === null ? '' : formatSize(entry.size);
    cell(row, 'size after', 'After');
    cell(row, 'result', 'Result');
    rows.set(entry, row);
    entryOf.set(row, entry);
    rowGroup().appendChild(row);
    return row;
  }
  const beforeCell = (row) => row.firstChild.nextSibling;
  const afterCell = (row) => row.lastChild.previousSibling;
  const statusCell = (row) => row.lastChild;

  // A result's link. Its object URL is made when the link is first pointed
  // at, focused or clicked, not when the file is done: in Chromium each one
  // is a call to the browser's own process, about a quarter of a
  // millisecond, which over a thousand small files held up the page's
  // thread more than their copies did. A click's own listener runs before
  // the browser follows the link, so even a link clicked at once is ready.
  // Until then it leads to about:blank, which no browser looks up in its
  // history. Firefox looks up a link to this page ('#') once the page is
  // idle, and styles again at once every link made while it was busy:
  // 321 ms in one go over 20,000 rows, up to 850 ms over 70,000.
  function linkTo(entry) {
    const link = document.createElement('a');
    link.href = 'about:blank';
    link.download = downloadName(entry.outName);
    link.append('Download ', isolated(link.download));
    return link;
  }

  // The entry whose result's link an event reached, that link pointed at
  // its file; null for any other event.
  function readyLink(event) {
    const link = event.target instanceof Element ? event.target.closest('a[download]') : null;
    const entry = link && entryOf.get(link.closest('tr'));
    if (!entry || entry.state !== 'expanded') return null;
    let url = urls.get(entry);
    if (!url) {
      url = URL.createObjectURL(new Blob([entry.output], { type: 'audio/midi' }));
      urls.set(entry, url);
    }
    link.href = url;
    return entry;
  }
  for (const type of ['pointerover', 'focusin']) table.addEventListener(type, readyLink);
  table.addEventListener('click', (event) => {
    const entry = readyLink(event);
    if (entry) run.markSaved([entry]);
  });

  function copying(entry) {
    const progress = document.createElement('progress');
    progress.max = 1;
    progress.value = entry.fraction;
    progress.setAttribute('aria-label', 'Copying ' + shownName(entry.path));
    const words = document.createElement('span');
    words.append('Copying ', progress);
    return [words];
  }

  function expanded(entry, row) {
    afterCell(row).textContent = formatSize(entry.outputSize);
    const note = document.createElement('div');
    note.className = 'note';
    note.textContent = expandedNote(entry);
    return [linkTo(entry), note];
  }

  const contents = {
    waiting: () => ['Waiting'],
    copying,
    expanded,
    refused: refusal,
    // A file too large for the page was never read: its reason gives the
    // largest the page copies.
    unreadable: (entry) => [verdict(entry.tooLarge ? 'Too large for this page:' : 'Could not be read:'),
      ` ${entry.reason}`],
    cancelled: (entry) => [verdict('Not copied:'), ` ${entry.reason}`],
  };

  run.events.addEventListener('entry', ({ detail: { entry, what } }) => {
    const row = rowOf(entry);
    const status = statusCell(row);
    if (what === 'progress') {
      const progress = status.querySelector('progress');
      if (progress) progress.value = entry.fraction;
      return;
    }
    if (entry.code !== null) row.setAttribute('data-code', String(entry.code));
    // The size before, once the copier has told it (see run.js).
    const before = beforeCell(row);
    if (!before.textContent && entry.size !== null) before.textContent = formatSize(entry.size);
    row.setAttribute('data-state', entry.state);
    if (entry.tooLarge) row.setAttribute('data-too-large', '');
    status.replaceChildren(...contents[entry.state](entry, row));
    if (entry.state === 'refused' || entry.state === 'unreadable') status.className = 'result refused';
  });

  // Every row goes, with the memory its link holds.
  run.events.addEventListener('cleared', () => {
    for (const url of urls.values()) URL.revokeObjectURL(url);
    urls.clear();
    rows.clear();
    entryOf.clear();
    for (const group of table.querySelectorAll('tbody')) group.remove();
  });
}
