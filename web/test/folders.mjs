// Folders chosen, dropped and dragged onto the page: every MIDI file
// inside, in order, by its path; the rest counted as skipped; the ZIP
// named after the one folder given.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdirSync, mkdtempSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  browserName, examples, firefox, webkit, work, pagePath, serverUrl, openPage, waitForRows,
  downloadZip, runCli, rowsOf,
} from './harness.mjs';
import { hex, header, track } from './midi.mjs';

const chromium = browserName === 'chromium';
const example = () => readFileSync(join(examples, 'scale.mid'));

// A folder as a collection has it: MIDI files under other names and in
// subfolders, a macOS companion file, a file that is not MIDI.
function collectionTree(name = 'My MIDI') {
  const tree = join(mkdtempSync(join(work, 'tree-')), name);
  mkdirSync(join(tree, 'Folk', 'Ballads'), { recursive: true });
  writeFileSync(join(tree, 'Folk', 'Ballads', 'theme.mid'), example());
  writeFileSync(join(tree, 'Folk', 'Ballads', '._theme.mid'), Buffer.from('Mac OS X attributes'));
  writeFileSync(join(tree, 'song.kar'), Buffer.concat([header(1), track(hex('00C001 0002 00FF2F00'))]));
  writeFileSync(join(tree, 'bad.mid'), Buffer.from('RIFF....'));
  writeFileSync(join(tree, 'notes.txt'), 'not MIDI');
  return tree;
}

describe('folders', () => {
  // A folder holding MIDI files under other names, in subfolders, and a
  // file that is not MIDI.
  function makeTree() {
    const tree = join(mkdtempSync(join(work, 'tree-')), 'tree');
    mkdirSync(join(tree, 'b-sub'), { recursive: true });
    mkdirSync(join(tree, 'a-sub'), { recursive: true });
    const example = readFileSync(join(examples, 'scale.mid'));
    writeFileSync(join(tree, 'b-sub', 'Two.MID'), example);
    writeFileSync(join(tree, 'a-sub', 'one.mid'), example);
    writeFileSync(join(tree, 'top.kar'), example);
    writeFileSync(join(tree, 'notes.txt'), 'not MIDI');
    return tree;
  }
  const expected = [
    ['tree/a-sub/one.mid', 'tree/a-sub/one-expanded.mid'],
    ['tree/b-sub/Two.MID', 'tree/b-sub/Two-expanded.MID'],
    ['tree/top.kar', 'tree/top-expanded.kar'],
  ];

  test('a chosen folder gives every MIDI file inside, and the ZIP keeps its folders', async (t) => {
    const { page } = await openPage(serverUrl);
    if (firefox || webkit) {
      t.skip(firefox
        ? 'WebDriver BiDi in this Firefox refuses a folder for a file input (setFiles fails)'
        : 'WebKit\'s WebDriver cannot choose a folder for a file input');
      await page.close();
      return;
    }
    await (await page.$('#folder')).uploadFile(makeTree());
    await waitForRows(page, 3);
    const rows = await page.$$eval('#results tbody tr', (all) => all.map((r) =>
      [r.dataset.name, r.querySelector('a[download]')?.getAttribute('download')]));
    // A row's link downloads one file, under its own name; the ZIP keeps
    // the folders.
    assert.deepEqual(rows, expected.map(([path, name]) => [path, name.split('/').pop()]));
    const { entries } = await downloadZip(page);
    assert.deepEqual(Object.keys(entries), expected.map(([, name]) => name));
    await page.close();
  });
});

