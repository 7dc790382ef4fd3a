// The pool of copying workers, with scripted workers: the order of the
// queue, the memory budget, the shutdown of idle workers, a worker that
// dies, Cancel, and a file only the page can read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createPool } from '../../src/pool.js';

const MiB = 1024 * 1024;
const tick = () => new Promise((done) => setTimeout(done, 0));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A worker as the test scripts it: it keeps what it is sent, and answers
// when the test says.
class ScriptedWorker {
  constructor() {
    this.sent = [];
    this.terminated = false;
  }
  postMessage(message) {
    this.sent.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  answer(data) {
    if (!this.terminated) this.onmessage({ data });
  }
  die() {
    this.onerror({ message: 'out of memory', preventDefault() {} });
  }
}

// A file of `size` bytes (told, not held), which the page can read.
const file = (name, size = 100, read = async () => new ArrayBuffer(size)) =>
  ({ name, size, arrayBuffer: read });

function makePool(options = {}) {
  const made = [];
  const told = [];
  const pool = createPool({ makeWorker: () => {
    const worker = new ScriptedWorker();
    made.push(worker);
    return worker;
  }, memoryBudget: 1536 * MiB, size: 2, idleMs: 30, ...options });
  for (const type of ['started', 'progress', 'done', 'unread', 'failed', 'idle', 'tooLarge']) {
    pool.events.addEventListener(type, ({ detail }) => told.push([type, detail.job?.name ?? null,
      detail.fraction ?? detail.reason ?? detail.code ?? detail.error?.name ?? detail.size ?? null]));
  }
  const add = (...jobs) => {
    for (const job of jobs) pool.add(job);
    pool.schedule();
  };
  return { pool, made, told, add };
}
// A job whose size the page knows, and one whose size it does not ask.
const job = (name, size = 100, read) => ({ name, size, file: file(name, size, read) });
const unsized = (name, size = 100) => ({ name, file: file(name, size) });
const done = (worker, code = 0) => worker.answer({ kind: 'done', code, lines: [], output: new ArrayBuffer(1), read: 1 });
const names = (worker) => worker.sent.map((message) => message.file?.name ?? 'bytes');
// The bytes the page read and handed over in a message, in all its parts.
const heldBytes = (message) => message.bytes?.reduce((sum, part) => sum + part.byteLength, 0);

test('files go to workers in order: a worker each, then small ones queued on the least busy', async () => {
  const { pool, made, told, add } = makePool();
  add(...['a', 'b', 'c', 'd', 'e'].map((name) => job(name)));
  await tick();
  assert.equal(made.length, 2, 'no more workers than the pool has room for');
  assert.deepEqual(made.map(names), [['a', 'c', 'e'], ['b', 'd']]);
  assert.equal(pool.pending(), 5);
  assert.ok(made[0].sent.every((message) => message.small === true));
  // A worker answers for its files in the order it was given them.
  done(made[1]);
  done(made[0]);
  done(made[0], -5);
  assert.deepEqual(told, [['done', 'b', 0], ['done', 'a', 0], ['done', 'c', -5]]);
  assert.equal(pool.pending(), 2);
});

test('a large file goes only to a worker with nothing else to do, and tells how it goes', async () => {
  const { made, told, add } = makePool({ size: 1 });
  add(job('small'), job('large', 2 * MiB), job('after'));
  await tick();
  assert.deepEqual(made.map(names), [['small']]);
  done(made[0]);
  await tick();
  assert.deepEqual(made.map(names), [['small', 'large']]);
  assert.equal(made[0].sent[1].small, false);
  made[0].answer({ kind: 'started' });
  made[0].answer({ kind: 'progress', done: 1, total: 4 });
  done(made[0]);
  await tick();
  assert.deepEqual(made.map(names), [['small', 'large', 'after']]);
  assert.deepEqual(told.slice(1), [['started', 'large', null], ['progress', 'large', 0.25],
    ['done', 'large', 0]]);
});

test('the files copied at once stay within the memory budget, and one always runs', async () => {
  // Three times the files being copied may not pass the budget.
  const { made, add } = makePool({ memoryBudget: 3 * 5 * MiB, size: 4 });
  add(job('a', 2 * MiB), job('b', 2 * MiB), job('c', 2 * MiB), job('huge', 900 * MiB));
  await tick();
  assert.deepEqual(made.map(names), [['a'], ['b']], 'a third 2 MiB file is past the budget');
  done(made[0]);
  await tick();
  assert.deepEqual(made.map(names), [['a', 'c'], ['b']]);
  done(made[0]);
  done(made[1]);
  await tick();
  // Past the budget alone, it runs once nothing else does.
  assert.deepEqual(made.map(names), [['a', 'c', 'huge'], ['b']]);
});

test('idle workers go a moment after the last file, and a file given meanwhile finds them', async () => {
  const { pool, made, told, add } = makePool();
  add(job('a'));
  await tick();
  done(made[0]);
  assert.deepEqual(told.at(-1), ['idle', null, null]);
  assert.equal(made[0].terminated, false, 'ended at once');
  add(job('b'));
  await tick();
  assert.equal(made.length, 1, 'a new worker for a file given while one was idle');
  assert.deepEqual(names(made[0]), ['a', 'b']);
  done(made[0]);
  await sleep(60);
  assert.equal(made[0].terminated, true, 'an idle worker is kept');
  assert.equal(pool.workers(), 0);
  add(job('c'));
  await tick();
  assert.equal(made.length, 2);
  assert.deepEqual(names(made[1]), ['c']);
});

test('a worker that dies fails its files, is let go, and the next files are copied', async () => {
  const { pool, made, told, add } = makePool({ size: 1 });
  add(job('a'), job('b'));
  await tick();
  made[0].die();
  assert.equal(made[0].terminated, true);
  assert.deepEqual(told.filter(([type]) => type === 'failed'), [['failed', 'a', 'died'], ['failed', 'b', 'died']]);
  assert.equal(pool.pending(), 0);
  add(job('c'));
  await tick();
  assert.equal(made.length, 2, 'the file went to the dead worker');
  assert.deepEqual(names(made[1]), ['c']);
  done(made[1]);
  assert.deepEqual(told.at(-2), ['done', 'c', 0]);
});

test('Cancel gives back every file not done, and stops every worker', async () => {
  const { pool, made, told, add } = makePool({ size: 1, memoryBudget: 3 * 2 * MiB });
  add(job('a'), job('b'), job('large', 2 * MiB), job('d'));
  await tick();
  done(made[0]);
  const left = pool.cancel();
  assert.deepEqual(left.map((j) => j.name).sort(), ['b', 'd', 'large']);
  assert.equal(made[0].terminated, true);
  assert.equal(pool.pending(), 0);
  assert.equal(pool.workers(), 0);
  // What a stopped worker would still say is not heard.
  done(made[0]);
  assert.deepEqual(told.filter(([type]) => type === 'done').map(([, name]) => name), ['a']);
  // The pool takes files again.
  add(job('e'));
  await tick();
  assert.deepEqual(names(made[1]), ['e']);
});

test('a file a worker cannot read is read by the page, and so is every file after it', async () => {
  const { made, told, add } = makePool({ size: 1 });
  add(job('a'), job('b'));
  await tick();
  assert.deepEqual(names(made[0]), ['a', 'b']);
  made[0].answer({ kind: 'unread', error: { name: 'NotReadableError', message: 'no' } });
  await tick();
  // Read again by the page, its bytes handed over, after the file before.
  assert.equal(heldBytes(made[0].sent[2]), 100);
  // Its result comes back as its bytes, whatever its size; a file the
  // worker reads itself has its large result back as a Blob.
  assert.equal(made[0].sent[2].asBytes, true);
  assert.equal(made[0].sent[0].asBytes, undefined);
  done(made[0]);
  done(made[0]);
  add(job('c'));
  await tick();
  assert.equal(heldBytes(made[0].sent[3]), 100, 'the next file was not read by the page');
  assert.deepEqual(told.filter(([type]) => type !== 'idle').map(([type, name]) => `${type} ${name}`),
    ['done b', 'done a']);
});

test('a file neither a worker nor the page can read is told as unread, in its turn', async () => {
  const { made, told, add } = makePool({ size: 1 });
  const failing = async () => { throw new DOMException('The file could not be read', 'NotReadableError'); };
  add(job('a', 100, failing));
  await tick();
  made[0].answer({ kind: 'unread', error: { name: 'NotReadableError', message: 'no' } });
  await tick();
  assert.deepEqual(made[0].sent[1], { unread: { name: 'NotReadableError', message: 'The file could not be read' } });
  assert.deepEqual(told, []);
  made[0].answer({ kind: 'unread', error: made[0].sent[1].unread, byPage: true });
  assert.deepEqual(told.slice(0, 1), [['unread', 'a', 'NotReadableError']]);
});

test('a file of unknown size goes as a small one; one that is not waits again, first, as a large file', async () => {
  const { made, told, add } = makePool({ size: 1 });
  add(unsized('a'), unsized('big', 2 * MiB), unsized('c'));
  await tick();
  assert.deepEqual(made.map(names), [['a', 'big', 'c']], 'files of unknown size were not queued as small ones');
  assert.ok(made[0].sent.every((message) => message.small === true && message.upTo === MiB));
  done(made[0]);
  // The worker found it larger than a small file and left it unread.
  made[0].answer({ kind: 'sized', size: 2 * MiB });
  await tick();
  assert.deepEqual(names(made[0]), ['a', 'big', 'c'], 'a large file was sent while a small one was copied');
  made[0].answer({ kind: 'done', code: 0, lines: [], output: new ArrayBuffer(1), read: 1, size: 100 });
  await tick();
  assert.deepEqual(names(made[0]), ['a', 'big', 'c', 'big']);
  assert.deepEqual([made[0].sent[3].small, made[0].sent[3].upTo], [false, undefined]);
  done(made[0]);
  assert.deepEqual(told.filter(([type]) => type === 'done').map(([, name]) => name), ['a', 'c', 'big']);
});

test('a copy tells the file\'s size; a file past the largest is told too large, never read', async () => {
  const { made, told, add } = makePool({ size: 1, largestFile: 3 * MiB });
  add(job('known-huge', 4 * MiB), unsized('a'), unsized('huge', 5 * MiB));
  await tick();
  assert.deepEqual(told.slice(0, 1), [['tooLarge', 'known-huge', 4 * MiB]]);
  assert.deepEqual(names(made[0]), ['a', 'huge']);
  made[0].answer({ kind: 'done', code: 0, lines: [], output: new ArrayBuffer(1), read: 1, size: 84 });
  made[0].answer({ kind: 'sized', size: 5 * MiB });
  await tick();
  assert.deepEqual(names(made[0]), ['a', 'huge'], 'a file too large was sent again');
  assert.deepEqual(told.filter(([type]) => type !== 'idle'),
    [['tooLarge', 'known-huge', 4 * MiB], ['done', 'a', 0], ['tooLarge', 'huge', 5 * MiB]]);
});

test('a file the page reads has its size asked first, and is told too large unread', async () => {
  const { made, told, add } = makePool({ size: 1, largestFile: 3 * MiB });
  add(job('a'));
  await tick();
  made[0].answer({ kind: 'unread', error: { name: 'NotReadableError', message: 'no' } });
  await tick();
  // From now on the page reads every file: one of unknown size is asked
  // its size before it is read, found too large, and never read.
  add(unsized('huge', 5 * MiB), unsized('b'));
  await tick();
  assert.deepEqual(told.filter(([type]) => type === 'tooLarge'), [['tooLarge', 'huge', 5 * MiB]]);
  assert.deepEqual(made[0].sent.map(heldBytes), [undefined, 100, 100], 'the file too large was read by the page');
});

test('a file of unknown size counts in the memory budget as a small file', async () => {
  const { made, add } = makePool({ memoryBudget: 3 * 2.5 * MiB, size: 4 });
  add(unsized('a'), unsized('b'), unsized('c'));
  await tick();
  assert.deepEqual(made.map(names), [['a'], ['b']], 'a third file of up to 1 MiB is past the budget');
  done(made[0]);
  await tick();
  assert.deepEqual(made.map(names), [['a', 'c'], ['b']]);
});

test('the page reads the files a worker is given at once, and hands them over in their order', async () => {
  const { made, add } = makePool({ size: 1 });
  add(job('a'));
  await tick();
  made[0].answer({ kind: 'unread', error: { name: 'NotReadableError', message: 'no' } });
  await tick();
  // From now on the page reads every file.
  const reads = {};
  const held = (name) => job(name, 100, () => new Promise((done) => { reads[name] = () => done(new ArrayBuffer(name.length)); }));
  add(held('b'), held('cc'), held('ddd'));
  await tick();
  assert.deepEqual(Object.keys(reads), ['b', 'cc', 'ddd'], 'a read waited for the file before it');
  reads.ddd();
  reads.cc();
  await tick();
  assert.equal(made[0].sent.length, 2, 'a file was handed over before the one before it');
  reads.b();
  for (let i = 0; i < 3; i++) await tick();
  assert.deepEqual(made[0].sent.slice(2).map(heldBytes), [1, 2, 3]);
});
