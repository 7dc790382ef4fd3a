// The ZIP of "Download all", read back by Info-ZIP's unzip and by fflate:
// small, past 65,535 entries, and past 4 GiB (sizes and offsets, on a
// sparse file whose large entry is never read).
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { unzipSync } from 'fflate';
import { crc32, zipMaker, zipParts } from '../../src/zip.js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
// Scratch files go in the build tree.
const scratch = join(root, 'build/web/scratch');
mkdirSync(scratch, { recursive: true });
const work = mkdtempSync(join(scratch, 'zip-'));
after(() => rmSync(work, { recursive: true, force: true }));

function unzip(args) {
  const run = spawnSync('unzip', args, { encoding: 'utf8', timeout: 120000, maxBuffer: 64 << 20,
    env: { ...process.env, LC_ALL: 'C.UTF-8' },
    killSignal: 'SIGKILL' });
  assert.equal(run.error, undefined, 'Info-ZIP unzip is needed (Debian package unzip)');
  return run;
}

const entry = (name, text) => {
  const bytes = Buffer.from(text);
  return { name, size: bytes.length, crc: crc32(bytes), data: bytes };
};

function writeZip(name, entries) {
  const path = join(work, name);
  writeFileSync(path, Buffer.concat([...zipParts(entries, new Date(2026, 11, 24, 10, 30))]));
  return path;
}

test('CRC-32 is the standard one, also taken in pieces', () => {
  assert.equal(crc32(Buffer.from('123456789')), 0xcbf43926);
  assert.equal(crc32(Buffer.from('6789'), crc32(Buffer.from('12345'))), 0xcbf43926);
  assert.equal(crc32(new Uint8Array(0)), 0);
});

test('a small ZIP holds each file under its name, with its bytes, and no ZIP64 record', () => {
  const entries = [entry('a-expanded.mid', 'MThd one'), entry('Música/日本-expanded.kar', 'two'),
    entry('empty-expanded.mid', '')];
  const path = writeZip('small.zip', entries);
  const tested = unzip(['-t', path]);
  assert.equal(tested.status, 0, tested.stdout);
  assert.match(tested.stdout, /No errors detected/);
  assert.deepEqual(unzip(['-Z1', path]).stdout.trim().split('\n'), entries.map((e) => e.name));
  // Extracted as plain files anyone may read.
  assert.match(unzip(['-Z', path]).stdout, /^-rw-r--r-- .* a-expanded\.mid$/m);
  const read = unzipSync(new Uint8Array(Buffer.concat([...zipParts(entries)])));
  assert.deepEqual(Object.keys(read), entries.map((e) => e.name));
  entries.forEach((e) => assert.ok(Buffer.from(read[e.name]).equals(e.data), e.name));
  const bytes = Buffer.concat([...zipParts(entries)]);
  assert.equal(bytes.indexOf(Buffer.from([0x50, 0x4b, 0x06, 0x06])), -1);
});

test('every entry is dated as MS-DOS writes it: the month from one, the year from 1980', () => {
  const cases = [
    [new Date(2026, 11, 24, 10, 30, 58), { year: 2026, month: 12, day: 24, hours: 10, minutes: 30, seconds: 58 }],
    [new Date(2027, 0, 1, 0, 0, 0), { year: 2027, month: 1, day: 1, hours: 0, minutes: 0, seconds: 0 }],
    [new Date(1975, 5, 15, 23, 59, 59), { year: 1980, month: 6, day: 15, hours: 23, minutes: 59, seconds: 58 }],
  ];
  for (const [date, expected] of cases) {
    const bytes = Buffer.concat([...zipParts([entry('a.mid', 'x')], date)]);
    const central = bytes.indexOf(Buffer.from([0x50, 0x4b, 0x01, 0x02]));
    for (const [where, at] of [['local', 10], ['central', central + 12]]) {
      const time = bytes.readUInt16LE(at);
      const day = bytes.readUInt16LE(at + 2);
      assert.deepEqual({ year: 1980 + (day >> 9), month: (day >> 5) & 15, day: day & 31,
        hours: time >> 11, minutes: (time >> 5) & 63, seconds: (time & 31) * 2 }, expected, `${where}: ${date}`);
    }
  }
  // As an extractor reads it.
  const listed = unzip(['-Z', '-T', writeZip('dated.zip', [entry('a.mid', 'x')])]).stdout;
  assert.match(listed, / 20261224\.1030\d\d a\.mid$/m);
});

