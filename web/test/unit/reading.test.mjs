// A large file read in slices at once, kept as its parts (reading.js), and
// the copier and the extent reading from those parts: the copy must be the
// one the whole file gives, wherever the cuts fall.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { copierOf } from '../../src/copier.js';
import { copiedExtent } from '../../src/extent.js';
import { readParts, readUpTo } from '../../src/reading.js';
import { hex, header, largeSong, track } from '../midi.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const createSmfexpand = createRequire(import.meta.url)(join(root, 'build/web/web/smfexpand_web.js'));
const joined = (parts) => Buffer.concat(parts.map((part) => Buffer.from(part)));

test('a file is read whole below two slices\' size, else in at most `most` slices that join to it', async () => {
  const bytes = Buffer.from(Array.from({ length: 1000 }, (_, i) => (i * 7) % 256));
  const cases = [
    // [what, size, options, parts expected]
    ['under two slices', 1000, { least: 501 }, 1],
    ['two slices', 1000, { least: 500 }, 2],
    ['as many as fit', 1000, { least: 300 }, 3],
    ['no more than `most`', 1000, { least: 10, most: 8 }, 8],
    ['an empty file', 0, { least: 10 }, 1],
  ];
  for (const [what, size, options, count] of cases) {
    const blob = new Blob([bytes.subarray(0, size)]);
    let wholeReads = 0;
    const file = { size, arrayBuffer: () => { wholeReads += 1; return blob.arrayBuffer(); },
      slice: (start, end) => blob.slice(start, end) };
    const parts = await readParts(file, options);
    assert.equal(parts.length, count, what);
    assert.ok(parts.every((part) => part instanceof Uint8Array), what);
    assert.ok(joined(parts).equals(bytes.subarray(0, size)), what);
    assert.equal(wholeReads, count === 1 ? 1 : 0, what);
  }
});

test('a file that changed while its slices were read is not read', async () => {
  const blob = new Blob([new Uint8Array(100)]);
  // Shorter by one byte by the time the last slice is read.
  const file = { size: 100, slice: (start, end) => blob.slice(start, Math.min(end, 99)) };
  await assert.rejects(readParts(file, { least: 10 }), { name: 'NotReadableError' });
});

test('the copier and the extent read a file from its parts as from the whole, wherever the cuts fall', async () => {
  const run = copierOf(createSmfexpand);
  // Running status throughout, a sysex, bytes after the last track, and a
  // file the tool refuses (a track cut short).
  const song = Buffer.concat([header(2), track(hex('00903C40 003C00 00F0 03 010203 00 903E40 003E00')),
    track(hex('00C005 0010 00FF2F00')), hex('DEADBEEF')]);
  const cutShort = Buffer.concat([header(1), track(hex('00903C40 003C00'), 50)]);
  for (const [what, bytes] of [['a song', song], ['a larger song', largeSong(3000)], ['cut short', cutShort]]) {
    const whole = await run(new Uint8Array(bytes));
    assert.ok(whole.code === 0 || what === 'cut short', `${what}: ${whole.code} ${whole.lines}`);
    const extent = whole.code === 0 ? copiedExtent(new Uint8Array(bytes)) : null;
    const step = Math.max(1, Math.floor(bytes.length / 23));
    for (let a = 0; a < bytes.length; a += step) {
      for (const b of [a + 1, a + 2, Math.floor((a + bytes.length) / 2), bytes.length]) {
        if (b > bytes.length) continue;
        const parts = [bytes.subarray(0, a), bytes.subarray(a, b), bytes.subarray(b)]
          .map((part) => new Uint8Array(part));
        const copy = await run(parts);
        const where = `${what}, cut at ${a} and ${b}`;
        assert.equal(copy.code, whole.code, where);
        assert.deepEqual(copy.lines, whole.lines, where);
        if (whole.code === 0) {
          assert.ok(Buffer.from(copy.output).equals(Buffer.from(whole.output)), `${where}: the copy differs`);
          assert.equal(copiedExtent(parts), extent, where);
        }
      }
    }
  }
});

test('a file of at most `limit` bytes is read whole, as one part, without asking its size; a larger one is left at `limit`, or read on, as its stream\'s parts, when `past` gives its size', async () => {
  const bytes = Uint8Array.from({ length: 400 }, (_, i) => (i * 13) % 256);
  // A file as a stream of the chunks given, which counts the chunks read
  // and the questions of its size.
  const streamed = (chunks) => {
    const seen = { pulled: 0, asked: 0, cancelled: false };
    let at = 0;
    const file = {
      get size() { seen.asked += 1; return chunks.reduce((sum, n) => sum + n, 0); },
      stream: () => new ReadableStream({
        pull(controller) {
          if (seen.pulled === chunks.length) return controller.close();
          const n = chunks[seen.pulled++];
          controller.enqueue(bytes.slice(at, at + n));
          at += n;
        },
        cancel() { seen.cancelled = true; },
      }),
    };
    return { file, seen };
  };
  const total = (chunks) => chunks.reduce((sum, n) => sum + n, 0);
  const cases = [
    // [what, chunks, limit, what `past` gives (by the chunks' total),
    //  bytes read (null: left; 'changed': refused), chunks pulled]
    ['one chunk', [300], 300, null, 300, 1],
    ['chunks in order', [100, 100, 100], 300, null, 300, 3],
    ['an empty file', [], 10, null, 0, 0],
    ['one byte past the limit', [100, 100, 101], 300, null, null, 3],
    ['left at the chunk past the limit', [100, 150, 50], 200, null, null, 2],
    ['read on to its end', [100, 150, 50, 100], 200, total, 400, 4],
    ['read on from its first chunk', [250, 150], 200, total, 400, 2],
    ['grown since its size was asked', [100, 150, 50, 100], 200, (c) => total(c) - 100, 'changed', 4],
    ['shrunk since its size was asked', [100, 150, 50], 200, (c) => total(c) + 1, 'changed', 3],
    ['smaller than it reads', [100, 150, 50], 200, () => 150, 'changed', 2],
  ];
  for (const [what, chunks, limit, gives, read, pulled] of cases) {
    const { file, seen } = streamed(chunks);
    let pasts = 0;
    const past = gives && (() => { pasts += 1; return gives(chunks); });
    const reading = readUpTo(file, limit, past ? { past } : undefined);
    if (read === 'changed') {
      await assert.rejects(reading, { name: 'NotReadableError' }, what);
    } else {
      const got = await reading;
      if (read === null) {
        assert.equal(got, null, what);
      } else {
        assert.ok(Array.isArray(got) && got.every((part) => part instanceof Uint8Array), what);
        // A small file comes as one part, a file read on as its stream's.
        assert.equal(got.length, gives ? chunks.length : 1, `${what}: ${got.length} parts`);
        assert.deepEqual(joined(got), Buffer.from(bytes.subarray(0, read)), what);
      }
    }
    assert.equal(seen.asked, 0, `${what}: its size was asked`);
    assert.equal(pasts, gives && total(chunks) > limit ? 1 : 0, `${what}: past asked ${pasts} times`);
    assert.ok(seen.pulled <= pulled + 1, `${what}: read on too far (${seen.pulled} chunks)`);
    if (read === null) assert.ok(seen.cancelled, `${what}: the stream was not left`);
  }
  // A real Blob, as a browser's File is one.
  assert.deepEqual(joined(await readUpTo(new Blob([bytes]), 400)), Buffer.from(bytes));
  assert.equal(await readUpTo(new Blob([bytes]), 399), null);
  assert.deepEqual(joined(await readUpTo(new Blob([bytes]), 10, { past: () => 400 })), Buffer.from(bytes));
});
