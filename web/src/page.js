// The page: takes chosen or dropped files and folders, has the pool of
// workers copy them with the tool, and shows a row per file with its
// download link, or the tool's own code and lines with a plain sentence.
// Nothing here reads or writes MIDI: the tool does.
import { resultCodes } from './codes.js';
import { fromDrop, fromFiles, fromFolderPicker } from './intake.js';
import { downloadName, outputName, zipName } from './names.js';
import { createPool } from './pool.js';
import { reportCsv } from './report.js';
import { existingNames, writeInto } from './save.js';
import { handleReader } from './walker.js';
import { count, expandedNote, formatSize, number, summaryLine } from './words.js';

const $ = (id) => document.getElementById(id);
const resultsTable = $('results');
const downloadAll = $('download-all');
const clearButton = $('clear');
const saveFolder = $('save-folder');
const reportButton = $('report');
const zipStatus = $('zip-status');
const summary = $('summary');
const announce = $('announce');
const intakeWords = $('intake');
const filePicker = $('files');
const folderPicker = $('folder');
const runBar = $('run');
const overall = $('overall');
const overallWords = $('overall-words');
const cancelButton = $('cancel');
const attentionOnly = $('attention-only');

const MiB = 1024 * 1024;
// The tool's WebAssembly memory holds the file and its copy: past this
// size there is no room for both.
const largestFile = 700 * MiB;
// What the copies running at once may hold, about three times their
// files' size each (the file, its copy in the tool's memory, the result).
const memoryBudget = 1536 * MiB;
// A screen reader is told how the run goes at most this often, and of its
// end once.
const announceEvery = 5000;

const entries = [];     // every file given, in order: see addEntry
const takenNames = new Set();  // output names given: see outputName
const pool = createPool({ workerSource: () => $('worker-source').textContent, memoryBudget });
const readHandle = handleReader(() => $('walk-source').textContent);
const intakeQueue = []; // files given, not yet made rows; from intakeHead on
let intakeHead = 0;
let untold = 0;         // files cancelled whose rows do not say so yet
let runSize = 0;        // files given since the page was last idle
let lastAnnounced = 0;
let zipWorker = null;
let zipWanted = false;  // "Download all" was pressed during a run
let saving = false;
let saveWanted = null;  // the folder chosen for "Save all" during a run
let folderGiven = null; // the one folder all the files came from, if any

function cell(element, className, label) {
  const td = document.createElement('td');
  td.className = className;
  if (label) td.dataset.label = label;
  element.appendChild(td);
  return td;
}

// A name shown as it is, isolated from the text around it, so that a
// right-to-left mark inside cannot make it read as another name.
function isolated(text) {
  const bdi = document.createElement('bdi');
  bdi.textContent = text;
  return bdi;
}

function setState(entry, state, ...words) {
  entry.state = state;
  entry.element.dataset.state = state;
  entry.status.replaceChildren(...words);
}

function verdict(text) {
  const strong = document.createElement('strong');
  strong.className = 'verdict';
  strong.textContent = text;
  return strong;
}

// The group the next row goes in: a new one every `groupSize` rows.
const groupSize = 200;
function rowGroup() {
  const last = resultsTable.tBodies[resultsTable.tBodies.length - 1];
  if (last && last.rows.length < groupSize) return last;
  return resultsTable.appendChild(document.createElement('tbody'));
}

// One file given to the page: its row, and what becomes of it.
function addEntry(file, path) {
  const element = document.createElement('tr');
  element.dataset.name = path;
  const entry = {
    file, path, element, state: '', outName: outputName(path, takenNames),
    nameCell: cell(element, 'name'),
    before: cell(element, 'size before', 'Before'),
    after: cell(element, 'size after', 'After'),
    status: cell(element, 'result', 'Result'),
    progress: null, output: null, outputSize: 0, gained: 0, leftOut: 0, url: null, code: null,
    reason: '', saved: false,
  };
  entry.nameCell.appendChild(isolated(path));
  entry.before.textContent = file ? formatSize(file.size) : '';
  entries.push(entry);
  rowGroup().appendChild(element);
  return entry;
}

