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
import { readParts } from '../../src/reading.js';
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
