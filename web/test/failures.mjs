// A file the browser cannot read or hold, and a worker that dies.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import {
  examples, serverUrl, openPage, expand, assertSameAsCli, writeInput,
} from './harness.mjs';

describe('a file the browser cannot read or hold', () => {
  // What the browser does when it cannot hold or read a file, planted in
  // the worker's own script before the page starts a worker.
  const unreadable = 'File.prototype.arrayBuffer = () => ' +
    "Promise.reject(new DOMException('The file could not be read', 'NotReadableError'));";
  const cases = [
    ['cannot hold it while reading', 'File.prototype.arrayBuffer = () => ' +
      "Promise.reject(new RangeError('Array buffer allocation failed'));",
    false, /too large for the memory this browser gives a page/],
    ['cannot hold it while copying', 'createSmfexpand = () => ' +
      "Promise.reject(new RangeError('Array buffer allocation failed'));",
    false, /too large for the memory this browser gives a page/],
    ['cannot read it, in a worker or on the page', unreadable, true,
      /could not read it \(a folder, or a read error\)/],
  ];
  for (const [what, planted, plantedInPage, said] of cases) {
    test(`gets a message, not a crash, when the browser ${what}`, async () => {
      const { page } = await openPage(serverUrl);
      await page.evaluate((code, inPage) => {
        document.getElementById('worker-source').textContent += `\n${code}\n`;
        if (inPage) {
          File.prototype.arrayBuffer = () =>
            Promise.reject(new DOMException('The file could not be read', 'NotReadableError'));
        }
      }, planted, plantedInPage);
      const [row] = await expand(page, [join(examples, 'scale.mid')]);
      assert.equal(row.state, 'unreadable');
      assert.match(row.text, said);
      // The summary counts it.
      assert.match(await page.$eval('#summary', (p) => p.textContent), /, 1 could not be read,/);
      await page.close();
    });
  }

  // WebKit, for a page opened from disk: a worker cannot read a file the
  // page can.
  test('copies a file a worker cannot read but the page can, as the CLI does', async () => {
    const { page } = await openPage(serverUrl);
    await page.evaluate((code) => {
      document.getElementById('worker-source').textContent += `\n${code}\n`;
    }, unreadable);
    const paths = [join(examples, 'scale.mid'), join(examples, 'scale.mid'),
      writeInput('riff.mid', Buffer.from('RIFF....'))];
    const rows = await expand(page, paths);
    rows.forEach((row, i) => assertSameAsCli(row, paths[i]));
    await page.close();
  });
});

describe('a worker that dies', () => {
  test('leaves no row unfinished, and the next file is copied', async () => {
    const { page } = await openPage(serverUrl);
    await page.evaluate(() => {
      const post = Worker.prototype.postMessage;
      let first = true;
      Worker.prototype.postMessage = function (message, transfer) {
        if (first && message && message.file) {
          first = false;
          this.dispatchEvent(new ErrorEvent('error', { message: 'out of memory', cancelable: true }));
          return;
        }
        return post.call(this, message, transfer);
      };
    });
    const rows = await expand(page, [join(examples, 'scale.mid'), join(examples, 'scale.mid')]);
    assert.equal(rows[0].state, 'unreadable');
    assert.match(rows[0].text, /stopped the copy/);
    assert.equal(rows[1].state, 'expanded');
    await page.close();
  });
});
