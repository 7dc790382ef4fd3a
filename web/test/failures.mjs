// A worker that dies. (What the page says of a file the browser cannot
// read or hold is tested without a browser: unit/pool.test.mjs,
// unit/worker.test.mjs and unit/run.test.mjs.)
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { examples, serverUrl, openPage, waitForRows, rowsOf } from './harness.mjs';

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
    assert.match(await page.$eval('#summary', (p) => p.textContent), /^2 expanded, .*, 1 could not be read,/);
    await page.close();
  });
});
