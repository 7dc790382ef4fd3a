// The page: takes chosen or dropped files and folders, has a pool of
// workers copy them with the tool, and shows a row per file with its
// download link, or the tool's own code and lines with a plain sentence.
// Nothing here reads or writes MIDI: the tool does.
import { resultCodes } from './codes.js';
import { downloadName, midiName, outputName } from './names.js';
import { count, expandedNote, formatSize, number, summaryLine } from './words.js';

const resultsBody = document.getElementById('results');
const downloadAll = document.getElementById('download-all');
const clearButton = document.getElementById('clear');
const saveFolder = document.getElementById('save-folder');
const zipStatus = document.getElementById('zip-status');
const summary = document.getElementById('summary');
const announce = document.getElementById('announce');
const filePicker = document.getElementById('files');
const folderPicker = document.getElementById('folder');

const KiB = 1024;
const MiB = 1024 * KiB;
// The tool's WebAssembly memory holds the file and its copy: past this
// size there is no room for both.
const largestFile = 700 * MiB;
// What the copies running at once may hold, about three times their
// files' size each (the file, its copy in the tool's memory, the result).
const memoryBudget = 1536 * MiB;

const entries = [];     // every file given, in order: see addEntry
const waiting = [];     // entries not yet started, in order
const takenNames = new Set();  // output names given: see outputName
const workers = [];     // { worker, entries, posted } for each worker of the pool
let running = 0;        // bytes of the files being copied
// Set once a worker could not read a file that the page could (WebKit, for
// a page opened from disk): the page then reads every file itself.
let pageReads = false;
let zipWorker = null;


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

function setState(entry, state, words) {
  entry.state = state;
  entry.element.dataset.state = state;
  entry.status.replaceChildren(words);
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
  };
  entry.nameCell.appendChild(isolated(path));
  entry.before.textContent = formatSize(file.size);
  entries.push(entry);
  resultsBody.appendChild(element);
  if (file.size > largestFile) {
    fail(entry, 'unreadable', `it is ${formatSize(file.size)}, and this page copies files of up to ${formatSize(largestFile)}. The command-line tool copies files of any size.`);
    return;
  }
  setState(entry, 'waiting', 'Waiting');
  waiting.push(entry);
}

// A file the page could not copy, with the reason.
function fail(entry, state, reason) {
  setState(entry, state, `Could not be read: ${reason}`);
  entry.status.className = 'result refused';
  finished(entry);
}

function finished(entry) {
  if (waiting.length || busy()) {
    announce.textContent = `${entry.path}: ${entry.status.textContent}`;
  }
  updateSummary();
}

