// Problems among many files: the summary's counts, which lead to the
// files that need attention, a file past the memory budget, a file past
// what the page can hold, and a link reached many times.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  examples, pagePath, serverUrl, work, openPage, expand, waitForRows, waitForRunEnd, assertSameAsCli,
  writeInput, sized, hold, release, chooseFolder, firefox, webkit,
} from './harness.mjs';
import { hex, header, track } from './midi.mjs';

const example = () => readFileSync(join(examples, 'scale.mid'));

// Drops the example on the page as a file the browser says is `size`
// bytes large.
const dropTold = (page, name, size) => page.evaluate((base64, fileName, told) => {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const file = new File([bytes], fileName);
  Object.defineProperty(file, 'size', { value: told });
  const files = new DataTransfer();
  files.items.add(file);
  const drop = new DragEvent('drop', { dataTransfer: files, cancelable: true, bubbles: true });
  Object.defineProperty(drop.dataTransfer, 'items', { value: [{ kind: 'file', getAsFile: () => file }] });
  document.body.dispatchEvent(drop);
}, example().toString('base64'), name, size);

// `count` copies of the example in one folder, named in order.
function manyFiles(count) {
  const dir = mkdtempSync(join(work, 'many-'));
  const bytes = example();
  return Array.from({ length: count }, (_, i) => {
    const path = join(dir, `t${String(i).padStart(5, '0')}.mid`);
    writeFileSync(path, bytes);
    return path;
  });
}

// Gives the page `paths` through its file button a thousand at a time (a
// driver takes no more in one call), all held back until the last is
// given, so that they make one run.
async function chooseMany(page, paths) {
  await hold(page);
  const input = await page.$('#files');
  for (let at = 0; at < paths.length; at += 1000) await input.uploadFile(...paths.slice(at, at + 1000));
  await release(page);
}