test('70,000 files are 70,000 entries, counted by the ZIP64 end record', () => {
  const entries = [];
  for (let i = 0; i < 70000; i++) entries.push(entry(`f${String(i).padStart(5, '0')}-expanded.mid`, `${i}`));
  const path = writeZip('many.zip', entries);
  const names = unzip(['-Z1', path]).stdout.trim().split('\n');
  assert.equal(names.length, 70000);
  assert.equal(names[69999], 'f69999-expanded.mid');
  const tested = unzip(['-tq', path]);
  assert.equal(tested.status, 0, tested.stdout + tested.stderr);
  assert.equal(Object.keys(unzipSync(new Uint8Array(Buffer.concat([...zipParts(entries)])))).length, 70000);
});

test('sizes and offsets past 4 GiB are told in ZIP64 fields', () => {
  // A 5 GiB entry whose bytes are never made: the file is sparse there.
  const big = 5 * 1024 ** 3;
  const entries = [
    entry('before-expanded.mid', 'first'),
    { name: 'huge-expanded.mid', size: big, crc: 0, data: { size: big } },
    entry('after-expanded.mid', 'past four GiB'),
  ];
  const path = join(work, 'large.zip');
  const fd = openSync(path, 'w');
  let at = 0;
  for (const part of zipParts(entries)) {
    if (part instanceof Uint8Array) {
      writeSync(fd, part, 0, part.length, at);
      at += part.length;
    } else {
      at += part.size;
    }
  }
  closeSync(fd);
  try {
    const listing = unzip(['-l', path]);
    assert.equal(listing.status, 0, listing.stdout + listing.stderr);
    assert.match(listing.stdout, new RegExp(`^\\s*${big}\\s.*huge-expanded\\.mid$`, 'm'));
    // The entry after it is found at its offset past 4 GiB, and its CRC holds.
    const after = unzip(['-p', path, 'after-expanded.mid']);
    assert.equal(after.status, 0, after.stderr);
    assert.equal(after.stdout, 'past four GiB');
    const first = unzip(['-p', path, 'before-expanded.mid']);
    assert.equal(first.stdout, 'first');
  } finally {
    rmSync(path, { force: true });
  }
});

test('the ZIP\'s worker takes its files in batches, tells how many are done now and then, and zips them all', async () => {
  let clock = 0;
  const posted = [];
  const take = zipMaker((message) => posted.push(message), { now: () => clock, tellEvery: 100 });
  const batch = (from, to) => Array.from({ length: to - from }, (_, i) => {
    clock += 1;  // a millisecond a file
    return { name: `f${from + i}-expanded.mid`, data: new TextEncoder().encode(`file ${from + i}`).buffer };
  });
  // Blobs are read for their CRC and kept as they are.
  const files = [...batch(0, 150), { name: 'blob-expanded.mid', data: new Blob(['a blob']) }];
  take({ data: { files, end: false } });
  take({ data: { files: batch(150, 300), end: false } });
  await take({ data: { files: [{ name: 'report.csv', data: new TextEncoder().encode('file\r\n').buffer }], end: true } });
  const progress = posted.filter((m) => m.kind === 'progress');
  assert.ok(progress.length >= 1 && progress.length <= 3, `${progress.length} progress messages for 302 files`);
  const done = posted.filter((m) => m.kind === 'done');
  assert.equal(done.length, 1);
  assert.equal(posted.at(-1), done[0]);
  const read = unzipSync(new Uint8Array(await done[0].zip.arrayBuffer()));
  const names = Object.keys(read);
  assert.equal(names.length, 302);
  assert.deepEqual([names[0], names[150], names[299], names.at(-1)],
    ['f0-expanded.mid', 'blob-expanded.mid', 'f298-expanded.mid', 'report.csv']);
  assert.equal(Buffer.from(read['f298-expanded.mid']).toString(), 'file 298');
  assert.equal(Buffer.from(read['blob-expanded.mid']).toString(), 'a blob');
  // A failure is told once, and what comes after it is not taken.
  const failing = [];
  const broken = zipMaker((message) => failing.push(message));
  broken({ data: { files: [{ name: 'x', data: 42n }], end: false } });
  await broken({ data: { files: [], end: true } });
  assert.deepEqual(failing.map((m) => m.kind), ['failed']);
});
