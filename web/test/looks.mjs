// How the page looks and takes the keyboard: long names, dark mode, and
// buttons that hand the focus on.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { examples, serverUrl, openPage, expand, waitForRows, writeInput, sized } from './harness.mjs';

const example = () => readFileSync(join(examples, 'scale.mid'));

describe('how it looks and takes the keyboard', () => {
  const axeSource = readFileSync(join(dirname(fileURLToPath(import.meta.url)),
    '../node_modules/axe-core/axe.min.js'), 'utf8');

  test('long names and folder paths wrap, and the page never widens', async (t) => {
    for (const width of [1280, 390, 320]) {
      const { page } = await openPage(serverUrl);
      if (!await sized(t, page, width)) return;
      const name = `${'🎹Ballade für Klavier und Streichquartett'.repeat(5)}.mid`;
      const path = writeInput(name, example());
      await expand(page, [path]);
      // A deep folder path, dropped: entries as webkitGetAsEntry gives them.
      await page.evaluate((base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const file = (name) => ({ isFile: true, isDirectory: false, name,
          file: (done) => done(new File([bytes], name)) });
        const folder = (name, children) => ({ isFile: false, isDirectory: true, name,
          createReader: () => {
            let given = false;
            return { readEntries: (done) => { done(given ? [] : children); given = true; } };
          } });
        let tree = file('tune.mid');
        for (const name of ['Sammlung_aller_Volkslieder_aus_dem_Alpenraum', 'Zweite_Abteilung_Tänze',
          'Ländler_und_Walzer_für_zwei_Violinen']) tree = folder(name, [tree]);
        const transfer = new DataTransfer();
        const drop = new DragEvent('drop', { dataTransfer: transfer, cancelable: true, bubbles: true });
        Object.defineProperty(transfer, 'items', { value: [{ kind: 'file', webkitGetAsEntry: () => tree,
          getAsFile: () => null }] });
        document.body.dispatchEvent(drop);
      }, example().toString('base64'));
      await waitForRows(page, 2);
      await page.evaluate(() => { document.querySelector('footer details').open = true; });
      const overflow = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth - document.documentElement.clientWidth,
        cells: [...document.querySelectorAll('#results td')]
          .filter((td) => td.scrollWidth > td.clientWidth + 1).map((td) => td.className),
      }));
      assert.deepEqual(overflow, { page: 0, cells: [] }, `at ${width} pixels`);
      await page.close();
    }
  });

  test('in dark mode the page is dark, and axe-core finds nothing', async (t) => {
    const { page } = await openPage(serverUrl);
    try {
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    } catch (error) {
      t.skip(`this browser's driver cannot ask for dark mode (${error.message})`);
      await page.close();
      return;
    }
    await expand(page, [join(examples, 'scale.mid'), writeInput('bad.mid', Buffer.from('RIFF....'))]);
    const background = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
    const [r, g, b] = background.match(/\d+/g).map(Number);
    assert.ok(r + g + b < 3 * 64, background);
    await page.addScriptTag({ content: axeSource });
    const violations = await page.evaluate(async () =>
      (await axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.length}`));
    assert.deepEqual(violations, []);
    await page.close();
  });

  test('a button that disables itself hands the focus on, and its focus ring is strong', async () => {
    const { page } = await openPage(serverUrl);
    await expand(page, [join(examples, 'scale.mid')]);
    await page.evaluate(() => {
      HTMLAnchorElement.prototype.click = function () {};
    });
    await page.focus('#download-all');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /is ready/.test(document.getElementById('zip-status').textContent));
    const after = await page.evaluate(() => document.activeElement.id);
    // Disabled while the ZIP is made, the button hands the focus to the
    // status that tells of it.
    assert.equal(after, 'zip-status', `focus went to ${after || 'the page'}`);
    await page.focus('#clear');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'files');
    // Reached by the keyboard, a button shows the pickers' ring.
    await expand(page, [join(examples, 'scale.mid')]);
    await page.focus('#files');
    for (let i = 0; i < 6 && await page.evaluate(() => document.activeElement.id) !== 'download-all'; i++) {
      await page.keyboard.press('Tab');
    }
    const ring = await page.evaluate(() => {
      const style = getComputedStyle(document.activeElement);
      return { id: document.activeElement.id, style: style.outlineStyle, width: style.outlineWidth };
    });
    assert.deepEqual(ring, { id: 'download-all', style: 'solid', width: '3px' });
    await page.close();
  });
});