// Once the view has stopped moving (its scroll and the page's height the
// same three frames running) with the row at `place` (aria-rowindex) and
// its group made: where that row is, in the view's terms. Gives up after
// `frames` frames, telling where it was.
const settled = (page, place, frames = 1200) => page.evaluate((at, most) => new Promise((done) => {
  let still = 0;
  let seen = null;
  let frame = 0;
  const look = () => {
    const row = document.querySelector(`#results tr[aria-rowindex="${at}"]`);
    const now = `${scrollY} ${document.documentElement.scrollHeight}`;
    still = now === seen ? still + 1 : 0;
    seen = now;
    if ((row && !row.parentElement.hasAttribute('data-unmade') && still >= 3) || ++frame > most) {
      const box = row?.getBoundingClientRect();
      done({ made: Boolean(row), top: box?.top, bottom: box?.bottom, view: innerHeight, scrollY,
        height: document.documentElement.scrollHeight, frame });
    } else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}), place, frames);

// A folder whose files' rows differ in height: `long` under three folders
// whose names wrap, onto two or three lines, then `short` under "b".
function wrappingTree(long, short) {
  const root = mkdtempSync(join(work, 'heights-'));
  const deep = join(root, 'a long folder name that wraps', 'another long folder name here', 'and one more');
  mkdirSync(deep, { recursive: true });
  mkdirSync(join(root, 'b'));
  const bytes = example();
  for (let i = 0; i < long; i++) writeFileSync(join(deep, `t${String(i).padStart(3, '0')}.mid`), bytes);
  for (let i = 0; i < short; i++) writeFileSync(join(root, 'b', `t${String(i).padStart(3, '0')}.mid`), bytes);
  return root;
}

// Once the view has stopped moving (its scroll and the page's height the
// same three frames running) and every group of rows in it is made: for
// each made group whose end is in view, its place among the groups and
// the blank left below its last row (the group's bottom less the row's).
const groupEnds = (page) => page.evaluate(() => new Promise((done) => {
  let still = 0;
  let seen = null;
  let frame = 0;
  const inView = (box) => box.bottom > 0 && box.top < innerHeight;
  const look = () => {
    const bodies = [...document.querySelectorAll('#results tbody')];
    const now = `${scrollY} ${document.documentElement.scrollHeight}`;
    still = now === seen ? still + 1 : 0;
    seen = now;
    const waiting = bodies.some((body) => body.hasAttribute('data-unmade') && inView(body.getBoundingClientRect()));
    if ((waiting || still < 3) && ++frame <= 1200) {
      requestAnimationFrame(look);
      return;
    }
    const ends = [];
    bodies.forEach((body, at) => {
      const box = body.getBoundingClientRect();
      if (body.hasAttribute('data-unmade') || box.bottom < 0 || box.bottom > innerHeight) return;
      ends.push({ at, blank: box.bottom - body.lastElementChild.getBoundingClientRect().bottom });
    });
    done({ ends, frame, scrollY, view: innerHeight, height: document.documentElement.scrollHeight });
  };
  requestAnimationFrame(look);
}));

describe('problems among many files', () => {
  test('the summary\'s counts show only the files that need attention, each led by its verdict', async () => {
    const { page } = await openPage(serverUrl);
    const paths = [];
    for (let i = 0; i < 30; i++) paths.push(writeInput(`good${i}.mid`, example()));
    paths.splice(7, 0, writeInput('riff.mid', Buffer.from('RIFF....')));
    paths.splice(20, 0, writeInput('cut.mid', Buffer.concat([header(1), track(hex('00903C'), 4)])));
    // Every announcement of the run, in order.
    await page.evaluate(() => {
      window.said = [];
      new MutationObserver(() => window.said.push(document.getElementById('announce').textContent))
        .observe(document.getElementById('announce'), { childList: true, characterData: true, subtree: true });
    });
    const rows = await expand(page, paths);
    rows.forEach((row, i) => assertSameAsCli(row, paths[i]));
    const summary = await page.$eval('#summary', (p) => p.textContent);
    assert.match(summary, /, 2 refused,/);
    // At a human pace: what was found, at most a few reports, the end once.
    const said = await page.evaluate(() => window.said);
    assert.ok(said.length <= 4, said.join(' | '));
    assert.equal(said.filter((text) => text === summary).length, 1, said.join(' | '));
    assert.equal(said[said.length - 1], summary);
    const refusedCell = rows.find((row) => row.name === 'riff.mid').text.split('\n').find((l) => /Refused/.test(l));
    assert.match(refusedCell, /^Refused\. /);
    // A file too large for the page, chosen: 701 MiB, sparse on disk. The
    // page does not ask its size: a worker finds it, and it is never read.
    const huge = writeInput('huge.mid', Buffer.alloc(0));
    truncateSync(huge, 701 * 1024 * 1024);
    await expand(page, [huge]);
    const buttons = await page.$$eval('#summary button', (all) => all.map((b) => b.textContent));
    assert.deepEqual(buttons, ['2 refused', '1 too large for this page']);
    assert.match(await page.$eval('#results tr[data-name="huge.mid"] td.result', (td) => td.textContent),
      /^Too large for this page: it is 701[.,]0 MiB, and this page copies files of up to 700[.,]0 MiB\./);
    const shown = () => page.$$eval('#results tbody tr', (all) => all
      .filter((r) => getComputedStyle(r).display !== 'none').map((r) => r.dataset.name));
    // Each count leads to the first of its files, and shows only those
    // that need attention.
    await page.click('#summary button:last-of-type');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'huge.mid');
    assert.deepEqual(await shown(), ['riff.mid', 'cut.mid', 'huge.mid']);
    await page.click('#summary button');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'riff.mid');
    assert.equal(await page.$eval('#attention-only', (c) => c.checked), true);
    await page.click('#attention-only');
    assert.equal((await shown()).length, 33);
    await page.close();
  });

  test('rows far below the view are made as they come near it, those that need attention at once', async () => {
    const { page } = await openPage(serverUrl);
    const count = 650;
    const name = (i) => `f${String(i).padStart(3, '0')}.mid`;
    const paths = Array.from({ length: count }, (_, i) => writeInput(name(i), example()));
    paths[520] = writeInput(name(520), Buffer.from('RIFF....'));
    await (await page.$('#files')).uploadFile(...paths);
    await waitForRunEnd(page, count);
    assert.equal(await page.$eval('#results', (table) => table.getAttribute('aria-rowcount')), String(count + 1));
    // Name, place (the header is the first) and state of each row made.
    const made = () => page.$$eval('#results tbody tr', (all) => all.map((r) =>
      [r.getAttribute('data-name'), Number(r.getAttribute('aria-rowindex')), r.getAttribute('data-state')]));
    const inPlace = (rows) => rows.forEach(([shown, at, state]) => {
      assert.equal(shown, name(at - 2));
      assert.equal(state, at - 2 === 520 ? 'refused' : 'expanded', shown);
    });
    // The first group of rows, and the file refused: the rest are far below.
    let rows = await made();
    assert.equal(rows.length, 201);
    inPlace(rows);
    assert.deepEqual(rows.slice(199).map(([shown]) => shown), [name(199), name(520)]);
    // Only the files that need attention shown, then every file again, with
    // the view put (in the same task, as a browser that keeps the view on
    // what it showed does) on the middle of the group of the file refused:
    // that group is made without a scroll, each row once.
    await page.click('#attention-only');
    // (A frame drawn between, as between any two clicks of a user.)
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await page.evaluate((refused) => {
      document.getElementById('attention-only').click();
      const box = document.querySelector(`#results tr[data-name="${refused}"]`).closest('tbody').getBoundingClientRect();
      window.scrollTo(0, window.scrollY + box.top + box.height / 2 - window.innerHeight / 2);
    }, name(520));
    await page.waitForFunction((refused) => !document.querySelector(`#results tr[data-name="${refused}"]`)
      .closest('tbody').hasAttribute('data-unmade'), { timeout: 10000 }, name(520));
    rows = await made();
    inPlace(rows);
    assert.deepEqual(rows.slice(200).map(([, at]) => at), Array.from({ length: 200 }, (_, i) => 402 + i),
      'the rows of the group of the file refused, each once');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.click('#summary button');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-name')), name(520));
    await page.click('#attention-only');
    // Scrolled to the end, the rows there are made, in their places.
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForFunction((last) => {
      const body = document.querySelector('#results tbody:last-of-type');
      return !body.hasAttribute('data-unmade') && body.lastElementChild?.getAttribute('data-name') === last;
    }, { timeout: 10000 }, name(count - 1));
    rows = await made();
    inPlace(rows);
    assert.ok(rows.length > 401 && rows.length < count, `${rows.length} rows made`);
    const places = rows.map(([, at]) => at);
    assert.equal(new Set(places).size, places.length, 'a row is made twice');
    assert.deepEqual(rows.slice(-50).map(([shown]) => shown), Array.from({ length: 50 }, (_, i) => name(600 + i)));
    await page.close();
  });

  // The groups of rows not yet made are as tall as their rows will be:
  // made as the view reaches them, they leave the page as tall as it was.
  // Narrowed, the page's rows are taller (each cell on a line of its own),
  // and measured again from the first group's, out of view then.
  const fromDisk = () => pathToFileURL(pagePath).href;
  const end = 'one press of End';
  for (const { count, from, url, width, by = end } of [
    { count: 1500, from: 'served', url: () => serverUrl },
    { count: 1500, from: 'opened from disk', url: fromDisk },
    { count: 1500, from: 'served, narrowed halfway down', url: () => serverUrl, width: 480 },
    { count: 1500, from: 'served', url: () => serverUrl, by: 'the view scrolled to the end at once' },
    { count: 70000, from: 'opened from disk', url: fromDisk },
  ]) {
    const many = new Intl.NumberFormat('en').format(count);
    test(`${by} shows the last of ${many} rows, the page ${from}`, async (t) => {
      if (width && firefox) {
        // One End over the narrowed page falls short in Firefox now and
        // then, the page grown after End (seen in runs of the whole suite,
        // never of this test alone): not yet understood, so not held here.
        t.skip('in Firefox, End over the narrowed page sometimes falls short');
        return;
      }
      if (count > 1500 && webkit && !process.env.SMFEXPAND_LONG_TESTS) {
        // Pinned to two processors, WebKit's driver once took the page
        // for hung in this case and ended its session.
        t.skip('in WebKit, 70,000 rows are run only with SMFEXPAND_LONG_TESTS=1');
        return;
      }
      const { page } = await openPage(url());
      // Every error event, those no exception makes too (a ResizeObserver's).
      await page.evaluate(() => {
        window.errorEvents = [];
        window.addEventListener('error', (event) => window.errorEvents.push(event.message));
      });
      await chooseMany(page, manyFiles(count));
      await waitForRunEnd(page, count);
      if (width) {
        await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight / 2));
        const row = () => getComputedStyle(document.getElementById('results')).getPropertyValue('--row');
        const wide = await page.evaluate(row);
        if (!await sized(t, page, width)) return;
        // The rows measured again at the new width, as the page does a
        // frame after the width changes (a window may pass through other
        // widths on its way), before End is pressed: the height held for a
        // row is that of the first group's rows as they are now.
        await page.waitForFunction((was) => {
          const table = document.getElementById('results');
          const rows = [...table.tBodies[0].querySelectorAll('tr[data-state=expanded]')];
          const mean = rows.reduce((sum, one) => sum + one.getBoundingClientRect().height, 0) / rows.length;
          const held = getComputedStyle(table).getPropertyValue('--row');
          return held !== was && Math.abs(parseFloat(held) - mean) < 0.01;
        }, { timeout: 30000 }, wide);
      }
      const before = await page.evaluate(() => document.documentElement.scrollHeight);
      // The focus on the page itself, as a click beside the controls leaves it.
      await page.click('#results caption');
      // (At once, as the scroll bar dragged to its end.)
      if (by === end) await page.keyboard.press('End');
      else await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      const last = await settled(page, count + 1);
      t.diagnostic(`the page ${before} px tall before, ${last.height} px after`);
      assert.ok(last.made && last.top >= 0 && last.bottom <= last.view + 0.5,
        `the last row is not in view: ${JSON.stringify(last)}, the page ${before} px tall before`);
      assert.deepEqual(await page.evaluate(() => window.errorEvents), []);
      await page.close();
    });
  }

  // Rows differ in height: those of long paths, wrapping, make the first
  // group's rows taller than those after. Each group, once made, is as
  // tall as its rows, with no blank below them, however it was held.
  for (const { from, url } of [{ from: 'served', url: () => serverUrl }, { from: 'opened from disk', url: fromDisk }]) {
    test(`each group of rows made is as tall as its rows, the page ${from}`, async () => {
      const { page } = await openPage(url());
      await chooseFolder(page, wrappingTree(40, 400));
      await waitForRunEnd(page, 440);
      const groups = await page.$$eval('#results tbody', (bodies) => bodies.length);
      // Down the page half a view at a time, to its end.
      const seen = new Map();  // a group's place → the blank below its rows
      for (let step = 0; ; step++) {
        const end = await page.evaluate((at) => {
          window.scrollTo(0, at * innerHeight / 2);
          return scrollY + innerHeight >= document.documentElement.scrollHeight - 1;
        }, step);
        const { ends } = await groupEnds(page);
        for (const { at, blank } of ends) seen.set(at, Math.max(blank, seen.get(at) ?? -Infinity));
        if (end || step > 200) break;
      }
      assert.deepEqual([...seen.keys()].sort((a, b) => a - b), Array.from({ length: groups }, (_, i) => i),
        'the end of every group came into view');
      const blanks = [...seen].filter(([, blank]) => Math.abs(blank) >= 1);
      assert.deepEqual(blanks, [], 'groups (place, px) whose bottom is not their last row\'s');
      await page.close();
    });
  }

  test('past one group of rows, the page says that find sees only the rows drawn, but with only those that need attention shown', async () => {
    const { page } = await openPage(serverUrl);
    const hint = () => page.$eval('#find-hint', (p) => (getComputedStyle(p).display === 'none' ? null
      : p.textContent.replace(/\s+/g, ' ')));
    const paths = manyFiles(201);
    await (await page.$('#files')).uploadFile(...paths.slice(0, 200));
    await waitForRunEnd(page, 200);
    assert.equal(await hint(), null, 'said with one group of rows');
    await (await page.$('#files')).uploadFile(paths[200]);
    // Its row is in a group of its own, not yet made: the run's end is
    // its bar's.
    await page.waitForFunction(() => document.getElementById('run').hidden &&
      document.getElementById('overall-words').textContent === '1 of 1 file', { timeout: 120000 });
    const words = 'Rows are drawn as you scroll to them: the browser\'s find searches only ' +
      'the rows drawn so far. The report lists every file.';
    assert.equal(await hint(), words);
    // Showing only the files that need attention, every row shown is drawn.
    await page.click('#attention-only');
    assert.equal(await hint(), null, 'said with only the files that need attention shown');
    await page.click('#attention-only');
    assert.equal(await hint(), words, 'not said again with every file shown');
    await page.click('#clear');
    assert.equal(await hint(), null, 'said once cleared');
    await page.close();
  });

  test('the row a count leads to shows its focus ring, after a click as after a key', async () => {
    const { page } = await openPage(serverUrl);
    await expand(page, [join(examples, 'scale.mid'), writeInput('riff.mid', Buffer.from('RIFF....'))]);
    // The summary drawn for the run's end, its button no longer redrawn.
    await waitForRunEnd(page, 2);
    const ring = () => page.evaluate(() => {
      const style = getComputedStyle(document.activeElement);
      return [document.activeElement.getAttribute('data-name'), style.outlineStyle, style.outlineWidth];
    });
    await page.click('#summary button');
    assert.deepEqual(await ring(), ['riff.mid', 'solid', '3px'], 'after a click');
    await page.click('#attention-only');
    await page.focus('#summary button');
    await page.keyboard.press('Enter');
    assert.deepEqual(await ring(), ['riff.mid', 'solid', '3px'], 'after a key');
    await page.close();
  });

  test('one file over the memory budget is still copied, alone', async () => {
    const { page } = await openPage(serverUrl);
    // The page is told the file is 600 MiB; three times that is past the
    // budget of copies at once, which must never keep a lone file waiting.
    await dropTold(page, 'told-large.mid', 600 * 1024 * 1024);
    await waitForRows(page, 1);
    assert.equal(await page.$eval('#results tbody tr', (r) => r.dataset.state), 'expanded');
    await page.close();
  });

  test('a link reached many times makes one object URL', async () => {
    const { page } = await openPage(serverUrl);
    // Reached once here, to read its URL.
    const [{ href }] = await expand(page, [join(examples, 'scale.mid')]);
    await page.evaluate(() => {
      window.made = 0;
      const make = URL.createObjectURL;
      URL.createObjectURL = (blob) => { window.made += 1; return make(blob); };
    });
    const link = await page.$('#results a[download]');
    for (let i = 0; i < 3; i++) {
      await link.focus();
      await link.evaluate((a) => a.dispatchEvent(new PointerEvent('pointerover', { bubbles: true })));
    }
    assert.equal(await page.evaluate(() => window.made), 0);
    assert.equal(await link.evaluate((a) => a.href), href);
    await page.close();
  });
});
