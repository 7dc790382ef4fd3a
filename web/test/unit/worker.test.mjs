// The copying worker's answers when the browser cannot read or hold a
// file, with the tool's module scripted: the page then says why (see
// run.test.mjs), and the worker goes on with the next file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { hex, header, largeSong, track } from '../midi.mjs';

const posted = [];
const handed = [];  // the transfer list of each message posted
globalThis.self = { postMessage: (message, transfer = []) => { posted.push(message); handed.push(transfer); } };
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
// What the worker posts for one file, up to the answer that ends it
// (whatever the machine's load makes the tool's start take), and then
// the turns after it, in which nothing more may come.
const ending = new Set(['done', 'failed', 'unread']);
const send = async (data) => {
  posted.length = 0;
  handed.length = 0;
  self.onmessage({ data });
  const deadline = Date.now() + 60000;
  while (!posted.some((message) => ending.has(message.kind))) {
    if (Date.now() > deadline) throw new Error(`no answer to the file within 60 s: ${JSON.stringify(posted)}`);
    await new Promise((done) => setTimeout(done, 1));
  }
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

test('a copy tells the size of the file it copied, which the page may not have asked', async () => {
  const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
  makeTool = createRequire(import.meta.url)(join(root, 'build/web/web/smfexpand_web.js'));
  // Running status in a track: the copy gains a status byte; 2 bytes after
  // the track are left out.
  const song = Buffer.concat([header(1), track(hex('00 90 3C 40 00 3E 40 00 FF 2F 00')), hex('AB CD')]);
  const copied = await send({ bytes: [new Uint8Array(song)], small: true, asBytes: true });
  assert.equal(copied.length, 1);
  assert.deepEqual([copied[0].kind, copied[0].code, copied[0].size, copied[0].read],
    ['done', 0, song.length, song.length - 2]);
  assert.equal(copied[0].output.byteLength, song.length - 2 + 1);
  // A file the tool refuses tells its code and lines, and has no output.
  for (const small of [true, false]) {
    const refused = await send({ bytes: [new Uint8Array(Buffer.from('RIFF....'))], small, asBytes: true });
    const answer = refused.find((message) => message.kind === 'done' || message.kind === 'failed');
    assert.deepEqual([answer.kind, answer.code, answer.output, answer.size], ['done', -5, null, 8], `small: ${small}`);
    assert.ok(answer.lines.length > 0, `small: ${small}`);
  }
});

test('a large result going back as bytes is handed over in DEST\'s own buffer where little of its room is left over, else as a copy of its bytes alone', async () => {
  const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
  makeTool = createRequire(import.meta.url)(join(root, 'build/web/web/smfexpand_web.js'));
  // Running status throughout gains a byte for every three, filling the
  // room made for the result; a song with every status written gains
  // nothing, and leaves a third of it.
  const events = 400000;
  const explicit = Buffer.alloc(3 * events);
  for (let i = 0; i < events; i++) explicit.set([0x00, 0xC0, i % 128], 3 * i);
  const cases = [
    // [what, song, handed over in its own buffer]
    ['running status', largeSong(events), true],
    ['every status written', Buffer.concat([header(1), track(Buffer.concat([explicit, hex('00FF2F00')]))]), false],
  ];
  for (const [what, song, own] of cases) {
    const [small] = await send({ bytes: [new Uint8Array(song)], small: true, asBytes: true });
    const answers = await send({ bytes: [new Uint8Array(song)], small: false, asBytes: true });
    const large = answers.find((answer) => answer.kind === 'done');
    assert.equal(large.code, 0, what);
    assert.ok(Buffer.from(large.output).equals(Buffer.from(small.output)), `${what}: the copy differs`);
    assert.ok(small.output instanceof ArrayBuffer, what);
    assert.ok(own ? large.output instanceof Uint8Array : large.output instanceof ArrayBuffer, what);
    const buffer = large.output.buffer ?? large.output;
    const spare = buffer.byteLength - large.output.byteLength;
    if (own) assert.ok(spare > 0 && spare <= large.output.byteLength / 8, `${what}: ${spare} bytes spare`);
    else assert.equal(spare, 0, what);
    assert.deepEqual(handed[answers.indexOf(large)], [buffer], `${what}: not handed over`);
  }
});