// A file the page could not copy, with the reason.
function fail(entry, reason) {
  entry.reason = reason;
  setState(entry, 'unreadable', verdict('Could not be read:'), ` ${reason}`);
  entry.status.className = 'result refused';
  finished();
}

function finished() {
  const now = Date.now();
  if (busy() && now - lastAnnounced >= announceEvery) {
    lastAnnounced = now;
    announce.textContent = overallWords.textContent;
  }
  updateSummary();
}

// Files given and not yet done: not yet made rows, waiting, copying, or
// cancelled but not yet told so.
function left() {
  return intakeQueue.length - intakeHead + pool.pending() + untold;
}
const busy = () => left() > 0;

// The summary is made again once a frame at most, however many files
// finish in it.
let summaryPending = false;
function updateSummary() {
  if (!busy()) {
    writeSummary();
    return;
  }
  if (summaryPending) return;
  summaryPending = true;
  requestAnimationFrame(() => {
    summaryPending = false;
    writeSummary();
  });
}

function tallies() {
  const tally = (state) => entries.filter((e) => e.state === state).length;
  const done = entries.filter((e) => e.state === 'expanded');
  const sum = (key) => done.reduce((total, e) => total + e[key], 0);
  return {
    expanded: done.length,
    same: done.filter((e) => e.gained === 0 && e.leftOut === 0).length,
    refused: tally('refused'),
    unreadable: tally('unreadable'),
    cancelled: tally('cancelled'),
    added: sum('gained'),
    leftOut: sum('leftOut'),
    left: left(),
  };
}

// The summary's counts of refused and unreadable files take the reader to
// those files.
function summaryWords(figures) {
  const text = summaryLine(figures);
  const parts = [];
  let rest = text;
  for (const [key, words] of [['refused', 'refused'], ['unreadable', 'could not be read']]) {
    if (!figures[key]) continue;
    const said = `${number(figures[key])} ${words}`;
    const at = rest.indexOf(said);
    if (at < 0) continue;
    parts.push(rest.slice(0, at));
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'link';
    button.textContent = said;
    button.addEventListener('click', () => showAttention(key === 'refused' ? 'refused' : 'unreadable'));
    parts.push(button);
    rest = rest.slice(at + said.length);
  }
  parts.push(rest);
  return parts;
}

function showAttention(state) {
  attentionOnly.checked = true;
  document.body.classList.add('attention-only');
  const first = entries.find((e) => e.state === state);
  if (first) {
    first.element.tabIndex = -1;
    first.element.focus();
  }
}

function writeSummary() {
  const figures = tallies();
  const done = runSize - figures.left;
  if (entries.length) summary.replaceChildren(...summaryWords(figures));
  else summary.replaceChildren();
  runBar.hidden = figures.left === 0;
  if (runSize) {
    overall.value = done / runSize;
    overallWords.textContent = `${number(done)} of ${count(runSize, 'file')}`;
  }
  if (figures.left === 0 && runSize) {
    // The run is over: told once.
    runSize = 0;
    announce.textContent = summary.textContent;
    if (zipWanted) makeZip();
    if (saveWanted) saveInto(saveWanted);
  }
  const expanded = figures.expanded > 0;
  setDisabled(downloadAll, !expanded || zipWorker !== null || zipWanted);
  setDisabled(saveFolder, !expanded || saving || saveWanted !== null);
  setDisabled(reportButton, entries.length === 0);
  setDisabled(clearButton, entries.length === 0 || figures.left > 0);
}

// A button that is disabled while it has the focus hands the focus on to
// where its action tells of itself, not to the page's top.
function setDisabled(button, disabled) {
  if (disabled && document.activeElement === button) {
    if (button === clearButton) filePicker.focus();
    else zipStatus.focus();
  }
  button.disabled = disabled;
}

