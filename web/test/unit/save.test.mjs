// Writing the results into a folder the user chose, on a folder handle
// kept in memory as the File System Access API gives one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existingNames, writeInto } from '../../src/save.js';
import { savedWords } from '../../src/words.js';

const notFound = () => new DOMException('not found', 'NotFoundError');

// A folder: files are { name: bytes }, folders are nested folders.
// `refuse` names a file that cannot be made; `refuseWrite`, one that is
// made but cannot be written (as Chromium makes a file, then throws
// InvalidStateError when its ".crswap" has no room). `open` counts the
// files being written at once.
function folder(name, refuse = null, refuseWrite = null, open = { now: 0, most: 0 }) {
  const files = new Map();
  const folders = new Map();
  return {
    kind: 'directory', name, files, folders,
    async getDirectoryHandle(part, { create = false } = {}) {
      if (files.has(part)) throw new DOMException('a file', 'TypeMismatchError');
      if (!folders.has(part)) {
        if (!create) throw notFound();
        folders.set(part, folder(part, refuse, refuseWrite, open));
      }
      return folders.get(part);
    },
    async getFileHandle(part, { create = false } = {}) {
      if (folders.has(part)) throw new DOMException('a folder', 'TypeMismatchError');
      if (!files.has(part)) {
        if (!create) throw notFound();
        if (part === refuse) throw new TypeError('Name is too long.');
        files.set(part, null);
      }
      return { kind: 'file', name: part, createWritable: async () => {
        if (part === refuseWrite) throw new DOMException('An operation that depends on state failed.', 'InvalidStateError');
        const chunks = [];
        open.now += 1;
        open.most = Math.max(open.most, open.now);
        return { write: async (data) => {
          await new Promise((done) => setTimeout(done, 1));
          chunks.push(new Uint8Array(data));
        }, close: async () => {
          open.now -= 1;
          files.set(part, Buffer.concat(chunks));
        } };
      } };
    },
    async removeEntry(part) {
      if (!files.delete(part)) throw notFound();
    },
    open,
  };
}

const bytes = (text) => new TextEncoder().encode(text).buffer;
const tree = (dir) => Object.fromEntries([...[...dir.files].map(([name, data]) => [name, String(data)]),
  ...[...dir.folders].map(([name, sub]) => [name, tree(sub)])]);

test('each file is written under its name, its folders made, and told as it is saved', async () => {
  const chosen = folder('out');
  const saved = [];
  const result = await writeInto(chosen, [
    { name: 'top-expanded.mid', data: bytes('one') },
    { name: 'My MIDI/Folk/theme-expanded.mid', data: bytes('two') },
    { name: 'My MIDI/song-expanded.kar', data: bytes('three') },
  ], (i, n) => saved.push([i, n]));
  assert.deepEqual(result, { saved: 3, failed: [] });
  assert.deepEqual(saved.map(([, n]) => n), [1, 2, 3]);
  assert.deepEqual(saved.map(([i]) => i).sort(), [0, 1, 2]);
  assert.deepEqual(tree(chosen), { 'top-expanded.mid': 'one',
    'My MIDI': { 'song-expanded.kar': 'three', Folk: { 'theme-expanded.mid': 'two' } } });
});

test('the names already there are found, inside folders too, and nothing is made looking', async () => {
  const chosen = folder('out');
  await writeInto(chosen, [{ name: 'a/b-expanded.mid', data: bytes('x') }, { name: 'c-expanded.mid', data: bytes('y') }]);
  const there = await existingNames(chosen, [{ name: 'a/b-expanded.mid' }, { name: 'a/new-expanded.mid' },
    { name: 'z/c-expanded.mid' }, { name: 'c-expanded.mid' }, { name: 'a' }]);
  assert.deepEqual(there, ['a/b-expanded.mid', 'c-expanded.mid']);
  assert.deepEqual(Object.keys(tree(chosen)).sort(), ['a', 'c-expanded.mid'], 'a folder was made');
});

test('a file that cannot be written is counted and named, and the rest are saved', async () => {
  for (const atOnce of [1, 8]) {
    const chosen = folder('out', 'b-expanded.mid', 'd-expanded.mid');
    const saved = [];
    const result = await writeInto(chosen, ['a', 'b', 'c', 'd', 'e'].map((n) => ({ name: `${n}-expanded.mid`, data: bytes(n) })),
      (i) => saved.push(i), atOnce);
    assert.equal(result.saved, 3, `${atOnce} at once`);
    assert.deepEqual(result.failed.map((f) => [f.name, f.error.name]),
      [['b-expanded.mid', 'TypeError'], ['d-expanded.mid', 'InvalidStateError']]);
    assert.deepEqual(saved.sort(), [0, 2, 4]);
    // The file made and not written is not left empty.
    assert.deepEqual(tree(chosen), { 'a-expanded.mid': 'a', 'c-expanded.mid': 'c', 'e-expanded.mid': 'e' });
  }
});

