// The page: takes chosen or dropped files and folders, has the pool of
// workers copy them with the tool, and shows a row per file with its
// download link, or the tool's own code and lines with a plain sentence.
// Nothing here reads or writes MIDI: the tool does. This is the wiring
// alone: the store (store.js) holds what was given and what became of it,
// the views draw it and take the user's actions, and the pool's events
// become the entries' transitions.
import { collect } from './collect-view.js';
import { takeIntake } from './intake-view.js';
import { engineOf } from './engine.js';
import { createPool, fileCosts } from './pool.js';
import { showRows } from './rows-view.js';
import { wrapCopier } from './seam.js';
import { showSummary } from './summary-view.js';
import { createStore } from './store.js';
import { handleReader } from './walker.js';
import { workerMaker } from './workers.js';

const $ = (id) => document.getElementById(id);
const MiB = 1024 * 1024;

// The tool's WebAssembly memory holds the file and its copy: past this
// size there is no room for both.
const largestFile = 700 * MiB;
// What the copies running at once may hold, about three times their
// files' size each (the file, its copy in the tool's memory, the result).
const memoryBudget = 1536 * MiB;

const embedded = (id) => workerMaker(() => $(id).textContent);
const pool = createPool({ makeWorker: embedded('worker-source'), memoryBudget, largestFile,
  ...fileCosts(engineOf(navigator.userAgent)) });
const store = createStore({ copier: wrapCopier(pool), largestFile });

pool.events.addEventListener('started', ({ detail: { job } }) => store.copying(job.entry));
pool.events.addEventListener('progress', ({ detail: { job, fraction } }) => store.progress(job.entry, fraction));
pool.events.addEventListener('done', ({ detail }) => store.result(detail.job.entry, detail));
pool.events.addEventListener('tooLarge', ({ detail: { job, size } }) => store.tooLarge(job.entry, size));
pool.events.addEventListener('unread', ({ detail: { job, error } }) => store.unread(job.entry, error));
pool.events.addEventListener('failed', ({ detail: { job, reason } }) => store.failed(job.entry, reason));
pool.events.addEventListener('idle', () => store.idle());

// Where the browser can pick a folder (Chromium), for writing into one.
// (Not for reading: see intake-view.js.)
const picker = 'showDirectoryPicker' in window;

const rows = showRows(store, { table: $('results'), attentionOnly: $('attention-only'),
  findHint: $('find-hint') });
showSummary(store, {
  summary: $('summary'), announce: $('announce'), runBar: $('run'), overall: $('overall'),
  overallWords: $('overall-words'), cancel: $('cancel'), clear: $('clear'),
  attentionOnly: $('attention-only'), filePicker: $('files'),
}, { firstRow: rows.firstRow });
collect(store, {
  downloadAll: $('download-all'), saveFolder: $('save-folder'), report: $('report'),
  status: $('zip-status'),
}, {
  makeZipWorker: embedded('zip-source'),
  pickFolder: picker ? () => window.showDirectoryPicker({ mode: 'readwrite' }) : null,
});
takeIntake(store, {
  filePicker: $('files'), folderPicker: $('folder'), words: $('intake'), announce: $('announce'),
}, {
  readHandle: handleReader(embedded('walk-source')),
});

store.refresh();