pool.events.addEventListener('started', ({ detail: { job: entry } }) => showCopying(entry));
pool.events.addEventListener('progress', ({ detail: { job: entry, fraction } }) => {
  if (entry.progress) entry.progress.value = fraction;
});
pool.events.addEventListener('done', ({ detail }) => showResult(detail.job, detail));
pool.events.addEventListener('unread', ({ detail: { job, error } }) => fail(job, readFailure(error)));
pool.events.addEventListener('failed', ({ detail: { job, reason } }) => {
  fail(job, reason === 'died' ? 'the browser stopped the copy, most likely for want of memory.'
    : /memory|allocation|RangeError/i.test(reason)
      ? 'it is too large for the memory this browser gives a page.' : reason);
});
pool.events.addEventListener('idle', () => updateSummary());

function showResult(entry, message) {
  entry.code = message.code;
  entry.element.dataset.code = String(message.code);
  if (message.code === 0) {
    entry.output = message.output;
    entry.outputSize = message.output.size ?? message.output.byteLength;
    // What the copy did: the status bytes it gave, and the bytes after the
    // last track that it left out.
    entry.gained = entry.outputSize - message.read;
    entry.leftOut = entry.file.size - message.read;
    showExpanded(entry);
    return;
  }
  const meaning = resultCodes[String(message.code)];
  const plain = document.createElement('span');
  plain.className = 'plain';
  entry.reason = meaning ? `${meaning.plain} ${meaning.advice}`.trim() : '';
  plain.textContent = ` ${entry.reason}`;
  // The tool's own lines, as the command line prints them, for those who
  // want them.
  const details = document.createElement('details');
  const label = document.createElement('summary');
  label.className = 'code';
  label.textContent = `Refused with code ${message.code}: the tool's own lines`;
  const pre = document.createElement('pre');
  pre.textContent = message.lines.join('\n');
  details.append(label, pre);
  setState(entry, 'refused', verdict('Refused.'), plain, details);
  entry.status.className = 'result refused';
  finished();
}

function showExpanded(entry) {
  entry.after.textContent = formatSize(entry.outputSize);
  const note = document.createElement('div');
  note.className = 'note';
  note.textContent = expandedNote(entry);
  setState(entry, 'expanded', linkTo(entry), note);
  finished();
}

// A result's link. Its object URL is made when the link is first pointed
// at, focused or clicked, not when the file is done: in Chromium each one
// is a call to the browser's own process, about a quarter of a
// millisecond, which over a thousand small files held up the page's
// thread more than their copies did. A click's own listener runs before
// the browser follows the link, so even a link clicked at once is ready.
function linkTo(entry) {
  const link = document.createElement('a');
  link.href = '#';
  link.download = downloadName(entry.outName);
  link.append('Download ', isolated(link.download));
  const ready = () => {
    if (!entry.url) {
      entry.url = URL.createObjectURL(new Blob([entry.output], { type: 'audio/midi' }));
    }
    link.href = entry.url;
  };
  for (const type of ['pointerover', 'focus', 'click']) link.addEventListener(type, ready);
  link.addEventListener('click', () => { entry.saved = true; });
  return link;
}

function showCopying(entry) {
  entry.progress = document.createElement('progress');
  entry.progress.max = 1;
  entry.progress.value = 0;
  entry.progress.setAttribute('aria-label', 'Copying ' + entry.path);
  const words = document.createElement('span');
  words.append('Copying ', entry.progress);
  setState(entry, 'copying', words);
}

// Why a file could not be read, from the error's name and message.
function readFailure(error) {
  if (error.name === 'NotFoundError') return 'it is a folder, or it was moved or deleted.';
  if (error.name === 'NotReadableError') return 'the browser could not read it (a folder, or a read error).';
  if (error.name === 'EncodingError' || error.name === 'SecurityError') {
    return 'the browser would not read this part of what was dropped: choose it with the buttons above instead.';
  }
  if (error.name === 'RangeError' || /allocation/i.test(error.message)) {
    return 'it is too large for the memory this browser gives a page.';
  }
  return error.message || error.name;
}

