// Writing the results into a folder the user chose, on a folder handle
// kept in memory as the File System Access API gives one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existingNames, writeInto } from '../../src/save.js';

const notFound = () => new DOMException('not found', 'NotFoundError');

// A folder: files are { name: bytes }, folders are nested folders.
// `refuse` names a file that cannot be written.
function folder(name, refuse = null) {
  const files = new Map();
  const folders = new Map();
  return {
    kind: 'directory', name, files, folders,
    async getDirectoryHandle(part, { create = false } = {}) {
      if (files.has(part)) throw new DOMException('a file', 'TypeMismatchError');
      if (!folders.has(part)) {
        if (!create) throw notFound();
        folders.set(part, folder(part, refuse));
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
        const chunks = [];
        return { write: async (data) => chunks.push(new Uint8Array(data)), close: async () => files.set(part, Buffer.concat(chunks)) };
      } };
    },
  };
}

const bytes = (text) => new TextEncoder().encode(text).buffer;
const tree = (dir) => Object.fromEntries([...[...dir.files].map(([name, data]) => [name, String(data)]),
  ...[...dir.folders].map(([name, sub]) => [name, tree(sub)])]);

test('each file is written under its name, its folders made, in order', async () => {
  const chosen = folder('out');
  const saved = [];
  const result = await writeInto(chosen, [
    { name: 'top-expanded.mid', data: bytes('one') },
    { name: 'My MIDI/Folk/theme-expanded.mid', data: bytes('two') },
    { name: 'My MIDI/song-expanded.kar', data: bytes('three') },
  ], (n) => saved.push(n));
  assert.deepEqual(result, { saved: 3, failed: null });
  assert.deepEqual(saved, [1, 2, 3]);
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

test('the first file that cannot be written stops the save, and is named', async () => {
  const chosen = folder('out', 'b-expanded.mid');
  const result = await writeInto(chosen, [{ name: 'a-expanded.mid', data: bytes('1') },
    { name: 'b-expanded.mid', data: bytes('2') }, { name: 'c-expanded.mid', data: bytes('3') }]);
  assert.equal(result.saved, 1);
  assert.equal(result.failed.name, 'b-expanded.mid');
  assert.equal(result.failed.error.message, 'Name is too long.');
  assert.deepEqual(Object.keys(tree(chosen)), ['a-expanded.mid']);
});
