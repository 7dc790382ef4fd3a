// A worker that dies. (What the page says of a file the browser cannot
// read or hold is tested without a browser: unit/pool.test.mjs,
// unit/worker.test.mjs and unit/run.test.mjs.)
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { examples, serverUrl, openPage, expand } from './harness.mjs';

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
    const rows = await expand(page, [join(examples, 'scale.mid'), join(examples, 'scale.mid')]);
    assert.equal(rows[0].state, 'unreadable');
    assert.match(rows[0].text, /stopped the copy/);
    assert.equal(rows[1].state, 'expanded');
    assert.match(await page.$eval('#summary', (p) => p.textContent), /^1 expanded, .*, 1 could not be read,/);
    await page.close();
  });
});