// What was given, said in words: how many MIDI files were found, and how
// many other files were skipped.
function tellIntake(intake, folder) {
  const found = intake.items.length;
  let words;
  if (found === 0 && folder !== null) {
    words = `No MIDI file in “${folder}”` + (intake.skipped
      ? `: ${count(intake.skipped, 'other file')} skipped.` : ': it is empty.');
  } else {
    words = `${count(found, 'MIDI file')} found` + (intake.skipped
      ? `, ${count(intake.skipped, 'other file')} skipped.` : '.');
  }
  intakeWords.textContent = words;
  announce.textContent = words;
}

// Files in the order given. Their rows are made a slice at a time, so
// that tens of thousands of files never hold up the page, and the first
// are copied while the rest are still being taken in.
function take(intake, folder = null) {
  givenFrom(folder);
  tellIntake(intake, folder);
  for (const { path, error } of intake.failed) fail(addEntry(null, path), readFailure(error));
  takeItems(intake.items);
}

// A ZIP is named after the folder its files came from, when there was
// one; files from elsewhere end that.
function givenFrom(folder) {
  if (!busy()) lastAnnounced = Date.now();
  folderGiven = !entries.length && folder !== null ? folder
    : folder !== null && folder === folderGiven ? folder : null;
}

function takeItems(items) {
  for (const item of items) intakeQueue.push(item);
  runSize += items.length;
  if (items.length) {
    runBar.hidden = false;
    takeSome();
  }
}

// A folder read a file at a time (through its handle, or dropped): the
// count found is shown as it grows, and its files are taken once it has
// all been read. (Copying while a large dropped folder was still being
// read made Chromium's page crash, at 20,000 files.) `walk(found)` reads
// it.
async function readFolder(folder, walk) {
  const reading = folder === null ? 'Reading what was dropped' : `Reading “${folder}”`;
  intakeWords.textContent = `${reading}…`;
  let shown = performance.now();
  let found = 0;
  const intake = await walk(() => {
    found += 1;
    if (performance.now() - shown > 100) {
      intakeWords.textContent = `${reading}: ${count(found, 'MIDI file')} found…`;
      shown = performance.now();
    }
  });
  take(intake, folder);
}

let taking = false;
function takeSome() {
  if (taking) return;
  taking = true;
  const step = () => {
    const until = performance.now() + 12;
    while (intakeHead < intakeQueue.length && performance.now() < until) {
      const { file, path } = intakeQueue[intakeHead];
      intakeQueue[intakeHead++] = null;
      const entry = addEntry(file, path);
      if (file.size > largestFile) {
        fail(entry, `it is ${formatSize(file.size)}, and this page copies files of up to ${formatSize(largestFile)}. The command-line tool copies files of any size.`);
      } else {
        setState(entry, 'waiting', 'Waiting');
        pool.add(entry);
      }
    }
    pool.schedule();
    if (intakeHead < intakeQueue.length) {
      setTimeout(step, 0);
    } else {
      intakeQueue.length = 0;
      intakeHead = 0;
      taking = false;
    }
    updateSummary();
  };
  step();
}

filePicker.addEventListener('change', () => {
  take(fromFiles(filePicker.files));
  filePicker.value = '';
});

// Chromium makes the whole list of a folder chosen through a file input
// on the page's thread before the page is told (about 20 s for 66,000
// files); its folder picker gives a handle, read a file at a time.
if ('showDirectoryPicker' in window) {
  folderPicker.addEventListener('click', async (event) => {
    event.preventDefault();
    let handle;
    try {
      handle = await window.showDirectoryPicker({ id: 'smfexpand-in', mode: 'read' });
    } catch (error) {
      return;  // the user chose none
    }
    await readFolder(handle.name, (found) => readHandle(handle, found));
  });
}
folderPicker.addEventListener('change', () => {
  const files = [...folderPicker.files];
  const root = (files[0]?.webkitRelativePath || '').split('/')[0] || 'the folder';
  take(fromFolderPicker(files), root);
  folderPicker.value = '';
});

