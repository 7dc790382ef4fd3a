// The rows of the results table: a row for every entry of the store, made
// once its group of rows nears the view (at once, for one that needs
// attention), and drawn again at each of its entry's changes. It
// owns the rows (a map from entry to row), their links and the object
// URLs the links make, and frees them when the store is cleared.
import { downloadName, shownName } from './names.js';
import { refusal, unreadable, verdict } from './row-verdicts.js';
import { isolatedName } from './shown-names.js';
import { keepUnmadeRows } from './unmade.js';
import { needsAttention } from './verdicts.js';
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

// `table`: the results table.
//
// With tens of thousands of rows, what each row holds is what the
// browser's collectors go through again and again while the rows are
// made: so a row is its elements alone, with no listener or closure of its
// own (the links are served by one set of listeners on the table), and
// nothing the browser makes for a script's asking either: its cells are
// found again by their siblings, not through `cells`, and its data-
// attributes are set, not through `dataset` (each is an object of the
// browser's own, which in Firefox its cycle collector goes through: over
// tens of thousands of rows, a good part of what it looks at).
//
// And a group's rows are made only once the group comes near the view,
// but for those that need attention (index.html's rule; what "show only
// the files that need attention" leaves), which are made at once (until
// then, unmade.js). Every element made is one more for Firefox's cycle
// collector to look at, and rows made by the tens of thousands while a
// folder is copied would give it long pauses (bench/results/
// web-20261226T131600Z.json has the gaps left with rows made near the
// view). The table says how many rows it has (aria-rowcount), and each
// row its place (aria-rowindex), so that a screen reader tells of those
// not yet made.

// The results' links, served by one set of listeners on `table`
// (`entryOf(row)`: a row's entry; `saved(entry)`: told of a click). A
// link's object URL is made when it is first pointed at, focused or
// clicked: in Chromium each is a call to the browser's own process, which
// over a thousand small files would hold up the page's thread more than
// their copies do; a click's own listener runs before the browser follows
// the link. Until then it leads to about:blank, which no browser looks up
// in its history (Firefox styles again every link to this page, '#', made
// while it was busy, in one long task over tens of thousands of rows).
function resultLinks(table, entryOf, saved) {
  const urls = new Map();     // entry → the object URL its link was given
  function linkTo(entry) {
    const link = document.createElement('a');
    link.href = 'about:blank';
    link.download = downloadName(entry.outName);
    link.append('Download ', isolatedName(link.download));
    return link;
  }

  // The entry whose result's link an event reached, that link pointed at
  // its file; null for any other event.
  function readyLink(event) {
    const link = event.target instanceof Element ? event.target.closest('a[download]') : null;
    const entry = link && entryOf(link.closest('tr'));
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
    if (entry) saved(entry);
  });
  return {
    linkTo,
    // Every link's object URL goes, with the memory it holds.
    clear() {
      for (const url of urls.values()) URL.revokeObjectURL(url);
      urls.clear();
    },
  };
}

// What a row's status cell holds for each state of its entry; `linkTo`
// makes a result's link.
function statusContents(linkTo) {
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
    row.lastChild.previousSibling.textContent = formatSize(entry.outputSize);
    const note = document.createElement('div');
    note.className = 'note';
    note.textContent = expandedNote(entry);
    return [linkTo(entry), note];
  }

  return {
    waiting: () => ['Waiting'],
    copying,
    expanded,
    refused: refusal,
    unreadable,
    cancelled: (entry) => [verdict('Not copied:'), ` ${entry.reason}`],
  };
}

