// A run under way: files held back through the page's test seam (see
// docs/web.md), so that what the page shows during a run is seen every
// time, not in a window a test must catch; "Download all" pressed during
// it, the summary and the bar, Cancel.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  examples, serverUrl, openPage, expand, waitForRows, waitForRunEnd, downloadZip, writeInput, rowsOf, hold,
  release, watchProgress,
} from './harness.mjs';
import { largeSong } from './midi.mjs';

const example = () => readFileSync(join(examples, 'scale.mid'));
const text = (page, id) => page.$eval(`#${id}`, (element) => element.textContent);
const states = (page) => page.$$eval('#results tbody tr', (rows) => rows.map((row) => row.dataset.state));

describe('a run under way', () => {
  test('"Download all" pressed during a run waits for it, and the ZIP holds every file', async () => {
    const { page } = await openPage(serverUrl);
    await hold(page, 2);
    await (await page.$('#files')).uploadFile(join(examples, 'scale.mid'), join(examples, 'scale.mid'),
      writeInput('held.mid', example()));
    await page.waitForFunction(() => document.getElementById('overall-words').textContent === '2 of 3 files');
    assert.deepEqual(await states(page), ['expanded', 'expanded', 'waiting']);
    const zip = downloadZip(page);
    await page.waitForFunction(() => /will be made when/.test(document.getElementById('zip-status').textContent));
    assert.equal(await text(page, 'zip-status'), 'The ZIP will be made when the 1 file still to do is done.');
    assert.equal(await page.$eval('#download-all', (b) => b.disabled), true);
    assert.equal(await page.$eval('#run', (r) => r.hidden), false);
    await release(page);
    const { entries } = await zip;
    assert.deepEqual(Object.keys(entries), ['scale-expanded.mid', 'scale (2)-expanded.mid', 'held-expanded.mid']);
    await page.waitForFunction(() => /is ready/.test(document.getElementById('zip-status').textContent));
    assert.match(await text(page, 'zip-status'), /^The ZIP of 3 files is ready \(/);
    assert.equal(await page.$eval('#run', (r) => r.hidden), true);
    await page.close();
  });

  test('the summary counts the files still to do, and Clear waits for the run', async () => {
    const { page } = await openPage(serverUrl);
    await hold(page, 1);
    await (await page.$('#files')).uploadFile(join(examples, 'scale.mid'), writeInput('held.mid', example()));
    await page.waitForFunction(() => /^1 expanded/.test(document.getElementById('summary').textContent));
    assert.equal(await text(page, 'summary'),
      '1 expanded, 6 status bytes added, 1 still to do.');
    assert.equal(await page.$eval('#clear', (b) => b.disabled), true, 'Clear is offered during a run');
    assert.equal(await text(page, 'overall-words'), '1 of 2 files');
    await release(page);
    await waitForRows(page, 2);
    await page.waitForFunction(() => document.getElementById('run').hidden);
    assert.equal(await text(page, 'summary'), '2 expanded, 12 status bytes added.');
    assert.equal(await page.$eval('#clear', (b) => b.disabled), false);
    assert.equal(await text(page, 'overall-words'), '2 of 2 files');
    await page.close();
  });

  test('a large file shows that it is being copied, and its bar fills', async () => {
    const { page } = await openPage(serverUrl);
    await watchProgress(page);
    // Every state the row is given, in order.
    await page.evaluate(() => {
      window.seen = [];
      new MutationObserver((changes) => {
        for (const change of changes) window.seen.push(change.target.dataset.state);
      }).observe(document.getElementById('results'), { subtree: true, attributeFilter: ['data-state'] });
    });
    await (await page.$('#files')).uploadFile(writeInput('large.mid', largeSong(20_000_000)));
    await waitForRows(page, 1);
    assert.deepEqual(await page.evaluate(() => window.seen), ['waiting', 'copying', 'expanded']);
    const { positions } = await page.evaluate(() => window.progress);
    assert.ok(positions.length > 2, `${positions.length} positions`);
    assert.equal(positions[positions.length - 1], 1, 'the bar is full at the end');
    assert.doesNotMatch(await text(page, 'summary'), /still to do/);
    await page.close();
  });

  test('Cancel stops the run, keeps what is done, and hands the focus on', async () => {
    const { page } = await openPage(serverUrl);
    const many = Array.from({ length: 40 }, (_, i) => writeInput(`small${i}.mid`, example()));
    await hold(page, 1);
    await (await page.$('#files')).uploadFile(writeInput('kept.mid', example()), ...many);
    await page.waitForFunction(() => document.querySelector('#results tbody tr')?.dataset.state === 'expanded' &&
      !document.getElementById('run').hidden);
    // Cancel, pressed from the keyboard, hides itself: the focus goes on
    // to the file button.
    await page.focus('#cancel');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('run').hidden);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'files');
    const rows = await rowsOf(page);
    assert.equal(rows.length, 41);
    assert.deepEqual(rows.map((row) => row.state), ['expanded', ...Array(40).fill('cancelled')]);
    assert.equal(await text(page, 'summary'),
      '1 expanded, 40 not copied (cancelled), 6 status bytes added. Run the cancelled files again');
    assert.equal(await page.$eval('#clear', (b) => b.disabled), false);
    // The cancelled files need attention: their count shows them alone,
    // and leads to the first.
    const shown = () => page.$$eval('#results tbody tr', (all) => all
      .filter((r) => getComputedStyle(r).display !== 'none').map((r) => r.dataset.name));
    await page.$$eval('#summary button', (all) => all.find((b) => b.textContent === '40 not copied (cancelled)').click());
    assert.equal(await page.$eval('#attention-only', (c) => c.checked), true);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'small0.mid');
    assert.deepEqual(await shown(), many.map((_, i) => `small${i}.mid`));
    await page.click('#attention-only');
    assert.equal((await shown()).length, 41);
    // What was done is kept, and a new file is copied.
    await release(page);
    const [row] = await expand(page, [join(examples, 'scale.mid')]);
    assert.equal(row.state, 'expanded');
    // The cancelled files run again, in their own rows, under their own
    // names.
    await page.$$eval('#summary button', (all) => all.find((b) => b.textContent === 'Run the cancelled files again').click());
    await waitForRows(page, 42);
    const again = await rowsOf(page);
    assert.ok(again.every((r) => r.state === 'expanded'), JSON.stringify(again.map((r) => r.state)));
    assert.deepEqual(again.slice(1, 41).map((r) => r.download), many.map((_, i) => `small${i}-expanded.mid`));
    assert.equal(await text(page, 'summary'), '42 expanded, 252 status bytes added.');
    await page.close();
  });

  test('Cancel of a run of more groups than are made, only the files that need attention shown, shows every file cancelled', async () => {
    const { page } = await openPage(serverUrl);
    const count = 250;
    const name = (i) => `c${String(i).padStart(3, '0')}.mid`;
    const paths = Array.from({ length: count }, (_, i) => writeInput(name(i), example()));
    await page.click('#attention-only');
    await hold(page, 1);
    await (await page.$('#files')).uploadFile(...paths);
    await page.waitForFunction((n) => document.getElementById('overall-words').textContent === `1 of ${n} files`,
      { timeout: 120000 }, count);
    await page.click('#cancel');
    await waitForRunEnd(page, count);
    assert.equal(await text(page, 'summary'),
      `1 expanded, ${count - 1} not copied (cancelled), 6 status bytes added. Run the cancelled files again`);
    // Every file cancelled has its row, shown, the rows far below the view
    // among them; the one expanded is not shown.
    const shown = await page.$$eval('#results tbody tr', (all) => all
      .filter((r) => getComputedStyle(r).display !== 'none')
      .map((r) => [r.getAttribute('data-name'), r.getAttribute('data-state'), Number(r.getAttribute('aria-rowindex'))]));
    assert.deepEqual(shown, Array.from({ length: count - 1 }, (_, i) => [name(i + 1), 'cancelled', i + 3]));
    await page.close();
  });
});