// The summary is made again once a frame at most, however many files
// finish in it.
let summaryPending = false;
function updateSummary() {
  if (!waiting.length && !busy()) {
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

function writeSummary() {
  const tally = (state) => entries.filter((e) => e.state === state).length;
  const done = entries.filter((e) => e.state === 'expanded');
  const sum = (key) => done.reduce((total, e) => total + e[key], 0);
  const left = tally('waiting') + tally('copying');
  summary.textContent = entries.length ? summaryLine({
    expanded: done.length,
    same: done.filter((e) => e.gained === 0 && e.leftOut === 0).length,
    refused: tally('refused'),
    unreadable: tally('unreadable'),
    added: sum('gained'),
    leftOut: sum('leftOut'),
    left,
  }) : '';
  if (!left && entries.length) announce.textContent = summary.textContent;
  downloadAll.disabled = done.length === 0 || zipWorker !== null;
  saveFolder.disabled = done.length === 0;
  clearButton.disabled = entries.length === 0 || left > 0;
}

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
  const plain = document.createElement('p');
  plain.className = 'plain';
  plain.textContent = meaning ? `${meaning.plain} ${meaning.advice}`.trim() : '';
  const code = document.createElement('span');
  code.className = 'code';
  code.textContent = `Refused with code ${message.code}:`;
  const pre = document.createElement('pre');
  pre.textContent = message.lines.join('\n');
  setState(entry, 'refused', plain);
  entry.status.className = 'result refused';
  entry.status.append(code, pre);
  finished(entry);
}

function showExpanded(entry) {
  entry.after.textContent = formatSize(entry.outputSize);
  const note = document.createElement('div');
  note.className = 'note';
  note.textContent = expandedNote(entry);
  setState(entry, 'expanded', linkTo(entry));
  entry.status.appendChild(note);
  finished(entry);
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
  return link;
}

function poolSize() {
  return Math.max(1, Math.min(navigator.hardwareConcurrency || 2, 8));
}

// Small files a worker is given at once, and copies in turn: it then never
// waits on the page's thread between them. A larger file goes to a worker
// with nothing else to do.
const queueDepth = 16;
const smallFile = MiB;

function busy() {
  return workers.some((slot) => slot.entries.length > 0);
}

function startWorker() {
  const source = document.getElementById('worker-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const slot = { worker: new Worker(url), entries: [], posted: Promise.resolve() };
  URL.revokeObjectURL(url);
  slot.worker.onmessage = (event) => onWorkerMessage(slot, event.data);
  // A worker that dies (for want of memory, say) takes its files with it;
  // another takes their place.
  slot.worker.onerror = (event) => {
    event.preventDefault();
    slot.worker.terminate();
    workers.splice(workers.indexOf(slot), 1);
    for (const entry of slot.entries.splice(0)) {
      running -= entry.file.size;
      fail(entry, 'unreadable', 'the browser stopped the copy, most likely for want of memory.');
    }
    schedule();
  };
  workers.push(slot);
  return slot;
}

// The worker answers for its files in the order it was given them.
function onWorkerMessage(slot, message) {
  const entry = slot.entries[0];
  if (!entry) return;
  if (message.kind === 'started') {
    showCopying(entry);
    return;
  }
  if (message.kind === 'progress') {
    entry.progress.value = message.done / message.total;
    return;
  }
  slot.entries.shift();
  running -= entry.file.size;
  if (message.kind === 'unread' && message.error.name === 'NotReadableError' && !message.byPage) {
    // Read again, by the page this time.
    entry.readByPage = true;
    waiting.unshift(entry);
  } else if (message.kind === 'unread') {
    fail(entry, 'unreadable', readFailure(message.error));
  } else if (message.kind === 'failed') {
    fail(entry, 'unreadable', /memory|allocation|RangeError/i.test(message.message)
      ? 'it is too large for the memory this browser gives a page.'
      : message.message);
  } else {
    showResult(entry, message);
  }
  schedule();
}

// The worker for a file: an idle one, a new one while the pool has room,
// or, for a small file, the least busy one that can take more.
function workerFor(entry) {
  const idle = workers.find((slot) => slot.entries.length === 0);
  if (idle) return idle;
  if (workers.length < poolSize()) return startWorker();
  if (entry.file.size > smallFile) return null;
  const open = workers.filter((slot) => slot.entries.length < queueDepth &&
    slot.entries.every((e) => e.file.size <= smallFile));
  open.sort((a, b) => a.entries.length - b.entries.length);
  return open[0] || null;
}

// Gives the waiting files to workers, in order, while their memory fits;
// one file always runs, however large.
function schedule() {
  while (waiting.length) {
    const entry = waiting[0];
    if (busy() && 3 * (running + entry.file.size) > memoryBudget) break;
    const slot = workerFor(entry);
    if (!slot) break;
    waiting.shift();
    slot.entries.push(entry);
    running += entry.file.size;
    send(slot, entry);
  }
  // With nothing left to copy, the workers go, and the memory they hold.
  if (!waiting.length && !busy()) stopWorkers();
  updateSummary();
}

// The worker reads the file itself: reads of many files then wait on
// neither the page's thread nor each other. Where only the page can read
// it, the page does, and hands the bytes over, not copied. A worker is
// given its files in the order of its entries, read or not.
function send(slot, entry) {
  const small = entry.file.size <= smallFile;
  slot.posted = slot.posted.then(async () => {
    if (!pageReads && !entry.readByPage) {
      slot.worker.postMessage({ file: entry.file, small });
      return;
    }
    let bytes;
    try {
      bytes = await entry.file.arrayBuffer();
    } catch (error) {
      slot.worker.postMessage({ unread: { name: error.name, message: String(error.message) } });
      return;
    }
    if (entry.readByPage) pageReads = true;
    slot.worker.postMessage({ bytes, small }, [bytes]);
  });
}

function stopWorkers() {
  for (const slot of workers) slot.worker.terminate();
  workers.length = 0;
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
  if (error.name === 'RangeError' || /allocation/i.test(error.message)) {
    return 'it is too large for the memory this browser gives a page.';
  }
  return error.message || error.name;
}

// Files in the order given: a chosen or dropped folder gives every MIDI
// file inside, by its path; a file given by itself is taken whatever its
// name.
function take(items) {
  for (const { file, path } of items) addEntry(file, path);
  schedule();
}

filePicker.addEventListener('change', () => {
  take([...filePicker.files].map((file) => ({ file, path: file.name })));
  filePicker.value = '';
});
folderPicker.addEventListener('change', () => {
  take([...folderPicker.files]
    .filter((file) => midiName.test(file.name))
    .map((file) => ({ file, path: file.webkitRelativePath || file.name }))
    .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0)));
  folderPicker.value = '';
});

function readEntries(reader) {
  return new Promise((done, failed) => reader.readEntries(done, failed));
}

