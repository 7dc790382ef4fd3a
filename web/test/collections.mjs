// Real collections: folders dragged onto the page opened from disk, runs
// that are waited for, cancelled or cleared, problems found among many
// files, the run's report, and how the page looks and takes the keyboard.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  browserName, examples, pagePath, serverUrl, openPage, expand, waitForRows, downloadZip,
  fetchBytes, assertSameAsCli, runCli, writeInput, hex, header, track, work, sized, finalStates,
  largeSong, watchProgress,
} from './harness.mjs';

const chromium = browserName === 'chromium';
const example = () => readFileSync(join(examples, 'scale.mid'));

let large = null;
const largePath = () => (large ??= writeInput('large.mid', largeSong(20_000_000)));

// A folder as a collection has it: MIDI files under other names and in
// subfolders, a macOS companion file, a file that is not MIDI.
function makeTree(name = 'My MIDI') {
  const tree = join(mkdtempSync(join(work, 'tree-')), name);
  mkdirSync(join(tree, 'Folk', 'Ballads'), { recursive: true });
  writeFileSync(join(tree, 'Folk', 'Ballads', 'theme.mid'), example());
  writeFileSync(join(tree, 'Folk', 'Ballads', '._theme.mid'), Buffer.from('Mac OS X attributes'));
  writeFileSync(join(tree, 'song.kar'), Buffer.concat([header(1), track(hex('00C001 0002 00FF2F00'))]));
  writeFileSync(join(tree, 'bad.mid'), Buffer.from('RIFF....'));
  writeFileSync(join(tree, 'notes.txt'), 'not MIDI');
  return tree;
}

const rowsOf = (page) => page.$$eval('#results tbody tr', (all) => all.map((r) => ({
  name: r.dataset.name, state: r.dataset.state,
  download: r.querySelector('a[download]')?.getAttribute('download') ?? null,
})));

describe('folders dragged onto the page opened from disk', () => {
  test('a real drag of a real folder gives its MIDI files, each as the command line does', async (t) => {
    if (!chromium) {
      t.skip(`${browserName}'s driver cannot drag files from disk onto a page`);
      return;
    }
    const { page } = await openPage(pathToFileURL(pagePath).href);
    const tree = makeTree();
    const cdp = await page.createCDPSession();
    const data = { items: [], files: [tree, join(examples, 'scale.mid')], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await cdp.send('Input.dispatchDragEvent', { type, x: 100, y: 100, data });
    }
    await waitForRows(page, 4);
    const rows = await rowsOf(page);
    assert.deepEqual(rows.map((row) => row.name),
      ['My MIDI/Folk/Ballads/theme.mid', 'My MIDI/bad.mid', 'My MIDI/song.kar', 'scale.mid']);
    // A single download carries the file's own name; the ZIP, the folders.
    assert.deepEqual(rows.map((row) => row.download),
      ['theme-expanded.mid', null, 'song-expanded.kar', 'scale-expanded.mid']);
    assert.equal(await page.$eval('#intake', (p) => p.textContent),
      '4 MIDI files found, 2 other files skipped.');
    const { entries } = await downloadZip(page);
    assert.deepEqual(Object.keys(entries), ['My MIDI/Folk/Ballads/theme-expanded.mid',
      'My MIDI/song-expanded.kar', 'scale-expanded.mid']);
    assert.ok(Buffer.from(entries['My MIDI/song-expanded.kar']).equals(
      runCli(join(tree, 'song.kar'), work).bytes));
    await page.close();
  });

  test('a chosen folder with no MIDI file says so, and the ZIP of one folder is named after it', async (t) => {
    if (!chromium) {
      t.skip(`${browserName}'s driver cannot choose a folder for a file input`);
      return;
    }
    const { page } = await openPage(pathToFileURL(pagePath).href);
    const empty = join(mkdtempSync(join(work, 'empty-')), 'Only notes');
    mkdirSync(empty);
    writeFileSync(join(empty, 'notes.txt'), 'not MIDI');
    writeFileSync(join(empty, '._tune.mid'), 'attributes');
    await (await page.$('#folder')).uploadFile(empty);
    await page.waitForFunction(() => document.getElementById('intake').textContent !== '');
    assert.equal(await page.$eval('#intake', (p) => p.textContent),
      'No MIDI file in “Only notes”: 2 other files skipped.');
    assert.equal(await page.$$eval('#results tbody tr', (rows) => rows.length), 0);
    await (await page.$('#folder')).uploadFile(makeTree('Songs'));
    await waitForRows(page, 3);
    const zip = await downloadZip(page);
    assert.equal(zip.name, 'Songs-expanded.zip');
    await page.close();
  });
});

