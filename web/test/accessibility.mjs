// axe-core at two widths, and the results as a table to a screen reader.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  examples, serverUrl, openPage, expand, writeInput, sized,
} from './harness.mjs';

describe('accessibility', () => {
  const axeSource = readFileSync(join(dirname(fileURLToPath(import.meta.url)),
    '../node_modules/axe-core/axe.min.js'), 'utf8');
  for (const width of [1280, 390]) {
    test(`axe-core finds no violation at ${width} pixels, empty and with results`, async (t) => {
      const { page } = await openPage(serverUrl);
      if (!await sized(t, page, width)) return;
      await page.addScriptTag({ content: axeSource });
      const violations = async () => page.evaluate(async () =>
        (await axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.length}`));
      assert.deepEqual(await violations(), []);
      await expand(page, [join(examples, 'scale.mid'),
        writeInput('bad.mid', Buffer.from('RIFF....'))]);
      assert.deepEqual(await violations(), []);
      await page.close();
    });

    // The rows are laid out as grids: a screen reader must still be told
    // of a table, with its caption, its column headers and a row of cells
    // for each file.
    test(`the results are a table to a screen reader at ${width} pixels`, async (t) => {
      const { page } = await openPage(serverUrl);
      if (!await sized(t, page, width)) return;
      await expand(page, [join(examples, 'scale.mid'),
        writeInput('bad.mid', Buffer.from('RIFF....'))]);
      let tree;
      try {
        tree = await page.accessibility.snapshot({ interestingOnly: false });
      } catch (error) {
        t.skip(`this browser's driver gives no accessibility tree (${error.message})`);
        await page.close();
        return;
      }
      const find = (node, role) => (node.role === role ? node
        : (node.children || []).map((child) => find(child, role)).find((n) => n));
      const all = (node, role) => [...(node.role === role ? [node] : []),
        ...(node.children || []).flatMap((child) => all(child, role))];
      const table = find(tree, 'table');
      assert.ok(table, 'no table in the accessibility tree');
      assert.equal(table.name, 'The files given, each with what became of it');
      const rows = all(table, 'row').filter((row) => all(row, 'cell').length);
      assert.deepEqual(rows.map((row) => all(row, 'cell')[0].name), ['scale.mid', 'bad.mid']);
      if (width === 1280) {
        assert.deepEqual(rows.map((row) => all(row, 'cell').length), [4, 4]);
        assert.deepEqual(all(table, 'columnheader').map((h) => h.name),
          ['File', 'Size before', 'Size after', 'Result']);
      } else {
        // Narrow, each cell says what it holds, and an empty one is left
        // out.
        assert.deepEqual(rows.map((row) => all(row, 'cell').length), [4, 3]);
      }
      await page.close();
    });
  }
});
