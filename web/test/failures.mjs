// A worker that dies, and files gone or changed before the page reads
// them. (What the page says of every engine's read errors, and of a file
// the browser cannot hold, is tested without a browser: unit/pool.test.mjs,
// unit/worker.test.mjs and unit/store.test.mjs.)
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  browserName, examples, firefox, serverUrl, openPage, waitForRows, rowsOf, writeInput, hold, release,
  downloadZip,
} from './harness.mjs';

describe('a worker that dies', () => {
  test('leaves no row unfinished, and the next file is copied', async () => {
    const { page } = await openPage(serverUrl);
    // The first worker the page makes is stopped by the browser as it is
    // given its first message, as one is for want of memory: the browser
    // tells the page by an error event on the worker.
    await page.evaluate(() => {
      const Made = window.Worker;
      let first = true;
      window.Worker = class extends Made {
        constructor(...args) {
          super(...args);
          this.dies = first;
          first = false;
        }
        postMessage(...args) {
          if (!this.dies) return super.postMessage(...args);
          this.dies = false;
          this.dispatchEvent(new ErrorEvent('error', { message: 'out of memory', cancelable: true }));
          return undefined;
        }
      };
    });
    const files = await page.$('#files');
    await files.uploadFile(join(examples, 'scale.mid'), join(examples, 'scale.mid'));
    await waitForRows(page, 2);
    // The next file at once, while the pool's workers are still kept.
    await files.uploadFile(join(examples, 'scale.mid'));
    await waitForRows(page, 3);
    const rows = await rowsOf(page);
    assert.deepEqual(rows.map((row) => row.state), ['unreadable', 'expanded', 'expanded']);
    assert.match(await page.$eval('#results tbody tr', (row) => row.textContent),
      /Could not be read: the browser stopped the copy, most likely for want of memory\./);
    assert.equal(await page.$eval('#summary', (p) => p.textContent), '2 expanded, 1 could not be read, 12 status bytes added.');
    await page.close();
  });
});

describe('a file that could not be read', () => {
  // Each file is given, held back by the seam until it has gone from disk
  // or changed there, then read. Firefox reads a changed file as it is
  // now; Chromium and WebKit refuse to.
  const cases = [
    ['removed', (path) => rmSync(path)],
    ['changed', (path) => {
      writeFileSync(path, readFileSync(path));
      utimesSync(path, new Date(2001, 0, 1), new Date(2001, 0, 1));
    }, firefox && 'Firefox reads a file changed on disk as it is now'],
  ];
  for (const [how, change, unseen] of cases) {
    test(`${how} on disk: the page's words, and the browser's under a disclosure and in the report`, async (t) => {
      if (unseen) {
        t.skip(unseen);
        return;
      }
      const { page } = await openPage(serverUrl);
      const path = writeInput(`${how}.mid`, readFileSync(join(examples, 'scale.mid')));
      await hold(page, 0);
      await (await page.$('#files')).uploadFile(path, join(examples, 'scale.mid'));
      await page.waitForFunction(() => document.querySelectorAll('#results tbody tr[data-state=waiting]').length === 2);
      change(path);
      await release(page);
      await waitForRows(page, 2);
      assert.deepEqual((await rowsOf(page)).map((row) => row.state), ['unreadable', 'expanded']);
      const row = await page.$eval('#results tbody tr', (tr) => ({
        said: [...tr.querySelector('td.result').childNodes].filter((node) => node.nodeName !== 'DETAILS')
          .map((node) => node.textContent).join(''),
        label: tr.querySelector('details summary')?.textContent ?? null,
        browser: tr.querySelector('details pre')?.textContent ?? null,
      }));
      assert.equal(row.said, 'Could not be read: it is a folder, or it was moved, deleted or changed while the page read it.');
      assert.equal(row.label, 'What the browser said');
      // Each engine's own words: Chromium's stream says "network error",
      // Firefox's read "The operation was aborted.", WebKit's "The object
      // can not be found here.".
      assert.match(row.browser, /^(TypeError|NotFoundError|NotReadableError|AbortError): \S/, browserName);
      assert.equal(await page.$eval('#summary', (p) => p.textContent), '1 expanded, 1 could not be read, 6 status bytes added.');
      const { report } = await downloadZip(page);
      // (Its size before is what the browser says of a file gone: 0 in
      // Chromium, the size it had in the others.)
      const line = report.split('\r\n')[1];
      const reason = `"it is a folder, or it was moved, deleted or changed while the page read it. (${row.browser.replace(/"/g, '""')})"`;
      assert.ok(line.startsWith(`${how}.mid,could not be read,,${reason},`), line);
      assert.match(line.slice(`${how}.mid,could not be read,,${reason},`.length), /^\d+,,,,,$/);
      await page.close();
    });
  }
});
