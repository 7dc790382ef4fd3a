// Folders chosen and dropped.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdirSync, mkdtempSync } from 'node:fs';
import { join } from 'node:path';
import {
  examples, firefox, webkit, work, serverUrl, openPage,
  waitForRows, downloadZip,
} from './harness.mjs';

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
