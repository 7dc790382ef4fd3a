// The copying worker's answers when the browser cannot read or hold a
// file, with the tool's module scripted: the page then says why (see
// run.test.mjs), and the worker goes on with the next file.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const posted = [];
globalThis.self = { postMessage: (message) => posted.push(message) };
// The tool's module as emscripten makes it: `makeTool` says what this one
// does.
let makeTool = null;
let made = 0;
globalThis.createSmfexpand = (options) => {
  made += 1;
  return makeTool(options);
};
await import('../../src/worker.js');
// The tool is made as the worker starts (here it fails: no tool yet).
await new Promise((done) => setTimeout(done, 0));
const madeAtStart = made;
const send = async (data) => {
  posted.length = 0;
  self.onmessage({ data });
  for (let i = 0; i < 5; i++) await new Promise((done) => setTimeout(done, 0));
  return posted.splice(0);
};
const file = (read) => ({ size: 4, arrayBuffer: read });

test('a file the worker cannot read is told as unread, by its error', async () => {
  const answers = await send({ file: file(() => Promise.reject(new DOMException('The file could not be read', 'NotReadableError'))), small: true });
  assert.deepEqual(answers, [{ kind: 'unread', error: { name: 'NotReadableError', message: 'The file could not be read' } }]);
  assert.equal(madeAtStart, 1, 'the tool was not made as the worker started');
  assert.equal(made, madeAtStart, 'the tool was started for a file that was not read');
});

test('a file the worker cannot hold while reading is told as unread, by its RangeError', async () => {
  const answers = await send({ file: file(() => Promise.reject(new RangeError('Array buffer allocation failed'))), small: false });
  assert.deepEqual(answers, [{ kind: 'started' },
    { kind: 'unread', error: { name: 'RangeError', message: 'Array buffer allocation failed' } }]);
});

test('a file the tool cannot hold is told as failed, and the next file gets a new instance', async () => {
  makeTool = () => Promise.reject(new RangeError('Array buffer allocation failed'));
  const bytes = () => Promise.resolve(new ArrayBuffer(4));
  assert.deepEqual(await send({ file: file(bytes), small: true }),
    [{ kind: 'failed', message: 'RangeError: Array buffer allocation failed' }]);
  assert.deepEqual(await send({ file: file(bytes), small: true }),
    [{ kind: 'failed', message: 'RangeError: Array buffer allocation failed' }]);
  assert.equal(made - madeAtStart, 2);
});

test('what the page could not read either is told back as the page\'s', async () => {
  const unread = { name: 'NotReadableError', message: 'no' };
  assert.deepEqual(await send({ unread }), [{ kind: 'unread', error: unread, byPage: true }]);
});

test('a small file is read without asking its size (in Firefox the question waits on the page)', async () => {
  makeTool = () => Promise.reject(new RangeError('Array buffer allocation failed'));
  let asked = 0;
  const small = { get size() { asked += 1; return 4; }, arrayBuffer: () => Promise.resolve(new ArrayBuffer(4)) };
  await send({ file: small, small: true });
  assert.equal(asked, 0);
});

test('before its first file of 32 MiB or more, the worker copies a made-up song, once, that the tool expands', async () => {
  const { createRequire } = await import('node:module');
  const { dirname, join, resolve } = await import('node:path');
  const { fileURLToPath } = await import('node:url');
  const { hex, header, largeSong, track } = await import('../midi.mjs');
  const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
  const realTool = createRequire(import.meta.url)(join(root, 'build/web/web/smfexpand_web.js'));
  // Each copy the tool makes: SOURCE's size, the code, DEST's size.
  const copies = [];
  makeTool = (options) => realTool(options).then((made) => {
    const { ccall, FS } = made;
    made.ccall = (...args) => {
      const size = FS.lookupPath('/work/source.mid').node.usedBytes;
      const code = ccall(...args);
      copies.push([size, code, FS.lookupPath('/work/dest.mid').node.usedBytes]);
      return code;
    };
    return made;
  });
  const copy = async (bytes) => {
    posted.length = 0;
    copies.length = 0;
    self.onmessage({ data: { bytes: [new Uint8Array(bytes)], small: false, asBytes: true } });
    for (let waited = 0; !posted.some((message) => message.kind !== 'started' && message.kind !== 'progress'); waited += 10) {
      assert.ok(waited < 60000, 'no answer from the worker');
      await new Promise((done) => setTimeout(done, 10));
    }
    const answer = posted.find((message) => message.kind === 'done');
    assert.equal(answer?.code, 0, JSON.stringify(posted.at(-1)));
    return copies.splice(0);
  };
  const mid = Buffer.concat([header(2), track(hex('00903C40 003C00 00FF2F00')), largeSong(700_000).subarray(14)]);
  const large = largeSong(11_300_000);
  assert.ok(mid.length > 2 * 1024 * 1024 && mid.length < 32 * 1024 * 1024 && large.length > 32 * 1024 * 1024);
  // Under 32 MiB: the file alone.
  assert.deepEqual((await copy(mid)).map(([size]) => size), [mid.length]);
  // The first large file: the song first, expanded, then the file.
  const [song, file, ...more] = await copy(large);
  assert.deepEqual([file[0], more], [large.length, []]);
  assert.ok(song[0] >= 1024 * 1024 && song[1] === 0 && song[2] > song[0] * 1.1,
    `the song (${song}) was not copied, or its notes did not rely on running status`);
  // The next large file finds the module readied.
  assert.deepEqual((await copy(large)).map(([size]) => size), [large.length]);
});
