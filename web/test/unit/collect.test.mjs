// "Download all" of many files, with a run whose copies the test answers,
// a scripted ZIP worker and a scripted clock: the page hands the ZIP's
// worker its files a slice at a time, never all in one message, and the
// ZIP it gets back is downloaded under the folder's name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { collect } from '../../src/collect-view.js';
import { createStore } from '../../src/store.js';
import { slicedLoop } from '../../src/slices.js';

// The little of the DOM that the view touches.
function element() {
  const target = new EventTarget();
  return Object.assign(target, { disabled: false, hidden: true, textContent: '', focus() {},
    click() { target.dispatchEvent(new Event('click')); } });
}
function fakeDocument() {
  const clicked = [];
  globalThis.window = new EventTarget();
  globalThis.document = {
    activeElement: null,
    body: { appendChild() {} },
    createElement: () => ({ click() { clicked.push(this.download); }, remove() {} }),
  };
  return clicked;
}

test('"Download all" hands the ZIP\'s worker its files a slice at a time, the report with the last', () => {
  const clicked = fakeDocument();
  const jobs = [];
  const copier = { add: (job) => jobs.push(job), schedule() {}, pending: () => jobs.length,
    cancel: () => jobs.splice(0), endIdleWorkers() {} };
  const run = createStore({ copier, largestFile: 1 << 30, frame: (callback) => callback(),
    sliced: (options) => slicedLoop({ ...options, sliceMs: 1e9 }) });
  const count = 3000;
  run.give({ items: Array.from({ length: count }, (_, i) => ({ file: { name: `t${i}.mid`, size: 10 },
    path: `f/t${i}.mid` })), failed: [], skipped: 0, folders: [] }, 'f');
  for (const { entry } of jobs.splice(0)) run.result(entry, { code: 0, lines: [], output: new ArrayBuffer(16), read: 10 });
  assert.equal(run.figures().expanded, count);
  // Each file handed over takes a millisecond of a 12 ms slice.
  let clock = 0;
  const later = [];
  const posted = [];
  let worker = null;
  const elements = { downloadAll: element(), saveFolder: element(), report: element(), status: element() };
  collect(run, elements, {
    makeZipWorker: () => {
      worker = { postMessage: (message) => posted.push({ message, waiting: later.length }), terminate() {} };
      return worker;
    },
    pickFolder: null,
    timing: { now: () => clock++, later: (next) => later.push(next) },
  });
  globalThis.URL.createObjectURL = () => 'blob:zip';
  elements.downloadAll.click();
  assert.equal(posted.length, 1, 'the first slice is handed over at once, and no more');
  while (later.length) later.shift()();
  assert.ok(posted.length > 10, `${posted.length} messages`);
  assert.ok(posted.every(({ message }) => message.files.length <= 13), 'a message holds one slice');
  assert.deepEqual(posted.map(({ message }) => message.end), [...Array(posted.length - 1).fill(false), true]);
  const files = posted.flatMap(({ message }) => message.files);
  assert.equal(files.length, count + 1);
  assert.deepEqual([files[0].name, files[count - 1].name, files[count].name],
    ['f/t0-expanded.mid', `f/t${count - 1}-expanded.mid`, 'smfexpand-report.csv']);
  const report = new TextDecoder().decode(files[count].data);
  assert.equal(report.split('\r\n').length, count + 2);
  assert.match(report.split('\r\n')[count], new RegExp(`^f/t${count - 1}\\.mid,expanded,0,,10,16,6,0,f/t${count - 1}-expanded\\.mid,$`));
  // The worker's ZIP is downloaded, under the folder's name.
  worker.onmessage({ data: { kind: 'done', zip: { size: 1 } } });
  assert.deepEqual(clicked, ['f-expanded.zip']);
  assert.match(elements.status.textContent, /^The ZIP of 3,000 files is ready/);
});
