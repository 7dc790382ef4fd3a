// The page's main paths, opened from disk and served: every row as the
// command line gives it, the links, the drop, the ZIP, a large file.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, mkdtempSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  root, pagePath, writeFixtures, examples, runCli, work, serverUrl, openPage, finalStates,
  waitForRows, expand, downloadZip, fetchBytes, assertSameAsCli, writeInput, watchProgress, takePageErrors,
} from './harness.mjs';
import { hex, header, track, largeSong } from './midi.mjs';

// The page as a user has it: the release's one file opened from disk, or
// served by a web server.
const origins = [
  ['served from 127.0.0.1', () => serverUrl],
  ['opened from disk', () => pathToFileURL(pagePath).href],
];

for (const [where, url] of origins) describe(where, () => {
  let page;
  let requests;
  let loading;
  before(async () => ({ page, requests, loading } = await openPage(url())));

  test('is watched for every error, an error event that no exception made among them', async () => {
    const { page } = await openPage(serverUrl);
    await page.evaluate(() => {
      dispatchEvent(new ErrorEvent('error', { message: 'planted event' }));
      setTimeout(() => { throw new Error('planted exception'); });
    });
    // Until both are told, as the browser tells them when it will.
    const both = (text) => /planted event/.test(text) && /planted exception/.test(text);
    let errors = '';
    for (const deadline = Date.now() + 30000; !both(errors) && Date.now() < deadline;) {
      errors += (await takePageErrors()).join('\n');
      await new Promise((done) => setTimeout(done, 20));
    }
    assert.match(errors, /planted event/);
    assert.match(errors, /planted exception/);
    await page.close();
  });

  test('says that files stay on the computer', async () => {
    const text = await page.$eval('body', (body) => body.innerText);
    assert.match(text, /never leave this computer/);
    // Beside the folder button: the browser's question about uploading.
    assert.match(text, /If the browser asks whether to let this site see the folder's files, or to “upload” them, it means only that this page may read them: nothing is sent anywhere\./);
  });

  test('shows the version set in project(), where the project lives and where reports go', async () => {
    const cmake = readFileSync(join(root, 'CMakeLists.txt'), 'utf8');
    const version = cmake.match(/project\(smfexpand VERSION ([0-9.]+)/)[1];
    // The home and contact the page was built with: the settings in the
    // build tree's cache beside it, else the environment's, else the
    // placeholders.
    const setting = (name) => {
      let cache = '';
      try {
        cache = readFileSync(join(dirname(pagePath), 'CMakeCache.txt'), 'utf8');
      } catch { /* a page outside its build tree */ }
      return cache.match(new RegExp(`^${name}:STRING=(.*)$`, 'm'))?.[1] ?? process.env[name] ??
        cmake.match(new RegExp(`set\\(${name.replace('SMFEXPAND_', 'SMFEXPAND_PLACEHOLDER_')} "([^"]+)"`))[1];
    };
    const homepage = setting('SMFEXPAND_HOMEPAGE');
    const contact = setting('SMFEXPAND_CONTACT');
    const footer = await page.$eval('footer', (f) => ({
      text: f.innerText, links: [...f.querySelectorAll('a')].map((a) => a.href),
    }));
    assert.match(footer.text, new RegExp(`smfexpand ${version.replace(/\./g, '\\.')}\\b`));
    assert.ok(footer.links.includes(homepage), footer.links.join(' '));
    assert.ok(footer.links.includes(`mailto:${contact}`), footer.links.join(' '));
  });

  test('carries the notices of what it embeds, and only those', async () => {
    const licences = await page.$eval('#licences', (pre) => pre.textContent);
    for (const name of ['smfexpand (this page)', 'emscripten', 'musl',
      'dlmalloc', 'compiler-rt']) {
      assert.ok(licences.includes(name), `no notice of ${name}`);
    }
    for (const file of ['emscripten.txt', 'musl.txt', 'dlmalloc.txt', 'compiler-rt.txt']) {
      const text = readFileSync(join(root, 'notices', file), 'utf8').trim();
      assert.ok(licences.includes(text), `the notice of ${file} is not the pinned one`);
    }
    // What the build machine's emscripten package also names, but the page
    // does not hold.
    assert.doesNotMatch(licences, /GNU (Lesser )?General Public License|FreeType|CC-BY-SA/);
    // The page writes its ZIP itself.
    assert.doesNotMatch(licences, /fflate/);
  });

  test('has a labelled file button that the keyboard reaches', async () => {
    const label = await page.$eval('label[for=files]', (l) => l.textContent);
    assert.match(label, /Choose MIDI files/);
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'files');
  });

  test('expands the example to the shipped expansion', async () => {
    const [row] = await expand(page, [join(examples, 'scale.mid')]);
    assert.equal(row.state, 'expanded');
    assert.equal(row.download, 'scale-expanded.mid');
    assert.ok(row.bytes.equals(readFileSync(join(examples, 'scale-expanded.mid'))));
  });

  // However a link is reached, the browser follows the URL of its file.
  for (const [way, reach] of [
    ['pointed at, then clicked,', (link) => link.hover()],
    ['focused, then clicked,', (link) => link.focus()],
    ['clicked at once', null],
  ]) {
    test(`a result's link ${way} downloads its file`, async () => {
      const before = await page.$$eval('#results tbody tr', (rows) => rows.length);
      await (await page.$('#files')).uploadFile(join(examples, 'scale.mid'));
      await waitForRows(page, before + 1);
      const link = await page.$('#results tbody:last-of-type tr:last-child a[download]');
      // Until then it leads nowhere the browser's history is asked about
      // (Firefox restyles every link it was asked about at once).
      assert.equal(await link.evaluate((a) => a.href), 'about:blank');
      if (reach) {
        await reach(link);
        assert.match(await link.evaluate((a) => a.href), /^blob:/);
      }
      // What the browser is about to follow, after the page's own
      // listeners; the download itself is left out.
      const followed = await page.evaluate((a) => new Promise((done) => {
        window.addEventListener('click', (event) => {
          event.preventDefault();
          done(event.target.closest('a').href);
        }, { once: true });
        a.click();
      }), link);
      assert.match(followed, /^blob:/);
      assert.ok((await fetchBytes(page, followed)).equals(
        readFileSync(join(examples, 'scale-expanded.mid'))));
    });
  }

  // With tens of thousands of rows, a listener on each link is what the
  // browser's collectors go through again and again: the table's own
  // listeners serve every link, and a row has none. Nor does the page ask
  // a row or its cells for `dataset` or `cells`, objects the browser makes
  // and keeps for each (in Firefox, for its cycle collector to go through).
  test('a row and its link have no listener of their own, and no dataset or cells asked for', async () => {
    await page.evaluate(() => {
      const add = EventTarget.prototype.addEventListener;
      window.listened = [];
      EventTarget.prototype.addEventListener = function (...args) {
        window.listened.push(this);
        return add.apply(this, args);
      };
      window.asked = [];
      const kept = [[HTMLElement.prototype, 'dataset'], [HTMLTableRowElement.prototype, 'cells']]
        .map(([proto, name]) => {
          const own = Object.getOwnPropertyDescriptor(proto, name);
          Object.defineProperty(proto, name, { ...own, get() {
            if (this.closest('#results tbody')) window.asked.push(`${name} of ${this.localName}`);
            return own.get.call(this);
          } });
          return [proto, name, own];
        });
      window.unspy = () => {
        EventTarget.prototype.addEventListener = add;
        for (const [proto, name, own] of kept) Object.defineProperty(proto, name, own);
      };
    });
    const before = await page.$$eval('#results tbody tr', (rows) => rows.length);
    try {
      await (await page.$('#files')).uploadFile(join(examples, 'scale.mid'),
        writeInput('not-midi.mid', Buffer.from('RIFF....')));
      await waitForRows(page, before + 2);
      // The spy sees a row's dataset asked for: this one.
      await page.evaluate(() => {
        void document.querySelector('#results tbody tr').dataset;
        return null;
      });
    } finally {
      await page.evaluate(() => window.unspy());
    }
    const { seen, inRows, links, asked } = await page.evaluate(() => ({
      seen: window.listened.length,
      inRows: window.listened.filter((target) => target instanceof Node
        && target.closest?.('#results tbody')).map((target) => target.outerHTML.slice(0, 80)),
      links: document.querySelectorAll('#results tbody a[download]').length,
      asked: window.asked,
    }));
    // The spy saw the page add listeners (the summary's button to the
    // refused file), and the rows were made, a link among them, while it
    // watched.
    assert.ok(seen > 0, 'no listener was seen added: the spy saw nothing');
    assert.ok(links >= 1, `${links} links`);
    assert.deepEqual(inRows, []);
    assert.deepEqual(asked, ['dataset of tr'], 'the page asked a row or cell for these');
  });

  test('expands several files at once, each as the command line does', async () => {
    const paths = [
      join(examples, 'scale.mid'),
      writeInput('two.mid', Buffer.concat([header(1), track(hex('00C001 0002 00FF2F00'))])),
      writeInput('three.mid', Buffer.concat([header(2), track(hex('00903C40 603C00 00FF2F00')),
        track(hex('00E00040 007F7F 00FF2F00'))])),
    ];
    const rows = await expand(page, paths);
    assert.equal(rows.length, 3);
    rows.forEach((row, i) => assertSameAsCli(row, paths[i]));
  });

  test('shows the command line\'s lines and code for a refused file', async () => {
    const paths = [
      writeInput('riff.mid', Buffer.from('RIFF....')),
      writeInput('cut.mid', Buffer.concat([header(1), track(hex('00903C'), 4)])),
      writeInput('running.mid', Buffer.concat([header(1), track(hex('003C00'))])),
    ];
    const rows = await expand(page, paths);
    rows.forEach((row, i) => assertSameAsCli(row, paths[i]));
    assert.deepEqual(rows.map((row) => row.code), [-5, -8, -19]);
    assert.deepEqual(rows[2].lines, ['error: invalid running status',
      'error: failed to output MIDI event', 'error: failed to output event',
      'error: failed to output track 0']);
  });

  test('takes files dropped anywhere on it, and the browser never opens them', async () => {
    const example = readFileSync(join(examples, 'scale.mid')).toString('base64');
    const before = await page.$$eval('#results tbody tr', (rows) => rows.length);
    // Outside the drop zone, as a real drag's events come: bubbling.
    const cancelled = await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File([bytes], 'dropped.mid'));
      const target = document.querySelector('h1');
      const send = (type) => !target.dispatchEvent(
        new DragEvent(type, { dataTransfer: files, cancelable: true, bubbles: true }));
      return { dragover: send('dragover'), drop: send('drop') };
    }, example);
    assert.deepEqual(cancelled, { dragover: true, drop: true });
    await waitForRows(page, before + 1);
    const href = await page.$eval('#results tbody:last-of-type tr:last-child a[download]', (a) => (a.focus(), a.href));
    assert.ok((await fetchBytes(page, href)).equals(
      readFileSync(join(examples, 'scale-expanded.mid'))));
  });

  test('keeps a Unicode file name', async () => {
    const path = writeInput('日本の歌.mid', readFileSync(join(examples, 'scale.mid')));
    const [row] = await expand(page, [path]);
    assert.equal(row.name, '日本の歌.mid');
    assert.equal(row.download, '日本の歌-expanded.mid');
    assertSameAsCli(row, path);
  });

  test('gives every file of the fixtures as the command line does', async () => {
    const dir = mkdtempSync(join(work, 'fixtures-'));
    const run = spawnSync(writeFixtures, [examples, dir]);
    assert.equal(run.status, 0);
    const paths = readdirSync(dir).sort().map((name) => join(dir, name));
    assert.ok(paths.length > 20, `only ${paths.length} fixtures`);
    const rows = await expand(page, paths);
    rows.forEach((row, i) => assertSameAsCli(row, paths[i]));
    assert.ok(rows.some((row) => row.code !== 0) && rows.some((row) => row.code === 0));
  });

  test('"Download all" gives a ZIP of every expanded file', async () => {
    const expected = await page.$$eval('#results tbody tr[data-state=expanded] a[download]',
      (links) => links.map((link) => link.getAttribute('download')));
    const { entries } = await downloadZip(page);
    // One entry for each expanded file, named as its row's link.
    assert.deepEqual(Object.keys(entries), expected);
    assert.ok('scale (2)-expanded.mid' in entries);
    assert.ok(Buffer.from(entries['scale-expanded.mid']).equals(
      readFileSync(join(examples, 'scale-expanded.mid'))));
    const unicode = entries['日本の歌-expanded.mid'];
    assert.ok(unicode && Buffer.from(unicode).equals(runCli(join(examples, 'scale.mid'), work).bytes));
  });

  test('shows progress on a large file and stays responsive', async () => {
    // One note-on, then 20 million notes relying on running status.
    const path = writeInput('large.mid', largeSong(20_000_000));
    await watchProgress(page);
    const input = await page.$('#files');
    await input.uploadFile(path);
    const seen = new Set();
    for (let i = 0; i < 2400; i++) {
      const state = await page.$eval('#results tbody:last-of-type tr:last-child', (row) => ({
        done: row.dataset.state ?? null,
        progress: row.querySelector('progress')?.value ?? null,
      }));
      if (finalStates.includes(state.done)) break;
      if (state.progress !== null) seen.add(state.progress);
      await new Promise((done) => setTimeout(done, 25));
    }
    assert.ok([...seen].some((value) => value > 0 && value < 1),
      `no progress between 0 and 1 was seen: ${[...seen]}`);
    const size = await page.$eval('#results tbody:last-of-type tr:last-child', (row) => row.dataset.state);
    assert.equal(size, 'expanded');
    const { values, positions } = await page.evaluate(() => window.progress);
    assert.ok(values.length > 10, `only ${values.length} progress reports`);
    assert.equal(values[values.length - 1], 1, 'the bar is full when the whole file is read');
    assert.equal(positions[positions.length - 1], 1, 'the bar shows it full');
    assert.deepEqual(values, [...values].sort((a, b) => a - b), 'the bar only grows');
    // The copy crosses the stream buffers hundreds of times each way.
    const href = await page.$eval('#results tbody:last-of-type tr:last-child a[download]', (a) => (a.focus(), a.href));
    const digest = await page.evaluate(async (url) => {
      const bytes = await (await fetch(url)).arrayBuffer();
      return [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
        .map((b) => b.toString(16).padStart(2, '0')).join('');
    }, href);
    assert.equal(digest, createHash('sha256').update(runCli(path, work).bytes).digest('hex'));
  });

  test('makes no network request after it has loaded', (t) => {
    if (!requests) {
      t.skip('this browser\'s driver does not tell the requests a page makes');
      return;
    }
    assert.ok(loading.length > 0, 'not even the page\'s loading was seen');
    const network = requests.filter((href) => !/^(blob|data):/.test(href));
    assert.deepEqual(network, []);
  });
});