// `attentionOnly`: the checkbox "show only the files that need attention".
// The rows it leaves are made already, so while it is checked no group is.
// `findHint`: what the table says of find (unmade.js). Returns { firstRow }.
export function showRows(store, { table, attentionOnly, findHint }) {
  const rows = new Map();     // entry → its row (a tr)
  const entryOf = new Map();  // row → its entry
  const groupOf = new Map();  // entry → its group
  const groups = [];  // each { body (a tbody), first (its first's place), entries, made }
  // How many entries were given a group.
  function placed() {
    const last = groups[groups.length - 1];
    return last ? last.first + last.entries.length : 0;
  }

  // The entry's row, put among those of its group in order.
  function rowIn(group, entry, at = group.entries.indexOf(entry)) {
    const row = document.createElement('tr');
    row.setAttribute('data-name', entry.path);
    row.setAttribute('aria-rowindex', String(group.first + at + 2));
    cell(row, 'name').appendChild(isolatedName(entry.path));
    cell(row, 'size before', 'Before');
    cell(row, 'size after', 'After');
    cell(row, 'result', 'Result');
    rows.set(entry, row);
    entryOf.set(row, entry);
    let next = null;
    for (let later = at + 1; later < group.entries.length && !next; later++) {
      next = rows.get(group.entries[later]) ?? null;
    }
    group.body.insertBefore(row, next);
    return row;
  }

  const links = resultLinks(table, (row) => entryOf.get(row), (entry) => store.markSaved([entry]));
  const contents = statusContents(links.linkTo);
  const beforeCell = (row) => row.firstChild.nextSibling;
  const statusCell = (row) => row.lastChild;

  function make(group) {
    group.made = true;
    nearView.unobserve(group.body);
    // From the last, so that each row's next is found at once.
    for (let at = group.entries.length - 1; at >= 0; at--) {
      const entry = group.entries[at];
      if (!rows.has(entry)) draw(entry, rowIn(group, entry, at));
    }
    group.body.removeAttribute('data-unmade');
  }

  // A group is made once it is within a view's height of the view.
  const groupAt = new Map();  // tbody → its group
  const nearView = new IntersectionObserver((seen) => {
    if (attentionOnly.checked) return;
    for (const { target, isIntersecting } of seen) {
      const group = groupAt.get(target);
      if (isIntersecting && group && !group.made) make(group);
    }
  }, { rootMargin: '100% 0px' });
  // Every file shown again: the groups now near the view are made.
  attentionOnly.addEventListener('change', () => {
    if (attentionOnly.checked) return;
    for (const group of groups) {
      if (group.made) continue;
      nearView.unobserve(group.body);
      nearView.observe(group.body);
    }
  });

  // An entry's group: the last, or a new one every `groupSize` entries.
  function place(entry) {
    let group = groups[groups.length - 1];
    if (!group || group.entries.length >= groupSize) {
      // The first group, at the table's head, is made at once: its rows
      // are drawn as the files are taken in, not a frame after.
      group = { body: document.createElement('tbody'), first: placed(), entries: [], made: !groups.length };
      groups.push(group);
      table.appendChild(group.body);
      if (!group.made) {
        group.body.setAttribute('data-unmade', '');
        groupAt.set(group.body, group);
        nearView.observe(group.body);
      }
    }
    groupOf.set(entry, group);
    group.entries.push(entry);
    table.setAttribute('aria-rowcount', String(placed() + 1));
    // How tall the group is while its rows are not drawn (unmade.js).
    group.body.style.setProperty('--rows', String(group.entries.length));
    return group;
  }

  // A row drawn as its entry is now.
  function draw(entry, row) {
    const status = statusCell(row);
    if (entry.code !== null) row.setAttribute('data-code', String(entry.code));
    // The size before, once the copier has told it (see entries.js).
    const before = beforeCell(row);
    if (!before.textContent && entry.size !== null) before.textContent = formatSize(entry.size);
    row.setAttribute('data-state', entry.state);
    if (entry.tooLarge) row.setAttribute('data-too-large', '');
    status.replaceChildren(...contents[entry.state](entry, row));
    if (entry.state === 'refused' || entry.state === 'unreadable') status.className = 'result refused';
  }

  store.events.addEventListener('entry', ({ detail: { entry, what } }) => {
    const group = groupOf.get(entry) ?? place(entry);
    let row = rows.get(entry);
    if (!row && (group.made || needsAttention(entry))) row = rowIn(group, entry);
    // A row not yet made is drawn as its entry is once it is.
    if (!row) return;
    if (what === 'progress') {
      const progress = statusCell(row).querySelector('progress');
      if (progress) progress.value = entry.fraction;
      return;
    }
    draw(entry, row);
  });

  // Every row goes, with the memory its link holds.
  store.events.addEventListener('cleared', () => {
    links.clear();
    rows.clear();
    entryOf.clear();
    groupOf.clear();
    groupAt.clear();
    nearView.disconnect();
    for (const group of groups) group.body.remove();
    groups.length = 0;
    table.removeAttribute('aria-rowcount');
  });
  keepUnmadeRows(store, { table, findHint });

  return {
    // The first row of the files a count of the summary counts: those too
    // large, or those of `state` that are not (every such row is made at
    // once: they need attention).
    firstRow: (state) => table.querySelector(state === 'tooLarge' ? 'tbody tr[data-too-large]'
      : `tbody tr[data-state="${state}"]:not([data-too-large])`),
  };
}
