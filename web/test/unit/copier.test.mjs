// A large result made into a Blob as the copy runs (copier.js destAsBlob):
// its bytes must be those the file system would have held, whatever the
// writes (forward, back to a track's length, past the end) and wherever
// the chunks fall, and the real module's copies must be the bytes it gives
// otherwise. A result kept as bytes goes into the room made for it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { copierOf, destAsBlob } from '../../src/copier.js';
import { hex, header, largeSong, track } from '../midi.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const createSmfexpand = createRequire(import.meta.url)(join(root, 'build/web/web/smfexpand_web.js'));
const bytesOf = async (blob) => Buffer.from(await blob.arrayBuffer());

// The file system's side of one file: just enough for destAsBlob.
function fakeFile() {
  const node = { stream_ops: {}, usedBytes: 0 };
  return { node, FS: { writeFile() {}, lookupPath: () => ({ node }) } };
}

// A small seeded generator, so that a failure is seen again.
function random(seed) {
  let state = seed >>> 0;
  return (below) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % below;
  };
}

test('the Blob holds every write as a file would, forward, back, and past the end', async () => {
  for (const chunkBytes of [1, 3, 16, 100]) {
    for (const open of [0, 1, 4]) {
      for (let seed = 1; seed <= 6; seed++) {
        const next = random(seed * 7919 + chunkBytes * 31 + open);
        const { FS, node } = fakeFile();
        const whole = destAsBlob(FS, '/dest', { chunkBytes, open });
        const model = [];
        // Bytes in the heap, written from anywhere in it (Int8Array, as the
        // module hands them).
        const heap = new Int8Array(512).map(() => next(256) - 128);
        let backs = 0;
        let past = 0;
        for (let w = 0; w < 60; w++) {
          const kind = next(10);
          const length = 1 + next(kind < 7 ? 40 : 4);
          let position = model.length;
          if (kind === 7 && model.length) { position = next(model.length); backs += 1; }
          if (kind === 8) { position = model.length + 1 + next(2 * chunkBytes + 3); past += 1; }
          const offset = next(heap.length - length);
          assert.equal(node.stream_ops.write({}, heap, offset, length, position), length);
          while (model.length < position) model.push(0);
          for (let i = 0; i < length; i++) model[position + i] = heap[offset + i] & 0xff;
          // The module's buffer is filled again after each write.
          for (let i = 0; i < heap.length; i++) heap[i] = next(256) - 128;
          assert.equal(node.usedBytes, model.length);
        }
        const where = `chunks of ${chunkBytes}, ${open} open, seed ${seed}`;
        assert.ok(backs > 0 && past > 0 && model.length > 4 * chunkBytes, `${where}: the case wrote too little`);
        const blob = whole('audio/midi');
        assert.equal(blob.type, 'audio/midi', where);
        assert.ok((await bytesOf(blob)).equals(Buffer.from(model)), `${where}: the Blob differs`);
      }
    }
  }
});

test('the chunks of a Blob are used again, and the file system keeps none of its bytes', async () => {
  const { FS, node } = fakeFile();
  const whole = destAsBlob(FS, '/dest', { chunkBytes: 8, open: 1 });
  const made = [];
  const Made = globalThis.Uint8Array;
  globalThis.Uint8Array = class extends Made {
    constructor(...args) {
      super(...args);
      if (args[0] === 8) made.push(this);
    }
  };
  try {
    const heap = new Int8Array(64).map((_, i) => i);
    for (let at = 0; at < 64; at += 4) node.stream_ops.write({}, heap, at, 4, at);
  } finally {
    globalThis.Uint8Array = Made;
  }
  // Eight chunks written, at most three held at once (one open behind the
  // newest, and one being filled while the oldest is made a Blob).
  assert.ok(made.length >= 1 && made.length <= 3, `${made.length} chunks made`);
  assert.equal(node.contents, undefined);
  assert.ok((await bytesOf(whole(''))).equals(Buffer.from(Array.from({ length: 64 }, (_, i) => i))));
});

test('the module\'s copy as a Blob is the copy it gives as bytes, however small the chunks', async () => {
  const run = copierOf(createSmfexpand);
  // Tracks short and long, running status, a sysex, bytes after the last
  // track, and a file the tool refuses (a track cut short).
  const song = Buffer.concat([header(3), track(hex('00903C40 003C00 00F0 03 010203 00 903E40 003E00')),
    largeSong(5000).subarray(14), track(hex('00C005 0010 00FF2F00')), hex('DEADBEEF')]);
  const cutShort = Buffer.concat([header(1), track(hex('00903C40 003C00'), 50)]);
  for (const [what, bytes] of [['a song', song], ['one long track', largeSong(20000)], ['cut short', cutShort]]) {
    const plain = await run(new Uint8Array(bytes));
    assert.ok(plain.code === 0 || what === 'cut short', `${what}: ${plain.code} ${plain.lines}`);
    for (const chunks of [{ chunkBytes: 5, open: 0 }, { chunkBytes: 64, open: 1 }, { chunkBytes: 4096 }, {}]) {
      const where = `${what}, ${JSON.stringify(chunks)}`;
      const copy = await run(new Uint8Array(bytes), { blob: 'audio/midi', chunks });
      assert.equal(copy.code, plain.code, where);
      assert.deepEqual(copy.lines, plain.lines, where);
      if (plain.code !== 0) {
        assert.equal(copy.output, null, where);
        continue;
      }
      assert.ok(copy.output instanceof Blob, where);
      assert.equal(copy.output.type, 'audio/midi', where);
      assert.ok(plain.output.length > bytes.length, `${where}: nothing was expanded`);
      assert.ok((await bytesOf(copy.output)).equals(Buffer.from(plain.output)), `${where}: the copy differs`);
    }
  }
});

test('a result kept as bytes is written into the room made for it beforehand, not into a copy of each first write', async () => {
  const run = copierOf(createSmfexpand);
  for (const [what, bytes] of [['one write', largeSong(2000)], ['many writes', largeSong(400000)]]) {
    let held = null;
    const { code, output } = await run(new Uint8Array(bytes), { take: (view) => { held = view; return view.slice(); } });
    assert.equal(code, 0, what);
    assert.ok(output.length > bytes.length, `${what}: nothing was expanded`);
    assert.equal(held.buffer.byteLength, Math.ceil(bytes.length / 3) * 4 + 64, `${what}: DEST's room was made again`);
    const asBlob = await run(new Uint8Array(bytes), { blob: 'audio/midi' });
    assert.ok((await bytesOf(asBlob.output)).equals(Buffer.from(output)), `${what}: the copy differs`);
  }
});