// The whole window takes a drop, and the browser never opens or saves
// what is dropped. The highlight follows the pointer's entering and
// leaving the window, not each element under it.
let dragDepth = 0;
window.addEventListener('dragenter', (event) => {
  event.preventDefault();
  dragDepth += 1;
  document.body.classList.add('over');
});
window.addEventListener('dragleave', () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) document.body.classList.remove('over');
});
window.addEventListener('dragover', (event) => {
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
});
window.addEventListener('drop', async (event) => {
  event.preventDefault();
  dragDepth = 0;
  document.body.classList.remove('over');
  const read = fromDrop(event.dataTransfer, readHandle);
  await readFolder(read.folder, read);
});

// What "Download all" and the folder write take: each expanded file by its
// output name, in the order the files were given.
function expandedEntries() {
  return entries.filter((entry) => entry.state === 'expanded');
}

// The run's report: a line for every file given.
function report() {
  return reportCsv(entries.map((entry) => ({
    file: entry.path,
    result: { expanded: 'expanded', refused: 'refused', unreadable: 'could not be read',
      cancelled: 'cancelled' }[entry.state] || 'still to do',
    code: entry.code,
    reason: entry.reason,
    before: entry.file ? entry.file.size : null,
    after: entry.state === 'expanded' ? entry.outputSize : null,
    added: entry.state === 'expanded' ? entry.gained : null,
    leftOut: entry.state === 'expanded' ? entry.leftOut : null,
  })));
}

const reportName = 'smfexpand-report.csv';

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has its own copy once it has started.
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

reportButton.addEventListener('click', () => {
  download(new Blob([report()], { type: 'text/csv' }), reportName);
});

// "Download all": a ZIP made off the page's thread, of every expanded
// file in the order given, and the report. Pressed during a run, it waits
// for the run, and says so.
downloadAll.addEventListener('click', () => {
  if (busy()) {
    zipWanted = true;
    zipStatus.textContent = `The ZIP will be made when the ${count(left(), 'file')} still to do ${left() === 1 ? 'is' : 'are'} done.`;
    updateSummary();
    return;
  }
  makeZip();
});

const tooLarge = 'The ZIP is too large for the memory this browser gives a page: download the files one by one, or save them to a folder.';