describe('a folder chosen with the browser\'s folder picker', () => {
  test('is read a file at a time, in order, MIDI files only, and names the ZIP', async (t) => {
    if (!chromium) {
      t.skip(`${browserName} has no folder picker: its folder button is a file input`);
      return;
    }
    // Served: a page opened from disk has no origin-private file system.
    const { page } = await openPage(serverUrl);
    // The folder the user would choose, made in the origin-private file
    // system.
    await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const root = await navigator.storage.getDirectory();
      const folder = await root.getDirectoryHandle(`Picked ${Date.now()}`, { create: true });
      const write = async (dir, name, data) => {
        const writable = await (await dir.getFileHandle(name, { create: true })).createWritable();
        await writable.write(data);
        await writable.close();
      };
      const sub = await folder.getDirectoryHandle('Folk', { create: true });
      await write(sub, 'theme.mid', bytes);
      await write(sub, '._theme.mid', new Uint8Array([0]));
      await write(folder, 'a tune.MID', bytes);
      await write(folder, 'notes.txt', new Uint8Array([0]));
      await write(folder, 'z.kar', bytes);
      window.picked = folder.name;
      window.showDirectoryPicker = async () => folder;
    }, example().toString('base64'));
    await page.click('label[for=folder]');
    await waitForRows(page, 3);
    const picked = await page.evaluate(() => window.picked);
    const rows = await rowsOf(page);
    assert.deepEqual(rows.map((row) => row.name),
      [`${picked}/Folk/theme.mid`, `${picked}/a tune.MID`, `${picked}/z.kar`]);
    assert.ok(rows.every((row) => row.state === 'expanded'));
    await page.waitForFunction(() => /found, /.test(document.getElementById('intake').textContent));
    assert.equal(await page.$eval('#intake', (p) => p.textContent), '3 MIDI files found, 2 other files skipped.');
    const zip = await downloadZip(page);
    assert.equal(zip.name, `${picked}-expanded.zip`);
    assert.ok(Buffer.from(zip.entries[`${picked}/z-expanded.kar`]).equals(runCli(join(examples, 'scale.mid'), work).bytes));
    await page.close();
  });
});

