// A folder's handle read in a worker: the page gets every file, in order,
// as the page's own walk would give them; where the handle cannot go to a
// worker, or the worker fails before it finds anything, the page walks the
// folder itself.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fromFolderHandle } from '../../src/intake.js';
import { handleReader } from '../../src/walker.js';
import { workerMaker } from '../../src/workers.js';

const file = (name) => new File([new Uint8Array([1])], name);
// `slow`: each file takes a millisecond, one after another however many
// are asked at once (as a browser's process answers them), so that the
// worker sends them in several batches.
let answered = Promise.resolve();
function asHandle([name, children], slow = false) {
  if (children === undefined) {
    return { kind: 'file', name, getFile: async () => {
      if (slow) {
        answered = answered.then(() => new Promise((done) => setTimeout(done, 1)));
        await answered;
      }
      return file(name);
    } };
  }
  return { kind: 'directory', name, async* values() {
    if (children === null) throw new DOMException('Not allowed', 'NotAllowedError');
    for (const child of children) yield asHandle(child, slow);
  } };
}
const many = Array.from({ length: 300 }, (_, i) => [`s${String(i).padStart(3, '0')}.mid`]);
const tree = ['tree', [['b', many], ['a.mid'], ['notes.txt'], ['locked', null]]];
const seen = (intake) => ({ items: intake.items.map((item) => item.path), skipped: intake.skipped,
  failed: intake.failed.map((f) => [f.path, f.error.name]), folders: intake.folders });

// The walk worker's script, run here: what it posts goes to the Worker
// whose message started it.
globalThis.self = {};
await import('../../src/walk-worker.js');
const walkWorker = self.onmessage;

// A Worker as the page makes them; `script` says what this one does.
let script = 'walk';
const made = [];
globalThis.Worker = class {
  constructor(url) {
    made.push(this);
    this.url = url;
    this.terminated = false;
  }
  postMessage(message) {
    if (script === 'uncloneable') throw new DOMException('could not be cloned', 'DataCloneError');
    const deliver = (data) => { if (!this.terminated) this.onmessage({ data }); };
    if (script === 'fails at once') {
      setTimeout(() => this.onerror({ message: 'no', preventDefault() {} }));
      return;
    }
    self.postMessage = (data) => {
      deliver(data);
      if (script === 'fails later' && data.kind === 'found') {
        this.onerror({ message: 'Out of memory', preventDefault() {} });
      }
    };
    walkWorker({ data: message });
  }
  terminate() {
    this.terminated = true;
  }
};

const readHandle = handleReader(workerMaker(() => '// the walk worker'));
const onThePage = seen(await fromFolderHandle(asHandle(tree)));

test('the worker gives what the page\'s own walk gives, each file counted as it comes', async () => {
  script = 'walk';
  made.length = 0;
  const counted = [];
  const intake = await readHandle(asHandle(tree), (item) => counted.push(item.path));
  assert.deepEqual(seen(intake), onThePage);
  assert.equal(intake.items.length, 301);
  assert.deepEqual(counted, onThePage.items);
  assert.ok(intake.items.every((item) => item.file instanceof File));
  assert.equal(made.length, 1);
  assert.ok(made[0].terminated, 'the worker is ended');
});

for (const kind of ['uncloneable', 'fails at once']) {
  test(`the page walks the folder itself when the worker ${kind === 'uncloneable' ? 'cannot take the handle' : 'fails at once'}`, async () => {
    script = kind;
    made.length = 0;
    const counted = [];
    const intake = await readHandle(asHandle(tree), (item) => counted.push(item.path));
    assert.deepEqual(seen(intake), onThePage);
    assert.deepEqual(counted, onThePage.items);
    assert.ok(made[0].terminated);
  });
}

test('a worker that fails after finding files ends the folder with a row saying why', async () => {
  script = 'fails later';
  const intake = await readHandle(asHandle(tree, true), () => {});
  assert.ok(intake.items.length > 0 && intake.items.length < 301, `${intake.items.length} items`);
  assert.deepEqual(intake.failed.at(-1).path, 'tree');
  assert.match(intake.failed.at(-1).error.message, /Out of memory/);
});

test('a folder read in a worker stops, the worker ended, once its signal is aborted', async () => {
  script = 'walk';
  made.length = 0;
  const stop = new AbortController();
  const reading = readHandle(asHandle(tree, true), () => {}, stop.signal);
  await new Promise((done) => setTimeout(done, 30));
  stop.abort();
  const intake = await reading;
  assert.ok(made[0].terminated, 'the worker is ended');
  assert.ok(intake.items.length < 301, `${intake.items.length} items`);
});

test('a folder read again in a worker leaves out the paths taken before', async () => {
  script = 'walk';
  const skip = new Set(onThePage.items.slice(0, 250));
  const counted = [];
  const intake = await readHandle(asHandle(tree), (item) => counted.push(item.path), undefined, skip);
  assert.deepEqual(seen(intake), { ...onThePage, items: onThePage.items.slice(250) });
  assert.deepEqual(counted, onThePage.items.slice(250));
});