function makeZip() {
  zipWanted = false;
  const done = expandedEntries();
  const files = done.map((entry) => ({ name: entry.outName, data: entry.output }));
  files.push({ name: reportName, data: new TextEncoder().encode(report()).buffer });
  const url = URL.createObjectURL(new Blob([$('zip-source').textContent], { type: 'text/javascript' }));
  const worker = new Worker(url);
  zipWorker = worker;
  URL.revokeObjectURL(url);
  zipStatus.textContent = `Making the ZIP of ${count(done.length, 'file')}…`;
  updateSummary();
  const finish = (text) => {
    worker.terminate();
    if (zipWorker !== worker) return;  // cleared meanwhile
    zipWorker = null;
    zipStatus.textContent = text;
    updateSummary();
  };
  worker.onmessage = (event) => {
    const message = event.data;
    if (zipWorker !== worker) return;
    if (message.kind === 'progress') {
      zipStatus.textContent = `Making the ZIP: ${number(Math.min(message.done, done.length))} of ${count(done.length, 'file')}…`;
    } else if (message.kind === 'failed') {
      finish(/memory|allocation|RangeError/i.test(message.message) ? tooLarge
        : `The ZIP could not be made: ${message.message}`);
    } else {
      download(message.zip, folderGiven ? zipName(folderGiven) : 'smfexpand-expanded.zip');
      for (const entry of done) entry.saved = true;
      finish(`The ZIP of ${count(done.length, 'file')} is ready (${formatSize(message.zip.size)}).`);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    finish(tooLarge);
  };
  worker.postMessage({ files });
}

// "Save all into a folder", where the browser can write into one: asks
// before replacing files of the same names, and says which file could not
// be written and how many were.
async function saveInto(directory) {
  saveWanted = null;
  saving = true;
  updateSummary();
  const done = expandedEntries();
  const files = done.map((entry) => ({ name: entry.outName, data: entry.output }));
  try {
    const there = await existingNames(directory, files);
    if (there.length && !window.confirm(`${count(there.length, 'file')} of the same ${there.length === 1 ? 'name is' : 'names are'} already in “${directory.name}”, ${there[0]} among them. Replace ${there.length === 1 ? 'it' : 'them'}?`)) {
      zipStatus.textContent = 'Nothing was saved: the files there were kept.';
      return;
    }
    zipStatus.textContent = `Saving ${count(files.length, 'file')}…`;
    const { saved, failed } = await writeInto(directory, files, (n) => {
      done[n - 1].saved = true;
    });
    zipStatus.textContent = failed
      ? `Saved ${number(saved)} of ${count(files.length, 'file')}; “${failed.name}” could not be saved: ${failed.error.message || failed.error.name}`
      : `Saved ${count(saved, 'file')} into “${directory.name}”.`;
  } finally {
    saving = false;
    updateSummary();
  }
}

if ('showDirectoryPicker' in window) {
  saveFolder.hidden = false;
  saveFolder.addEventListener('click', async () => {
    // One save at a time, from the moment the folder is asked for.
    saving = true;
    updateSummary();
    let directory;
    try {
      directory = await window.showDirectoryPicker({ mode: 'readwrite' });
    } catch (error) {
      saving = false;  // the user chose none
      updateSummary();
      return;
    }
    saving = false;
    if (busy()) {
      saveWanted = directory;
      zipStatus.textContent = `The files will be saved when the ${count(left(), 'file')} still to do ${left() === 1 ? 'is' : 'are'} done.`;
      updateSummary();
      return;
    }
    await saveInto(directory);
  });
}

// "Cancel": the files not yet copied are left, and what is done is kept.
cancelButton.addEventListener('click', () => {
  const stopped = [];
  for (let i = intakeHead; i < intakeQueue.length; i++) stopped.push(intakeQueue[i]);
  intakeQueue.length = 0;
  intakeHead = 0;
  stopped.push(...pool.cancel());
  filePicker.focus();
  // Their rows are told a slice at a time, as they were made.
  let next = 0;
  untold += stopped.length;
  const step = () => {
    const until = performance.now() + 12;
    for (; next < stopped.length && performance.now() < until; next++, untold--) {
      const item = stopped[next];
      cancelled(item.element ? item : addEntry(item.file, item.path));
    }
    if (next < stopped.length) setTimeout(step, 0);
    updateSummary();
  };
  step();
});

function cancelled(entry) {
  entry.reason = 'the run was cancelled before this file was copied.';
  setState(entry, 'cancelled', verdict('Not copied:'), ` ${entry.reason}`);
}

// "Clear": every result goes, with the memory it holds, and a ZIP being
// made goes too.
clearButton.addEventListener('click', () => {
  for (const entry of entries) {
    if (entry.url) URL.revokeObjectURL(entry.url);
  }
  if (zipWorker) zipWorker.terminate();
  zipWorker = null;
  zipWanted = false;
  entries.length = 0;
  takenNames.clear();
  folderGiven = null;
  pool.release();
  for (const group of resultsTable.querySelectorAll('tbody')) group.remove();
  zipStatus.textContent = '';
  intakeWords.textContent = '';
  announce.textContent = 'Cleared.';
  updateSummary();
});

attentionOnly.addEventListener('change', () => {
  document.body.classList.toggle('attention-only', attentionOnly.checked);
});

// Leaving or reloading the page while results are not saved, or files are
// still being copied, asks first.
window.addEventListener('beforeunload', (event) => {
  if (busy() || entries.some((entry) => entry.state === 'expanded' && !entry.saved)) {
    event.preventDefault();
    event.returnValue = '';
  }
});

updateSummary();