describe('a run under way', () => {
  test('"Download all" pressed during a run waits for it, and the ZIP holds every file', async () => {
    const { page } = await openPage(serverUrl);
    const paths = [join(examples, 'scale.mid'), join(examples, 'scale.mid'), largePath()];
    await (await page.$('#files')).uploadFile(...paths);
    // One file done (so "Download all" is offered), the large one copying.
    await page.waitForFunction(() => {
      const rows = document.querySelectorAll('#results tbody tr');
      return rows.length === 3 && rows[0].dataset.state === 'expanded' && rows[2].dataset.state !== 'expanded';
    });
    const { entries } = await (async () => {
      const zip = downloadZip(page);
      await page.waitForFunction(() => /will be made when/.test(document.getElementById('zip-status').textContent));
      const said = await page.$eval('#zip-status', (s) => s.textContent);
      assert.match(said, /^The ZIP will be made when the [0-9]+ files? still to do (is|are) done\.$/);
      assert.equal(await page.$eval('#download-all', (b) => b.disabled), true);
      // The run's progress, overall.
      const run = await page.evaluate(() => ({ hidden: document.getElementById('run').hidden,
        words: document.getElementById('overall-words').textContent }));
      assert.equal(run.hidden, false);
      assert.match(run.words, /^[12] of 3 files$/);
      return zip;
    })();
    assert.deepEqual(Object.keys(entries), ['scale-expanded.mid', 'scale (2)-expanded.mid', 'large-expanded.mid']);
    assert.equal(await page.$eval('#zip-status', (s) => s.textContent).then((s) => /^The ZIP of 3 files is ready/.test(s)), true);
    await page.close();
  });

  test('the summary counts the file being copied as still to do, and the bar fills', async () => {
    const { page } = await openPage(serverUrl);
    await watchProgress(page);
    await (await page.$('#files')).uploadFile(largePath());
    await page.waitForFunction(() => document.querySelector('#results tbody tr')?.dataset.state === 'copying');
    // A file given and done meanwhile: the summary is written again while
    // the large file is copied.
    await (await page.$('#files')).uploadFile(join(examples, 'scale.mid'));
    await page.waitForFunction(() => /^1 expanded/.test(document.getElementById('summary').textContent));
    const during = await page.evaluate(() => ({ summary: document.getElementById('summary').textContent,
      clear: document.getElementById('clear').disabled,
      copying: document.querySelector('#results tbody tr').dataset.state }));
    if (during.copying === 'copying') {
      assert.match(during.summary, /1 still to do\.$/);
      assert.equal(during.clear, true, 'Clear is offered during a copy');
    }
    await waitForRows(page, 2);
    const { positions } = await page.evaluate(() => window.progress);
    assert.equal(during.copying, 'copying', 'the large file was done before the small one');
    assert.ok(positions.length > 2, `${positions.length} positions`);
    assert.equal(positions[positions.length - 1], 1, 'the bar is full at the end');
    assert.doesNotMatch(await page.$eval('#summary', (p) => p.textContent), /still to do/);
    await page.close();
  });

  test('Cancel stops the run and keeps what is done', async () => {
    const { page } = await openPage(serverUrl);
    const many = Array.from({ length: 40 }, (_, i) => writeInput(`small${i}.mid`, example()));
    // The small files never reach a worker, so that Cancel always finds
    // them still to do, however fast the large one is copied.
    await page.evaluate(() => {
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (message, ...rest) {
        if (!/^small/.test(message?.file?.name ?? '')) post.call(this, message, ...rest);
      };
    });
    await (await page.$('#files')).uploadFile(writeInput('kept.mid', example()), largePath(), ...many);
    await page.waitForFunction(() => document.querySelector('#results tbody tr')?.dataset.state === 'expanded' &&
      !document.getElementById('run').hidden);
    await page.click('#cancel');
    await page.waitForFunction(() => document.getElementById('run').hidden);
    const rows = await rowsOf(page);
    assert.equal(rows.length, 42);
    assert.equal(rows[0].state, 'expanded');
    assert.ok(rows.every((row) => [...finalStates, 'cancelled'].includes(row.state)), 'a row left unfinished');
    const cancelled = rows.filter((row) => row.state === 'cancelled').length;
    assert.ok(cancelled >= 40, `${cancelled} cancelled`);
    const summary = await page.$eval('#summary', (p) => p.textContent);
    assert.match(summary, new RegExp(`${cancelled} not copied \\(cancelled\\)`));
    assert.equal(await page.$eval('#run', (r) => r.hidden), true);
    assert.equal(await page.$eval('#clear', (b) => b.disabled), false);
    // What was done is kept, and a new file is copied.
    const [row] = await expand(page, [join(examples, 'scale.mid')]);
    assert.equal(row.state, 'expanded');
    await page.close();
  });

  test('Clear while the ZIP is being made: no ZIP comes, and nothing says one is ready', async () => {
    const { page } = await openPage(serverUrl);
    await expand(page, [join(examples, 'scale.mid'), join(examples, 'scale.mid')]);
    await page.evaluate(() => {
      window.zipped = [];
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        if (this.download.endsWith('.zip')) return window.zipped.push(this.download);
        return click.call(this);
      };
      document.getElementById('download-all').click();
      document.getElementById('clear').click();
    });
    await new Promise((done) => setTimeout(done, 1000));
    assert.deepEqual(await page.evaluate(() => window.zipped), []);
    assert.equal(await page.$eval('#zip-status', (s) => s.textContent), '');
    await page.close();
  });
});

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
    await page.click('#summary button');
    const shown = await page.$$eval('#results tbody tr', (all) => all
      .filter((r) => getComputedStyle(r).display !== 'none').map((r) => r.dataset.name));
    assert.deepEqual(shown, ['riff.mid', 'cut.mid']);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'riff.mid');
    assert.equal(await page.$eval('#attention-only', (c) => c.checked), true);
    await page.click('#attention-only');
    assert.equal(await page.$$eval('#results tbody tr', (all) =>
      all.filter((r) => getComputedStyle(r).display !== 'none').length), 32);
    await page.close();
  });

  test('one file over the memory budget is still copied, alone', async () => {
    const { page } = await openPage(serverUrl);
    // The page is told the file is 600 MiB; three times that is past the
    // budget of copies at once, which must never keep a lone file waiting.
    await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const file = new File([bytes], 'told-large.mid');
      Object.defineProperty(file, 'size', { value: 600 * 1024 * 1024 });
      const files = new DataTransfer();
      files.items.add(file);
      const drop = new DragEvent('drop', { dataTransfer: files, cancelable: true, bubbles: true });
      Object.defineProperty(drop.dataTransfer, 'items', { value: [{ kind: 'file', getAsFile: () => file }] });
      document.body.dispatchEvent(drop);
    }, example().toString('base64'));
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

