// The pool of copying workers, with scripted workers: the order of the
// queue, the memory budget, the shutdown of idle workers, a worker that
// dies, Cancel, and a file only the page can read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engineOf } from '../../src/engine.js';
import { createPool, fileCosts } from '../../src/pool.js';
import { agents } from './user-agents.mjs';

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
  // A message handing over buffers is cloned as a real post clones it, which
  // refuses a transfer list that names a buffer twice.
  postMessage(message, transfer = []) {
    this.sent.push(transfer.length ? structuredClone(message, { transfer }) : message);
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

// A file of `size` bytes (told, not held), which the page can read whole
// or as a stream; `asked` counts the questions of its size.
const file = (name, size = 100, read = async () => new ArrayBuffer(size)) => {
  const made = { name, asked: 0, arrayBuffer: read,
    stream: () => new Blob([new Uint8Array(size)]).stream() };
  Object.defineProperty(made, 'size', { get() { made.asked += 1; return size; } });
  return made;
};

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

test('a worker that dies fails the file it was copying, and those queued behind it go to another', async () => {
  const { pool, made, told, add } = makePool({ size: 1 });
  add(job('a'), job('b'), unsized('c'));
  await tick();
  assert.deepEqual(made[0].sent.map((message) => message.file?.name ?? 'bytes'), ['a', 'b', 'bytes']);
  made[0].die();
  assert.equal(made[0].terminated, true);
  assert.deepEqual(told.filter(([type]) => type === 'failed'), [['failed', 'a', 'died']]);
  assert.equal(pool.pending(), 2);
  await tick();
  assert.equal(made.length, 2, 'the files went to the dead worker');
  assert.deepEqual(names(made[1]), ['b', 'bytes'], 'in their order, the unsized one read again');
  done(made[1]);
  done(made[1]);
  assert.deepEqual(told.filter(([type]) => type === 'done').map(([, name]) => name), ['b', 'c']);
  add(job('d'));
  await tick();
  assert.deepEqual(names(made[1]), ['b', 'bytes', 'd']);
  done(made[1]);
  assert.deepEqual(told.at(-2), ['done', 'd', 0]);
  assert.equal(pool.pending(), 0);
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

// The bytes of each message sent: a file given to the worker to read
// shows as its name.
const given = (worker) => worker.sent.map((message) => heldBytes(message) ?? message.file?.name);
const settle = () => sleep(20);

test('a file of unknown size is read by the page as a stream, its size never asked; a larger one waits again, first, as a large file', async () => {
  const { made, told, add } = makePool({ size: 1 });
  const files = [unsized('a', 100), unsized('big', 2 * MiB), unsized('c', 300)];
  add(...files);
  await settle();
  assert.deepEqual(given(made[0]), [100, 300], 'the small files were not handed over as their bytes, in order');
  assert.ok(made[0].sent.every((message) => message.small === true && !message.file));
  assert.deepEqual(files.map((job) => job.file.asked > 0), [false, true, false], 'a small file\'s size was asked');
  done(made[0]);
  await tick();
  assert.deepEqual(given(made[0]), [100, 300], 'a large file was sent while a small one was copied');
  made[0].answer({ kind: 'done', code: 0, lines: [], output: new ArrayBuffer(1), read: 1, size: 300 });
  await tick();
  assert.deepEqual(given(made[0]), [100, 300, 'big']);
  assert.equal(made[0].sent[2].small, false);
  done(made[0]);
  assert.deepEqual(told.filter(([type]) => type === 'done').map(([, name]) => name), ['a', 'c', 'big']);
});

test('a file past the largest is told too large, never handed over, whether its size was known or found', async () => {
  const { made, told, add } = makePool({ size: 1, largestFile: 3 * MiB });
  add(job('known-huge', 4 * MiB), unsized('a'), unsized('huge', 5 * MiB));
  await settle();
  assert.deepEqual(given(made[0]), [100]);
  made[0].answer({ kind: 'done', code: 0, lines: [], output: new ArrayBuffer(1), read: 1, size: 100 });
  await settle();
  assert.deepEqual(given(made[0]), [100], 'a file too large was sent');
  assert.deepEqual(told.filter(([type]) => type !== 'idle'),
    [['tooLarge', 'known-huge', 4 * MiB], ['tooLarge', 'huge', 5 * MiB], ['done', 'a', 0]]);
});

test('where the page reads every file, one of unknown size is still read as a stream, and one too large is never read whole', async () => {
  let readWhole = 0;
  const { made, told, add } = makePool({ size: 1, largestFile: 3 * MiB });
  add(job('a'));
  await tick();
  made[0].answer({ kind: 'unread', error: { name: 'NotReadableError', message: 'no' } });
  await tick();
  // From now on the page reads every file.
  const huge = unsized('huge', 5 * MiB);
  huge.file.arrayBuffer = async () => { readWhole += 1; return new ArrayBuffer(0); };
  add(huge, unsized('b'));
  await settle();
  assert.deepEqual(told.filter(([type]) => type === 'tooLarge'), [['tooLarge', 'huge', 5 * MiB]]);
  assert.deepEqual(made[0].sent.map(heldBytes), [undefined, 100, 100]);
  assert.equal(readWhole, 0, 'the file too large was read whole');
});

test('a read of unknown size that ends after Cancel hands nothing over and queues nothing', async () => {
  const { pool, made, add } = makePool({ size: 1 });
  const big = unsized('big', 2 * MiB);
  let release;
  big.file.stream = () => new ReadableStream({
    start: (controller) => { release = () => controller.enqueue(new Uint8Array(2 * MiB)); },
  });
  add(job('a'), big);
  await tick();
  assert.deepEqual(pool.cancel().map((j) => j.name), ['a', 'big']);
  release();
  await settle();
  assert.deepEqual(given(made[0]), ['a'], 'a file was handed to a stopped worker');
  assert.equal(pool.pending(), 0, 'a file found large after Cancel waits again');
  assert.equal(big.file.asked, 0, 'the file was asked its size after Cancel');
});

test('where sizes cost nothing, each file is asked its size and its worker reads it', async () => {
  const { made, told, add } = makePool({ size: 1, sizesFree: true, largestFile: 3 * MiB });
  const files = [unsized('a', 100), unsized('huge', 5 * MiB), unsized('c', 300)];
  let streamed = 0;
  for (const { file: f } of files) f.stream = () => { streamed += 1; return new Blob([]).stream(); };
  add(...files);
  await settle();
  assert.deepEqual(names(made[0]), ['a', 'c'], 'the worker was not given the Files to read');
  assert.ok(made[0].sent.every((message) => message.small === true && !message.bytes));
  assert.equal(streamed, 0, 'the page read a file');
  assert.deepEqual(told, [['tooLarge', 'huge', 5 * MiB]]);
});

test('where a stream reads on to the end anyway, a file found large is read on by the page if it fits in memory beside the files being copied', async () => {
  // [what, memory budget, what the worker is sent for the large file]
  // Beside a file of 2 MiB being copied, 3 MiB fits in 16 MiB (three
  // times the bytes held), not in 12.
  const cases = [
    ['it fits', 16 * MiB, 3 * MiB],
    ['it does not fit', 12 * MiB, 'big'],
  ];
  for (const [what, memoryBudget, sent] of cases) {
    const { made, told, add } = makePool({ size: 3, streamsReadOn: true, memoryBudget });
    const big = unsized('big', 3 * MiB);
    // Its stream gives parts of one buffer, which the post hands over once.
    big.file.stream = () => new ReadableStream({
      start(controller) {
        const bytes = new Uint8Array(3 * MiB);
        for (let at = 0; at < bytes.length; at += MiB) controller.enqueue(bytes.subarray(at, at + MiB));
        controller.close();
      },
    });
    add(job('copying', 2 * MiB), big);
    await settle();
    assert.deepEqual(given(made[1]), sent === 'big' ? [] : [sent], what);
    assert.equal(big.file.asked, 1, `${what}: its size was asked ${big.file.asked} times`);
    if (sent !== 'big') {
      assert.equal(made[1].sent[0].small, false, what);
      assert.equal(new Set(made[1].sent[0].bytes.map((part) => part.buffer)).size, 1, what);
    }
    // Its 3 MiB count from then on: a file of 2 MiB more fits in neither.
    add(job('next', 2 * MiB));
    await settle();
    assert.deepEqual(made.slice(2).flatMap(given), [], `${what}: a file was given beyond the budget`);
    done(made[0]);
    await settle();
    if (sent === 'big') assert.deepEqual(given(made[0]), ['copying', 'big'], `${what}: the large file did not wait as one`);
    done(sent === 'big' ? made[0] : made[1]);
    await settle();
    assert.ok(made.flatMap(given).includes('next'), what);
    assert.deepEqual(told.filter(([type]) => type === 'done').map(([, name]) => name), ['copying', 'big'], what);
  }
});

test('each engine is told from its user agent, and what its Files cost follows', () => {
  for (const [agent, engine] of agents) assert.equal(engineOf(agent), engine || 'blink', agent);
  assert.equal(engineOf(undefined), 'blink');
  assert.deepEqual(['blink', 'gecko', 'webkit'].map((engine) => fileCosts(engine)),
    [false, 'gecko', 'webkit'].map((engine) => ({ sizesFree: engine === 'gecko', streamsReadOn: engine === 'webkit' })));
});

test('a file of unknown size counts in the memory budget as a small file', async () => {
  const { made, add } = makePool({ memoryBudget: 3 * 2.5 * MiB, size: 4 });
  add(unsized('a', 100), unsized('b', 200), unsized('c', 300));
  await settle();
  assert.deepEqual(made.map(given), [[100], [200]], 'a third file of up to 1 MiB is past the budget');
  done(made[0]);
  await settle();
  assert.deepEqual(made.map(given), [[100, 300], [200]]);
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