// Every MIDI file below a dropped folder, by its path, in name order.
async function filesBelow(entry, prefix) {
  if (entry.isFile) {
    if (!midiName.test(entry.name)) return [];
    const file = await new Promise((done, failed) => entry.file(done, failed));
    return [{ file, path: prefix + entry.name }];
  }
  const reader = entry.createReader();
  const children = [];
  for (let batch = await readEntries(reader); batch.length; batch = await readEntries(reader)) {
    children.push(...batch);
  }
  children.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const found = [];
  for (const child of children) found.push(...await filesBelow(child, prefix + entry.name + '/'));
  return found;
}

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
  const transfer = event.dataTransfer;
  const dropped = [...transfer.items || []]
    .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  // Folders are read through their entries; files alone, as they are.
  if (dropped.some((entry) => entry && entry.isDirectory)) {
    const items = [];
    for (const entry of dropped.filter((e) => e)) {
      items.push(...(entry.isFile
        ? [{ file: await new Promise((done, failed) => entry.file(done, failed)), path: entry.name }]
        : await filesBelow(entry, '')));
    }
    take(items);
  } else {
    take([...transfer.files].map((file) => ({ file, path: file.name })));
  }
});

// What "Download all" and the folder write take: each expanded file by its
// output name, in the order the files were given.
function expandedFiles() {
  return entries.filter((entry) => entry.state === 'expanded')
    .map((entry) => ({ name: entry.outName, data: entry.output }));
}

// "Download all": a ZIP made off the page's thread, its entries stored as
// they are, in the order the files were given.
downloadAll.addEventListener('click', () => {
  const files = expandedFiles();
  const source = document.getElementById('zip-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  zipWorker = new Worker(url);
  URL.revokeObjectURL(url);
  downloadAll.disabled = true;
  zipStatus.textContent = `Making the ZIP of ${count(files.length, 'file')}…`;
  const finish = (text) => {
    zipWorker.terminate();
    zipWorker = null;
    zipStatus.textContent = text;
    updateSummary();
  };
  zipWorker.onmessage = (event) => {
    const message = event.data;
    if (message.kind === 'progress') {
      zipStatus.textContent = `Making the ZIP: ${number(message.done)} of ${count(message.total, 'file')}…`;
    } else if (message.kind === 'failed') {
      finish(/memory|allocation|RangeError/i.test(message.message)
        ? 'The ZIP is too large for the memory this browser gives a page: download the files one by one, or save them to a folder.'
        : `The ZIP could not be made: ${message.message}`);
    } else {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(message.zip);
      link.download = 'smfexpand-expanded.zip';
      document.body.appendChild(link);
      link.click();
      link.remove();
      // The download has its own copy once it has started.
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      finish(`The ZIP of ${count(files.length, 'file')} is ready (${formatSize(message.zip.size)}).`);
    }
  };
  zipWorker.onerror = (event) => {
    event.preventDefault();
    finish('The ZIP is too large for the memory this browser gives a page: download the files one by one, or save them to a folder.');
  };
  zipWorker.postMessage({ files });
});

// Writing into a folder the user chooses, keeping the tree, where the
// browser has the File System Access API.
async function writeInto(directory, files) {
  for (const { name, data } of files) {
    const parts = name.split('/');
    let folder = directory;
    for (const part of parts.slice(0, -1)) {
      folder = await folder.getDirectoryHandle(part, { create: true });
    }
    const handle = await folder.getFileHandle(parts[parts.length - 1], { create: true });
    const writable = await handle.createWritable();
    await writable.write(data);
    await writable.close();
  }
}

if ('showDirectoryPicker' in window) {
  saveFolder.hidden = false;
  saveFolder.addEventListener('click', async () => {
    let directory;
    try {
      directory = await window.showDirectoryPicker({ mode: 'readwrite' });
    } catch (error) {
      return;  // the user chose none
    }
    const files = expandedFiles();
    zipStatus.textContent = `Saving ${count(files.length, 'file')}…`;
    try {
      await writeInto(directory, files);
      zipStatus.textContent = `Saved ${count(files.length, 'file')} into the folder.`;
    } catch (error) {
      zipStatus.textContent = `The files could not all be saved: ${error.message}`;
    }
  });
}

// "Clear": every result goes, with the memory it holds.
clearButton.addEventListener('click', () => {
  for (const entry of entries) {
    if (entry.url) URL.revokeObjectURL(entry.url);
  }
  entries.length = 0;
  takenNames.clear();
  resultsBody.replaceChildren();
  zipStatus.textContent = '';
  announce.textContent = 'Cleared.';
  updateSummary();
});

window.smfexpandPage = { writeInto, filesBelow };
updateSummary();