describe('the run\'s report', () => {
  test('a CSV of every file is in the ZIP and offered alone, the same', async () => {
    const { page } = await openPage(serverUrl);
    const paths = [join(examples, 'scale.mid'), writeInput('=SUM(A1).mid', Buffer.from('RIFF....'))];
    await expand(page, paths);
    const { report } = await downloadZip(page);
    const lines = report.replace(/^\ufeff/, '').trimEnd().split('\r\n');
    assert.equal(lines[0], 'file,result,code,reason,bytes before,bytes after,status bytes added,bytes left out');
    assert.equal(lines[1], 'scale.mid,expanded,0,,82,88,6,0');
    assert.match(lines[2], /^'=SUM\(A1\)\.mid,refused,-5,"This is not a Standard MIDI File/);
    assert.equal(lines.length, 3);
    const alone = await page.evaluate(() => new Promise((done) => {
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        if (this.download === 'smfexpand-report.csv') return done(this.href);
        return click.call(this);
      };
      document.getElementById('report').click();
    }));
    assert.equal((await fetchBytes(page, alone)).toString('utf8'), report);
    await page.close();
  });

  test('leaving with results not saved asks first; once saved, it does not', async () => {
    const { page } = await openPage(serverUrl);
    const asks = () => page.evaluate(() => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(await asks(), false);
    await expand(page, [join(examples, 'scale.mid')]);
    assert.equal(await asks(), true);
    await downloadZip(page);
    await page.waitForFunction(() => /is ready/.test(document.getElementById('zip-status').textContent));
    assert.equal(await asks(), false);
    await page.close();
  });
});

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
    assert.ok(['zip-status', 'download-all'].includes(after), `focus went to ${after || 'the page'}`);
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

describe('"Save all into a folder"', () => {
  // The folder the user would choose: one of the origin-private file
  // system, and the same one each time it is asked for. `refuse` names a
  // file that cannot be written there.
  const chooseFolder = (page, refuse = null) => page.evaluate(async (refused) => {
    const root = await navigator.storage.getDirectory();
    const folder = await root.getDirectoryHandle(`chosen-${Date.now()}`, { create: true });
    window.asked = 0;
    window.showDirectoryPicker = async () => {
      window.asked += 1;
      if (!refused) return folder;
      return new Proxy(folder, { get(target, key) {
        if (key === 'getFileHandle') {
          return (name, options) => (name === refused
            ? Promise.reject(new DOMException('Name is too long.', 'TypeError'))
            : target.getFileHandle(name, options));
        }
        const value = target[key];
        return typeof value === 'function' ? value.bind(target) : value;
      } });
    };
    window.chosen = folder;
  }, refuse);
  const saved = (page) => page.evaluate(async () => {
    const out = {};
    for await (const [name, handle] of window.chosen.entries()) {
      out[name] = [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
    }
    return out;
  });
  const status = async (page, pattern) => {
    await page.waitForFunction((source) => new RegExp(source).test(
      document.getElementById('zip-status').textContent), {}, pattern.source);
    return page.$eval('#zip-status', (s) => s.textContent);
  };

  test('saves every file once, asks before replacing, and says which file failed', async (t) => {
    if (!chromium) {
      t.skip(`${browserName} cannot write into a folder the user chooses`);
      return;
    }
    const { page } = await openPage(serverUrl);
    const dialogs = [];
    let answer = false;
    page.on('dialog', async (dialog) => {
      dialogs.push(dialog.message());
      await (answer ? dialog.accept() : dialog.dismiss());
    });
    const paths = [join(examples, 'scale.mid'), writeInput('song.mid', Buffer.concat([header(1), track(hex('00C001 0002 00FF2F00'))]))];
    await expand(page, paths);
    await chooseFolder(page);
    // Pressed twice at once: one save.
    await page.evaluate(() => {
      const button = document.getElementById('save-folder');
      button.click();
      button.click();
    });
    assert.match(await status(page, /^Saved/), /^Saved 2 files into “chosen-\d+”\.$/);
    assert.equal(await page.evaluate(() => window.asked), 1);
    const files = await saved(page);
    assert.deepEqual(Object.keys(files).sort(), ['scale-expanded.mid', 'song-expanded.mid']);
    paths.forEach((path, i) => assert.deepEqual(files[['scale-expanded.mid', 'song-expanded.mid'][i]],
      [...runCli(path, work).bytes]));
    // Again into the same folder: asked first, and refused, nothing written.
    await page.click('#save-folder');
    assert.equal(await status(page, /^Nothing was saved/), 'Nothing was saved: the files there were kept.');
    assert.equal(dialogs.length, 1);
    assert.match(dialogs[0], /^2 files of the same names are already in “chosen-\d+”, scale-expanded\.mid among them\. Replace them\?$/);
    answer = true;
    await page.click('#save-folder');
    assert.match(await status(page, /^Saved/), /^Saved 2 files/);
    // A folder that refuses a name: which file, and how many were saved.
    await chooseFolder(page, 'song-expanded.mid');
    await page.click('#save-folder');
    assert.equal(await status(page, /could not be saved/),
      'Saved 1 of 2 files; “song-expanded.mid” could not be saved: Name is too long.');
    assert.equal(await page.$eval('#save-folder', (b) => b.disabled), false);
    await page.close();
  });
});
