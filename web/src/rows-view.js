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
  if (label) td.dataset.label = label;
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
export function showRows(run, { table }) {
  const rows = new Map();  // entry → { element, before, after, status, progress, url }

  function rowGroup() {
    const last = table.tBodies[table.tBodies.length - 1];
    if (last && last.rows.length < groupSize) return last;
    return table.appendChild(document.createElement('tbody'));
  }

  function rowOf(entry) {
    let row = rows.get(entry);
    if (row) return row;
    const element = document.createElement('tr');
    element.dataset.name = entry.path;
    row = {
      element, name: cell(element, 'name'), before: cell(element, 'size before', 'Before'),
      after: cell(element, 'size after', 'After'), status: cell(element, 'result', 'Result'),
      progress: null, url: null,
    };
    row.name.appendChild(isolated(entry.path));
    // The size before, once known: a File is not asked it as its row is
    // made (see run.js).
    if (entry.size !== null) row.before.textContent = formatSize(entry.size);
    rows.set(entry, row);
    rowGroup().appendChild(element);
    return row;
  }

  // A result's link. Its object URL is made when the link is first pointed
  // at, focused or clicked, not when the file is done: in Chromium each one
  // is a call to the browser's own process, about a quarter of a
  // millisecond, which over a thousand small files held up the page's
  // thread more than their copies did. A click's own listener runs before
  // the browser follows the link, so even a link clicked at once is ready.
  function linkTo(entry, row) {
    const link = document.createElement('a');
    link.href = '#';
    link.download = downloadName(entry.outName);
    link.append('Download ', isolated(link.download));
    const ready = () => {
      row.url ??= URL.createObjectURL(new Blob([entry.output], { type: 'audio/midi' }));
      link.href = row.url;
    };
    for (const type of ['pointerover', 'focus', 'click']) link.addEventListener(type, ready);
    link.addEventListener('click', () => run.markSaved([entry]));
    return link;
  }

  function copying(entry, row) {
    row.progress = document.createElement('progress');
    row.progress.max = 1;
    row.progress.value = entry.fraction;
    row.progress.setAttribute('aria-label', 'Copying ' + shownName(entry.path));
    const words = document.createElement('span');
    words.append('Copying ', row.progress);
    return [words];
  }

  function expanded(entry, row) {
    row.after.textContent = formatSize(entry.outputSize);
    const note = document.createElement('div');
    note.className = 'note';
    note.textContent = expandedNote(entry);
    return [linkTo(entry, row), note];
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
    if (what === 'progress') {
      if (row.progress) row.progress.value = entry.fraction;
      return;
    }
    if (entry.code !== null) row.element.dataset.code = String(entry.code);
    if (!row.before.textContent && entry.file && entry.state !== 'waiting' && entry.state !== 'copying') {
      row.before.textContent = formatSize(run.sizeOf(entry));
    }
    row.element.dataset.state = entry.state;
    if (entry.tooLarge) row.element.dataset.tooLarge = '';
    row.status.replaceChildren(...contents[entry.state](entry, row));
    if (entry.state === 'refused' || entry.state === 'unreadable') row.status.className = 'result refused';
  });

  // Every row goes, with the memory its link holds.
  run.events.addEventListener('cleared', () => {
    for (const row of rows.values()) {
      if (row.url) URL.revokeObjectURL(row.url);
    }
    rows.clear();
    for (const group of table.querySelectorAll('tbody')) group.remove();
  });
}