test('the files that cannot be written are told in the files\' order, whichever failed first', async () => {
  // The first file's write fails late, the last one's at once.
  const chosen = folder('out', 'e-expanded.mid');
  const get = chosen.getFileHandle.bind(chosen);
  chosen.getFileHandle = async (part, options) => {
    const handle = await get(part, options);
    if (part !== 'a-expanded.mid' || !options?.create) return handle;
    return { ...handle, createWritable: async () => {
      await new Promise((done) => setTimeout(done, 20));
      throw new DOMException('An operation that depends on state failed.', 'InvalidStateError');
    } };
  };
  const result = await writeInto(chosen, ['a', 'b', 'c', 'd', 'e'].map((n) => ({ name: `${n}-expanded.mid`, data: bytes(n) })),
    () => {}, 8);
  assert.equal(result.saved, 3);
  assert.deepEqual(result.failed.map((f) => [f.name, f.error.name]),
    [['a-expanded.mid', 'InvalidStateError'], ['e-expanded.mid', 'TypeError']]);
  assert.deepEqual(tree(chosen), { 'b-expanded.mid': 'b', 'c-expanded.mid': 'c', 'd-expanded.mid': 'd' });
});

test('a file there before that cannot be written again is kept', async () => {
  const chosen = folder('out', null, 'a-expanded.mid');
  chosen.files.set('a-expanded.mid', 'old');
  const result = await writeInto(chosen, [{ name: 'a-expanded.mid', data: bytes('new') }]);
  assert.equal(result.failed.length, 1);
  assert.deepEqual(tree(chosen), { 'a-expanded.mid': 'old' });
});

test('files are written several at once, within the bound', async () => {
  const chosen = folder('out');
  const files = Array.from({ length: 40 }, (_, i) => ({ name: `d${i % 3}/f${i}-expanded.mid`, data: bytes(String(i)) }));
  const result = await writeInto(chosen, files, () => {}, 8);
  assert.deepEqual(result, { saved: 40, failed: [] });
  assert.equal(chosen.open.most, 8);
  assert.equal(chosen.open.now, 0);
  assert.equal(tree(chosen).d1['f4-expanded.mid'], '4');
});

test('what the save did, in words', () => {
  const error = (message) => ({ name: 'InvalidStateError', message });
  assert.equal(savedWords(3, 3, [], 'out'), 'Saved 3 files into “out”.');
  assert.equal(savedWords(1, 2, [{ name: 'b.mid', error: error('Name is too long.') }], 'out'),
    'Saved 1 of 2 files; “b.mid” could not be saved: Name is too long.');
  assert.equal(savedWords(1, 3, [{ name: 'b.mid', error: error('') }, { name: 'c.mid', error: error('x') }], 'out'),
    'Saved 1 of 3 files; 2 could not be saved, the first “b.mid”: InvalidStateError');
  assert.equal(savedWords(2, 2, [], 'out', [['~a-expanded.mid', '_a-expanded.mid']]),
    'Saved 2 files into “out”. 1 name was changed to one a folder on disk allows: “~a-expanded.mid” to ' +
    '“_a-expanded.mid”; the ZIP keeps it as it is.');
  assert.equal(savedWords(2, 3, [{ name: 'b.mid', error: error('x') }], 'out',
    [['a\u200db-expanded.mid', 'ab-expanded.mid'], ['~a-expanded.mid', '_a-expanded.mid']]),
  'Saved 2 of 3 files; “b.mid” could not be saved: x. 2 names were changed to names a folder on disk allows, ' +
    '“a\u200db-expanded.mid” to “ab-expanded.mid” among them; the ZIP keeps them as they are.');
  // A right-to-left name keeps to itself, a part of its path at a time.
  assert.equal(savedWords(0, 1, [{ name: 'P/فارسی/می\u200cخواهم-expanded.mid', error: error('x') }], 'ترانه'),
    'Saved 0 of 1 file; “P/\u2066فارسی\u2069/\u2066می\u200cخواهم-expanded.mid\u2069” could not be saved: x');
  assert.equal(savedWords(1, 1, [], 'ترانه'), 'Saved 1 file into “\u2066ترانه\u2069”.');
});