describe('folders dragged onto the page opened from disk', () => {
  test('a real drag of a real folder gives its MIDI files, each as the command line does', async (t) => {
    if (!chromium) {
      t.skip(`${browserName}'s driver cannot drag files from disk onto a page`);
      return;
    }
    const { page } = await openPage(pathToFileURL(pagePath).href);
    const tree = collectionTree();
    const cdp = await page.createCDPSession();
    const data = { items: [], files: [tree, join(examples, 'scale.mid')], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await cdp.send('Input.dispatchDragEvent', { type, x: 100, y: 100, data });
    }
    await waitForRows(page, 4);
    const rows = await rowsOf(page);
    assert.deepEqual(rows.map((row) => row.name),
      ['My MIDI/Folk/Ballads/theme.mid', 'My MIDI/bad.mid', 'My MIDI/song.kar', 'scale.mid']);
    // A single download carries the file's own name; the ZIP, the folders.
    assert.deepEqual(rows.map((row) => row.download),
      ['theme-expanded.mid', null, 'song-expanded.kar', 'scale-expanded.mid']);
    assert.equal(await page.$eval('#intake', (p) => p.textContent),
      '4 MIDI files found, 2 other files skipped.');
    const { entries } = await downloadZip(page);
    assert.deepEqual(Object.keys(entries), ['My MIDI/Folk/Ballads/theme-expanded.mid',
      'My MIDI/song-expanded.kar', 'scale-expanded.mid']);
    assert.ok(Buffer.from(entries['My MIDI/song-expanded.kar']).equals(
      runCli(join(tree, 'song.kar'), work).bytes));
    await page.close();
  });

  test('a chosen folder with no MIDI file says so, and the ZIP of one folder is named after it', async (t) => {
    if (!chromium) {
      t.skip(`${browserName}'s driver cannot choose a folder for a file input`);
      return;
    }
    const { page } = await openPage(pathToFileURL(pagePath).href);
    const empty = join(mkdtempSync(join(work, 'empty-')), 'Only notes');
    mkdirSync(empty);
    writeFileSync(join(empty, 'notes.txt'), 'not MIDI');
    writeFileSync(join(empty, '._tune.mid'), 'attributes');
    await (await page.$('#folder')).uploadFile(empty);
    await page.waitForFunction(() => document.getElementById('intake').textContent !== '');
    assert.equal(await page.$eval('#intake', (p) => p.textContent),
      'No MIDI file in “Only notes”: 2 other files skipped.');
    assert.equal(await page.$$eval('#results tbody tr', (rows) => rows.length), 0);
    await (await page.$('#folder')).uploadFile(collectionTree('Songs'));
    await waitForRows(page, 3);
    const zip = await downloadZip(page);
    assert.equal(zip.name, 'Songs-expanded.zip');
    await page.close();
  });
});

describe('a folder chosen with the browser\'s folder picker', () => {
  test('is read a file at a time, in order, MIDI files only, and names the ZIP', async (t) => {
    if (!chromium) {
      t.skip(`${browserName} has no folder picker: its folder button is a file input`);
      return;
    }
    // Served: a page opened from disk has no origin-private file system.
    const { page } = await openPage(serverUrl);
    // The folder the user would choose, made in the origin-private file
    // system.
    await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const root = await navigator.storage.getDirectory();
      const folder = await root.getDirectoryHandle(`Picked ${Date.now()}`, { create: true });
      const write = async (dir, name, data) => {
        const writable = await (await dir.getFileHandle(name, { create: true })).createWritable();
        await writable.write(data);
        await writable.close();
      };
      const sub = await folder.getDirectoryHandle('Folk', { create: true });
      await write(sub, 'theme.mid', bytes);
      await write(sub, '._theme.mid', new Uint8Array([0]));
      await write(folder, 'a tune.MID', bytes);
      await write(folder, 'notes.txt', new Uint8Array([0]));
      await write(folder, 'z.kar', bytes);
      window.picked = folder.name;
      window.showDirectoryPicker = async () => folder;
    }, example().toString('base64'));
    await page.click('label[for=folder]');
    await waitForRows(page, 3);
    const picked = await page.evaluate(() => window.picked);
    const rows = await rowsOf(page);
    assert.deepEqual(rows.map((row) => row.name),
      [`${picked}/Folk/theme.mid`, `${picked}/a tune.MID`, `${picked}/z.kar`]);
    assert.ok(rows.every((row) => row.state === 'expanded'));
    await page.waitForFunction(() => /found, /.test(document.getElementById('intake').textContent));
    assert.equal(await page.$eval('#intake', (p) => p.textContent), '3 MIDI files found, 2 other files skipped.');
    const zip = await downloadZip(page);
    assert.equal(zip.name, `${picked}-expanded.zip`);
    assert.ok(Buffer.from(zip.entries[`${picked}/z-expanded.kar`]).equals(runCli(join(examples, 'scale.mid'), work).bytes));
    await page.close();
  });
});
