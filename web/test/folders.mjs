// Folders chosen, dropped and dragged onto the page: every MIDI file
// inside, in order, by its path; the rest counted as skipped; the ZIP
// named after the one folder given.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdirSync, mkdtempSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  browserName, examples, firefox, webkit, work, pagePath, serverUrl, openPage, waitForRows, expand,
  downloadZip, runCli, rowsOf, hold, release, finalStates, chooseFolder,
} from './harness.mjs';
import { hex, header, track } from './midi.mjs';

const chromium = browserName === 'chromium';
const example = () => readFileSync(join(examples, 'scale.mid'));

// WebKit leaves out of a folder, chosen or dropped, every file and folder
// whose name begins with "." (its listings skip them as hidden), and the
// page is not told: here a "._" companion and a folder "...". What each
// test expects of WebKit leaves them out, and the page says, of every
// folder given there, that there may be more and how to give them
// (`dotWords`; the tests of a folder holding such names are at the end).
const listed = (path) => !(webkit && path.split('/').some((part) => part.startsWith('.')));
const dotWords = webkit ? ' This browser leaves out of a folder every file and folder whose name'
  + ' begins with a dot (“.”), as hidden, without telling the page: there may be more.'
  + ' To take such files, choose them with “Choose MIDI files”, or such a folder with'
  + ' “Choose a folder”, asking the file chooser to show hidden files.' : '';
const otherFiles = (n) => (n === 1 ? '1 other file' : `${n} other files`);
// No browser follows a symbolic link inside a folder, nor tells the page of
// one: every folder given says so, in every engine. Chromium's folder
// button may leave out with it a folder inside that a link leads to.
const linkWords = (chosen = false) => ' The browser does not follow symbolic links inside a folder, nor tell the page of them'
  + (chosen && chromium ? ', and may leave out with them a folder inside that a link leads to' : '')
  + ': to take the files a link leads to, give them, or the folder they are in, by themselves.';
// What the page says of every folder given (`chosen`: by the folder
// button), after what it found.
const folderWords = (chosen = false) => dotWords + linkWords(chosen);
// What Chromium's handle of a folder dropped on a page opened from disk
// leaves out, said plainly, with examples of names in other scripts and
// emoji, and the ways that take them all.
const hiddenWords = ' Opened from disk, this browser may leave out of a dropped folder,'
  + ' without telling the page, every file and folder whose name it finds unusual: one with'
  + ' " * : < > ? \\ | or a tab in it; one with an invisible character in it, as many emoji'
  + ' (“\u{1F469}\u200D\u{1F4BB}.mid”) and many Persian and Hindi names'
  + ' (“\u0646\u0627\u0645\u0647\u200C\u0647\u0627.mid”, “\u0915\u094D\u200D\u092F\u093E.mid”) have;'
  + ' one that begins with a space or “~”, or ends with a space, “.” or “~” (a folder “...”);'
  + ' a Windows device name such as CON.mid. The page cannot tell whether it left any out.'
  + ' To take every file, choose the folder with “Choose a folder”, or open this page from a web server.';

// Files and folders dropped on the page. Chromium: a drag through the
// DevTools protocol, carrying the files themselves. Firefox: a real drag
// of them from disk over the X server (display.mjs). WebKit: a real drag of
// files over the X server reaches the page, but WebKitGTK gives the page
// its text/uri-list alone and none of its files (this WebKitGTK, 2.50,
// lets no page see a file dropped on it). So the page's drop handler
// is given a drop event whose DataTransfer holds the File objects WebKit
// makes of the paths (through its driver and a file input of the suite's):
// a folder's entry (webkitGetAsEntry) is then WebKit's own
// FileSystemDirectoryEntry of the folder on disk, which the page walks.
async function dropOnPage(page, paths) {
  if (firefox) {
    await page.dragFiles(paths, { x: 200, y: 200 });
    return;
  }
  if (webkit) {
    await page.evaluate(() => {
      const input = Object.assign(document.createElement('input'), { type: 'file', multiple: true, id: 'suite-drop' });
      document.body.append(input);
    });
    await (await page.$('#suite-drop')).uploadFile(...paths);
    await page.evaluate(() => {
      const input = document.getElementById('suite-drop');
      const transfer = new DataTransfer();
      for (const file of input.files) transfer.items.add(file);
      input.remove();
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    return;
  }
  const cdp = await page.createCDPSession();
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await cdp.send('Input.dispatchDragEvent', { type, x: 100, y: 100, data });
  }
}

// A folder as a collection has it: MIDI files under other names and in
// subfolders, a macOS companion file, a file that is not MIDI.
function collectionTree(name = 'My MIDI') {
  const tree = join(mkdtempSync(join(work, 'tree-')), name);
  mkdirSync(join(tree, 'Folk', 'Ballads'), { recursive: true });
  writeFileSync(join(tree, 'Folk', 'Ballads', 'theme.mid'), example());
  writeFileSync(join(tree, 'Folk', 'Ballads', '._theme.mid'), Buffer.from('Mac OS X attributes'));
  writeFileSync(join(tree, 'song.kar'), Buffer.concat([header(1), track(hex('00C001 0002 00FF2F00'))]));
  writeFileSync(join(tree, 'bad.mid'), Buffer.from('RIFF....'));
  writeFileSync(join(tree, 'notes.txt'), 'not MIDI');
  return tree;
}

describe('folders', () => {
  // A folder holding MIDI files under other names, in subfolders, and a
  // file that is not MIDI.
  function makeTree() {
    const tree = join(mkdtempSync(join(work, 'tree-')), 'tree');
    mkdirSync(join(tree, 'b-sub'), { recursive: true });
    mkdirSync(join(tree, 'a-sub'), { recursive: true });
    const example = readFileSync(join(examples, 'scale.mid'));
    writeFileSync(join(tree, 'b-sub', 'Two.MID'), example);
    writeFileSync(join(tree, 'a-sub', 'one.mid'), example);
    writeFileSync(join(tree, 'top.kar'), example);
    writeFileSync(join(tree, 'notes.txt'), 'not MIDI');
    return tree;
  }
  const expected = [
    ['tree/a-sub/one.mid', 'tree/a-sub/one-expanded.mid'],
    ['tree/b-sub/Two.MID', 'tree/b-sub/Two-expanded.MID'],
    ['tree/top.kar', 'tree/top-expanded.kar'],
  ];

  test('a chosen folder gives every MIDI file inside, and the ZIP keeps its folders', async () => {
    const { page } = await openPage(serverUrl);
    await chooseFolder(page, makeTree());
    await waitForRows(page, 3);
    const rows = await page.$$eval('#results tbody tr', (all) => all.map((r) =>
      [r.dataset.name, r.querySelector('a[download]')?.getAttribute('download')]));
    // A row's link downloads one file, under its own name; the ZIP keeps
    // the folders.
    assert.deepEqual(rows, expected.map(([path, name]) => [path, name.split('/').pop()]));
    const { entries } = await downloadZip(page);
    assert.deepEqual(Object.keys(entries), expected.map(([, name]) => name));
    await page.close();
  });
});

describe('folders dragged onto the page opened from disk', () => {
  test('a real folder dropped gives its MIDI files, each as the command line does', async () => {
    const { page } = await openPage(pathToFileURL(pagePath).href);
    const tree = collectionTree();
    await dropOnPage(page, [tree, join(examples, 'scale.mid')]);
    await waitForRows(page, 4);
    const rows = await rowsOf(page);
    assert.deepEqual(rows.map((row) => row.name),
      ['My MIDI/Folk/Ballads/theme.mid', 'My MIDI/bad.mid', 'My MIDI/song.kar', 'scale.mid']);
    // A single download carries the file's own name; the ZIP, the folders.
    assert.deepEqual(rows.map((row) => row.download),
      ['theme-expanded.mid', null, 'song-expanded.kar', 'scale-expanded.mid']);
    const words = await page.$eval('#intake', (p) => p.textContent);
    if (chromium) {
      // Read through its handles (its entries are refused from disk): the
      // page says the browser may have left names out.
      assert.equal(words, `4 MIDI files found, 2 other files skipped.${hiddenWords}${linkWords()}`);
    } else {
      // Firefox and WebKit give their entries from disk too. Firefox's
      // list every name; WebKit's every name but the companion
      // "._theme.mid", and the page says it may hide some.
      assert.equal(words, `4 MIDI files found, ${otherFiles(listed('._theme.mid') ? 2 : 1)} skipped.${folderWords()}`);
    }
    const { entries } = await downloadZip(page);
    assert.deepEqual(Object.keys(entries), ['My MIDI/Folk/Ballads/theme-expanded.mid',
      'My MIDI/song-expanded.kar', 'scale-expanded.mid']);
    assert.ok(Buffer.from(entries['My MIDI/song-expanded.kar']).equals(
      runCli(join(tree, 'song.kar'), work).bytes));
    await page.close();
  });

  test('a chosen folder with no MIDI file says so, and the ZIP of one folder is named after it', async () => {
    const { page } = await openPage(pathToFileURL(pagePath).href);
    const empty = join(mkdtempSync(join(work, 'empty-')), 'Only notes');
    mkdirSync(empty);
    writeFileSync(join(empty, 'notes.txt'), 'not MIDI');
    writeFileSync(join(empty, '._tune.mid'), 'attributes');
    await chooseFolder(page, empty);
    await page.waitForFunction(() => document.getElementById('intake').textContent !== '');
    assert.equal(await page.$eval('#intake', (p) => p.textContent),
      `No MIDI file in “Only notes”: ${otherFiles(listed('._tune.mid') ? 2 : 1)} skipped.${folderWords(true)}`);
    assert.equal(await page.$$eval('#results tbody tr', (rows) => rows.length), 0);
    await chooseFolder(page, collectionTree('Songs'));
    await waitForRows(page, 3);
    const zip = await downloadZip(page);
    assert.equal(zip.name, 'Songs-expanded.zip');
    await page.close();
  });
});

// Names Chromium's handles leave out of a folder's listing (they are
// "unsafe" to it), which its file input and a dropped folder's entries
// list; each is a MIDI file a real collection may hold: emoji joined into
// one (U+200D), Persian and Hindi names with their joiners (U+200C,
// U+200D), marks of direction and other invisible characters among them.
const oddNames = ['Who?.mid', 'Op. 1: No. 2.mid', 'say "hi".mid', 'star*.mid', '<lt>.mid',
  'back\\slash.mid', 'pipe|.mid', 'tab\t.mid', 'new\nline.mid', 'zero\u200bwidth.mid',
  'RTL \u202egnp.mid', 'iso\u2066late.mid', ' leading space.mid', 'trailing space .mid', 'CON.mid',
  'nul.MID', 'COM1.midi', 'plain.mid', '\u{1F469}\u200D\u{1F4BB}.mid', '\u0646\u0627\u0645\u0647\u200C\u0647\u0627.mid',
  '\u0915\u094D\u200D\u092F\u093E.mid', 'mark\u200e.mid', 'bom\ufeff.mid', 'soft\u00adhyphen.mid', '~tilde.mid'];
// Not a MIDI name (it ends in a space), but hidden too: counted as skipped.
const oddOther = 'trailing.mid ';
const oddFolders = ['dir ', 'CON', 'aux.d', '...', 'Vol. 2.'];
function oddTree() {
  const tree = join(mkdtempSync(join(work, 'odd-')), 'Odd');
  mkdirSync(tree);
  for (const name of oddNames) writeFileSync(join(tree, name), example());
  writeFileSync(join(tree, oddOther), 'not MIDI');
  for (const folder of oddFolders) {
    mkdirSync(join(tree, folder));
    writeFileSync(join(tree, folder, 'in.mid'), example());
  }
  return tree;
}
const oddPaths = [...oddNames.map((name) => `Odd/${name}`),
  ...oddFolders.map((folder) => `Odd/${folder}/in.mid`)].filter(listed).sort();
const sorted = (rows) => rows.map((row) => row.name).sort();

describe('a folder whose names Chromium\'s folder handles leave out', () => {
  for (const from of ['served', 'from disk']) {
    const url = () => (from === 'served' ? serverUrl : pathToFileURL(pagePath).href);

    test(`${from}: the folder button takes every file, though the browser has a folder picker`, async () => {
      const { page } = await openPage(url());
      const tree = oddTree();
      if (chromium) {
        const intake = () => page.$eval('#intake', (p) => p.textContent);
        // The button is the file input, as a user clicks it. The browser
        // reads the whole folder before the page is told, and holds the
        // page's thread meanwhile: the words say so as the button is
        // pressed, and go when no folder is chosen.
        const [refused] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
          page.click('label[for=folder]')]);
        assert.match(await intake(), /^Waiting for the folder chosen: the browser reads all of it before the page is told/);
        await refused.cancel();
        await page.waitForFunction(() => document.getElementById('intake').textContent === '');
        const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
          page.click('label[for=folder]')]);
        assert.match(await intake(), /^Waiting for the folder chosen/);
        await chooser.accept([tree]);
      } else {
        await chooseFolder(page, tree);
      }
      await waitForRows(page, oddPaths.length);
      const rows = await rowsOf(page);
      assert.deepEqual(sorted(rows), oddPaths);
      assert.ok(rows.every((row) => row.state === 'expanded'), JSON.stringify(rows));
      assert.equal(await page.$eval('#intake', (p) => p.textContent),
        `${oddPaths.length} MIDI files found, 1 other file skipped.${folderWords(true)}`);
      const { entries } = await downloadZip(page);
      assert.equal(Object.keys(entries).length, oddPaths.length);
      await page.close();
    });

    test(`${from}: a dropped folder gives every file, or the page says the browser hid some and how to give them`, async () => {
      const { page } = await openPage(url());
      const tree = oddTree();
      // Held back, the run cannot end (and be announced) before the words
      // found are read.
      await hold(page, 0);
      await dropOnPage(page, [tree]);
      await page.waitForFunction(() => / found/.test(document.getElementById('intake').textContent)
        && !/…/.test(document.getElementById('intake').textContent));
      // Told to a screen reader too, before the run ends.
      assert.equal(await page.$eval('#announce', (p) => p.textContent), await page.$eval('#intake', (p) => p.textContent));
      await release(page);
      if (from === 'served' || !chromium) {
        // A dropped folder's entries list them all; Chromium gives them to
        // a served page only, Firefox and WebKit to a page opened from
        // disk too.
        await waitForRows(page, oddPaths.length);
        assert.deepEqual(sorted(await rowsOf(page)), oddPaths);
        assert.equal(await page.$eval('#intake', (p) => p.textContent),
          `${oddPaths.length} MIDI files found, 1 other file skipped.${folderWords()}`);
      } else {
        // Chromium refuses the entries to a page opened from disk, and its
        // handles hide the odd names: the page says so before the run
        // ends, and how to give them.
        assert.equal(await page.$eval('#intake', (p) => p.textContent), `2 MIDI files found.${hiddenWords}${linkWords()}`);

        await waitForRows(page, 2);
        assert.deepEqual(sorted(await rowsOf(page)), ['Odd/plain.mid', 'Odd/trailing space .mid']);
      }
      await page.close();
    });
  }
});

// Chromium gives a served page a dropped folder's handle beside its
// entries: the page takes from the handle the files it lists, and asks
// of their entries only those it leaves out (each entry's file is a round
// trip to the browser's process on the page's thread). The entries' files
// asked are watched through the entries the drop gives.
describe('a folder dropped on the served page in Chromium', () => {
  test('gives every file, those the handle lists read through it, the rest through their entries', async (t) => {
    if (!chromium) {
      t.skip('only Chromium gives a dropped folder\'s handle beside its entries');
      return;
    }
    const { page } = await openPage(serverUrl);
    await page.evaluate(() => {
      window.entryFiles = [];
      const watched = new Set();
      const watch = (entry) => {
        if (!entry) return;
        const proto = Object.getPrototypeOf(entry);
        if (entry.isFile && !watched.has(proto)) {
          watched.add(proto);
          const file = proto.file;
          proto.file = function (...args) {
            window.entryFiles.push(this.fullPath);
            return file.apply(this, args);
          };
        }
        if (entry.isDirectory && !watched.has(proto)) {
          watched.add(proto);
          const createReader = proto.createReader;
          proto.createReader = function () {
            const reader = createReader.call(this);
            const readEntries = reader.readEntries.bind(reader);
            reader.readEntries = (done, failed) => readEntries((list) => {
              list.forEach(watch);
              done(list);
            }, failed);
            return reader;
          };
        }
      };
      const entryOf = DataTransferItem.prototype.webkitGetAsEntry;
      DataTransferItem.prototype.webkitGetAsEntry = function () {
        const entry = entryOf.call(this);
        watch(entry);
        return entry;
      };
    });
    await dropOnPage(page, [oddTree()]);
    await waitForRows(page, oddPaths.length);
    const rows = await rowsOf(page);
    assert.deepEqual(sorted(rows), oddPaths);
    assert.ok(rows.every((row) => row.state === 'expanded'), JSON.stringify(rows));
    // The handle lists, of these, only the two names Chromium finds safe.
    const listed = ['Odd/plain.mid', 'Odd/trailing space .mid'];
    assert.deepEqual((await page.evaluate(() => window.entryFiles)).map((path) => path.slice(1)).sort(),
      oddPaths.filter((path) => !listed.includes(path)));
    await page.close();
  });
});

// Drops a folder as webkitGetAsEntry gives it, named "Slow", of `count`
// MIDI files (the example) whose files the browser gives `ms` apart.
const dropSlowFiles = (page, count, ms) => page.evaluate((base64, n, wait) => {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  window.filesGiven = 0;
  const file = (name) => ({ isFile: true, isDirectory: false, name,
    file: (done) => setTimeout(() => {
      window.filesGiven += 1;
      done(new File([bytes], name));
    }, wait) });
  const slow = { isFile: false, isDirectory: true, name: 'Slow', createReader: () => {
    let read = false;
    return { readEntries: (done) => {
      const batch = read ? [] : Array.from({ length: n }, (_, i) => file(`t${String(i).padStart(3, '0')}.mid`));
      read = true;
      setTimeout(() => done(batch), 0);
    } };
  } };
  const transfer = new DataTransfer();
  const drop = new DragEvent('drop', { dataTransfer: transfer, cancelable: true, bubbles: true });
  Object.defineProperty(transfer, 'items', { value: [{ kind: 'file', webkitGetAsEntry: () => slow,
    getAsFile: () => null }] });
  document.body.dispatchEvent(drop);
}, example().toString('base64'), count, ms);

describe('a folder copied as it is read', () => {
  test('the first files of a dropped folder are copied while the rest are still read', async () => {
    const { page } = await openPage(serverUrl);
    await dropSlowFiles(page, 150, 20);
    // A row is done while the folder is still being read.
    await page.waitForFunction(() => document.querySelector('#results tbody tr[data-state=expanded]'),
      { timeout: 60000 });
    const during = await page.evaluate(() => ({ given: window.filesGiven,
      words: document.getElementById('intake').textContent }));
    assert.ok(during.given < 150, `${during.given} files read before the first was copied`);
    assert.match(during.words, /^Reading “Slow”/);
    await waitForRows(page, 150);
    const rows = await rowsOf(page);
    assert.deepEqual(rows.map((row) => row.name), Array.from({ length: 150 },
      (_, i) => `Slow/t${String(i).padStart(3, '0')}.mid`));
    assert.ok(rows.every((row) => row.state === 'expanded'));
    assert.equal(await page.$eval('#intake', (p) => p.textContent), `150 MIDI files found.${folderWords()}`);
    // The ZIP is named after the folder, and holds every file once.
    const { entries, name } = await downloadZip(page);
    assert.equal(name, 'Slow-expanded.zip');
    assert.equal(Object.keys(entries).length, 150);
    await page.close();
  });

  test('Cancel while the folder is read keeps what was copied, says how many were taken, and reads the rest when asked', async () => {
    const { page } = await openPage(serverUrl);
    await dropSlowFiles(page, 190, 40);
    await page.waitForFunction(() => document.querySelector('#results tbody tr[data-state=expanded]'),
      { timeout: 60000 });
    await page.click('#cancel');
    await page.waitForFunction(() => document.getElementById('run').hidden);
    const rows = await rowsOf(page);
    const given = await page.evaluate(() => window.filesGiven);
    assert.ok(rows.length > 0 && rows.length < 190, `${rows.length} rows`);
    assert.ok(rows.every((row) => ['expanded', 'cancelled'].includes(row.state)), JSON.stringify(rows.map((r) => r.state)));
    const taken = rows.length === 1 ? '1 file found before was' : `${rows.length} files found before were`;
    assert.equal(await page.$eval('#intake', (p) => p.textContent),
      `Reading “Slow” was cancelled before its end: only the ${taken} taken.`
      + ' “Read the rest” takes the files not yet found. Read the rest');
    await new Promise((done) => setTimeout(done, 300));
    assert.ok(await page.evaluate(() => window.filesGiven) <= given + 1, 'the reading went on');
    assert.equal((await rowsOf(page)).length, rows.length);
    // The rest, read when asked: each file the folder holds has one row, in
    // order, and those taken before are not read again (the folder's files
    // are fewer than the rows made at once, 200).
    const before = await page.evaluate(() => window.filesGiven);
    await page.click('#intake button');
    await waitForRows(page, 190);
    const all = await rowsOf(page);
    assert.deepEqual(all.map((row) => row.name), Array.from({ length: 190 },
      (_, i) => `Slow/t${String(i).padStart(3, '0')}.mid`));
    assert.deepEqual(all.slice(0, rows.length), rows);
    assert.ok(all.slice(rows.length).every((row) => row.state === 'expanded'), JSON.stringify(all.map((r) => r.state)));
    assert.equal(await page.evaluate(() => window.filesGiven) - before, 190 - rows.length);
    assert.equal(await page.$eval('#intake', (p) => p.textContent),
      `The rest of “Slow” was read: ${190 - rows.length} more MIDI files found.${folderWords()}`);
    await page.close();
  });
});

describe('Cancel while a folder is read', () => {
  test('shows while the folder is read, stops the reading, and takes none of it', async () => {
    const { page } = await openPage(serverUrl);
    // A dropped folder as webkitGetAsEntry gives it, whose entries come a
    // batch at a time, slowly: 2,000 batches of one MIDI file.
    await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      let batches = 0;
      window.batches = () => batches;
      const file = (name) => ({ isFile: true, isDirectory: false, name,
        file: (done) => done(new File([bytes], name)) });
      const slow = { isFile: false, isDirectory: true, name: 'Slow', createReader: () => ({
        readEntries: (done) => {
          batches += 1;
          setTimeout(() => done(batches > 2000 ? [] : [file(`t${batches}.mid`)]), 10);
        } }) };
      const transfer = new DataTransfer();
      const drop = new DragEvent('drop', { dataTransfer: transfer, cancelable: true, bubbles: true });
      Object.defineProperty(transfer, 'items', { value: [{ kind: 'file', webkitGetAsEntry: () => slow,
        getAsFile: () => null }] });
      document.body.dispatchEvent(drop);
    }, example().toString('base64'));
    await page.waitForFunction(() => /^Reading “Slow”/.test(document.getElementById('intake').textContent)
      && !document.getElementById('run').hidden);
    assert.equal(await page.$eval('#cancel', (b) => b.offsetParent !== null && !b.disabled), true);
    await page.click('#cancel');
    await page.waitForFunction(() => document.getElementById('run').hidden);
    assert.equal(await page.$eval('#intake', (p) => p.textContent),
      'Reading “Slow” was cancelled before its end: none of its files were taken.'
      + ' “Read the rest” takes the files not yet found. Read the rest');
    const stoppedAt = await page.evaluate(() => window.batches());
    assert.ok(stoppedAt < 2000, `${stoppedAt} batches read`);
    await new Promise((done) => setTimeout(done, 200));
    assert.equal(await page.evaluate(() => window.batches()), stoppedAt, 'the reading went on');
    assert.equal(await page.$$eval('#results tbody tr', (rows) => rows.length), 0);
    // The page takes what is given next.
    await expand(page, [join(examples, 'scale.mid')]);
    await page.close();
  });
});

// WebKit leaves names that begin with "." out of its listings of a folder
// (see `listed`), as Chromium's handles leave out the names above: there
// the page says so, before the run ends, and how to give them; and what
// it says works. Chromium lists them, and the page says nothing of them.
describe('a folder holding a name that begins with a dot', () => {
  for (const how of ['chosen', 'dropped']) {
    test(`${how}: gives it, or the page says the browser leaves such names out and how to give them`, async () => {
      const { page } = await openPage(serverUrl);
      const tree = join(mkdtempSync(join(work, 'dot-')), 'Dots');
      mkdirSync(join(tree, '.hidden'), { recursive: true });
      writeFileSync(join(tree, '.dot.mid'), example());
      writeFileSync(join(tree, '.hidden', 'in.mid'), example());
      writeFileSync(join(tree, 'plain.mid'), example());
      // Held back, the run cannot end (and be announced) before the words
      // found are read.
      await hold(page, 0);
      if (how === 'chosen') await chooseFolder(page, tree);
      else await dropOnPage(page, [tree]);
      await page.waitForFunction(() => / found/.test(document.getElementById('intake').textContent)
        && !/…/.test(document.getElementById('intake').textContent));
      const words = await page.$eval('#intake', (p) => p.textContent);
      assert.equal(words, webkit ? `1 MIDI file found.${folderWords(how === 'chosen')}` : `3 MIDI files found.${linkWords(how === 'chosen')}`);
      assert.equal(await page.$eval('#announce', (p) => p.textContent), words);
      await release(page);
      if (!webkit) {
        await waitForRows(page, 3);
        assert.deepEqual(sorted(await rowsOf(page)), ['Dots/.dot.mid', 'Dots/.hidden/in.mid', 'Dots/plain.mid']);
        await page.close();
        return;
      }
      await waitForRows(page, 1);
      assert.deepEqual(sorted(await rowsOf(page)), ['Dots/plain.mid']);
      // As the words say: a file chosen by itself, and a folder chosen,
      // whatever their names.
      await (await page.$('#files')).uploadFile(join(tree, '.dot.mid'));
      await waitForRows(page, 2);
      await chooseFolder(page, join(tree, '.hidden'));
      await waitForRows(page, 3);
      const rows = await rowsOf(page);
      assert.deepEqual(rows.map((row) => [row.name, row.state]),
        [['Dots/plain.mid', 'expanded'], ['.dot.mid', 'expanded'], ['.hidden/in.mid', 'expanded']]);
      const { entries } = await downloadZip(page);
      assert.ok(Buffer.from(entries['.dot-expanded.mid']).equals(runCli(join(tree, '.dot.mid'), work).bytes));
      await page.close();
    });
  }
});

// Symbolic links inside a folder: no browser lists them, chosen or
// dropped, served or from disk, and the page says so of every folder.
describe('a folder holding symbolic links', () => {
  for (const [how, from] of [['chosen', 'served'], ['dropped', 'served'], ['chosen', 'from disk'], ['dropped', 'from disk']]) {
    test(`${how}, ${from}: the page says the browser does not follow the links, and takes the rest`, async () => {
      const { page } = await openPage(from === 'served' ? serverUrl : pathToFileURL(pagePath).href);
      const base = mkdtempSync(join(work, 'links-'));
      const tree = join(base, 'Linked');
      mkdirSync(join(tree, 'sub'), { recursive: true });
      mkdirSync(join(base, 'Elsewhere'));
      writeFileSync(join(tree, 'real.mid'), example());
      writeFileSync(join(tree, 'sub', 'in.mid'), example());
      writeFileSync(join(base, 'Elsewhere', 'far.mid'), example());
      symlinkSync(join(tree, 'real.mid'), join(tree, 'link.mid'));
      symlinkSync(join(base, 'Elsewhere'), join(tree, 'to elsewhere'));
      symlinkSync(join(base, 'gone.mid'), join(tree, 'dangling.mid'));
      await hold(page, 0);
      if (how === 'chosen') await chooseFolder(page, tree);
      else await dropOnPage(page, [tree]);
      await page.waitForFunction(() => / found/.test(document.getElementById('intake').textContent)
        && !/…/.test(document.getElementById('intake').textContent));
      const handle = chromium && how === 'dropped' && from === 'from disk';
      const words = await page.$eval('#intake', (p) => p.textContent);
      assert.equal(words, `2 MIDI files found.${handle ? hiddenWords : ''}${folderWords(how === 'chosen')}`);
      assert.equal(await page.$eval('#announce', (p) => p.textContent), words);
      await release(page);
      await waitForRows(page, 2);
      assert.deepEqual(await rowsOf(page), [
        { name: 'Linked/real.mid', state: 'expanded', download: 'real-expanded.mid' },
        { name: 'Linked/sub/in.mid', state: 'expanded', download: 'in-expanded.mid' },
      ]);
      await page.close();
    });
  }
});

// The same folder given twice would give each of its files a second row,
// numbered " (2)": the page says it was given before, and takes it again
// only when asked; once the page is cleared, it is taken at once.
describe('a folder given again', () => {
  for (const how of ['chosen', 'dropped']) {
    test(`${how}: is said to have been given before, and is taken again only when asked`, async () => {
      const { page } = await openPage(serverUrl);
      const tree = join(mkdtempSync(join(work, 'again-')), 'Again');
      mkdirSync(tree);
      writeFileSync(join(tree, 'a.mid'), example());
      writeFileSync(join(tree, 'b.mid'), example());
      const give = () => (how === 'chosen' ? chooseFolder(page, tree) : dropOnPage(page, [tree]));
      const intake = () => page.$eval('#intake', (p) => p.textContent);
      await give();
      await waitForRows(page, 2);
      assert.equal(await intake(), `2 MIDI files found.${folderWords(how === 'chosen')}`);
      await give();
      const asked = 'A folder named “Again” was given before: taking it again gives each of its files'
        + ' a second row, its output name numbered “(2)”. Take it again';
      await page.waitForFunction((said) => document.getElementById('intake').textContent === said, {}, asked);
      assert.equal(await page.$eval('#announce', (p) => p.textContent), `${asked}.`);
      assert.equal((await rowsOf(page)).length, 2);
      assert.equal(await page.$eval('#run', (bar) => bar.hidden), true);
      await page.click('#intake button');
      await waitForRows(page, 4);
      assert.deepEqual((await rowsOf(page)).map((row) => [row.name, row.download]), [
        ['Again/a.mid', 'a-expanded.mid'], ['Again/b.mid', 'b-expanded.mid'],
        ['Again/a.mid', 'a (2)-expanded.mid'], ['Again/b.mid', 'b (2)-expanded.mid']]);
      assert.equal(await intake(), `2 MIDI files found.${folderWords(how === 'chosen')}`);
      // Cleared, the page has been given nothing: the folder is taken at once.
      await page.click('#clear');
      await page.waitForFunction(() => !document.querySelector('#results tbody tr'));
      await give();
      await waitForRows(page, 2);
      assert.equal(await intake(), `2 MIDI files found.${folderWords(how === 'chosen')}`);
      await page.close();
    });
  }
});

// Every engine, Firefox too (whose driver can give no folder): what the
// page says of a folder's listing follows the browser it runs in. The
// folder is dropped as a browser's entries give one.
describe('what the page says a browser leaves out of a folder', () => {
  test('only WebKit is said to leave out names beginning with a dot', async () => {
    const { page } = await openPage(serverUrl);
    await hold(page, 0);
    await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const tune = { isFile: true, isDirectory: false, name: 'tune.mid', file: (done) => done(new File([bytes], 'tune.mid')) };
      let given = false;
      const folder = { isFile: false, isDirectory: true, name: 'Given', createReader: () => ({
        readEntries: (done) => {
          const batch = given ? [] : [tune];
          given = true;
          setTimeout(() => done(batch));
        } }) };
      const transfer = new DataTransfer();
      Object.defineProperty(transfer, 'items', { value: [{ kind: 'file', webkitGetAsEntry: () => folder,
        getAsFile: () => null }] });
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, cancelable: true, bubbles: true }));
    }, example().toString('base64'));
    await page.waitForFunction(() => / found/.test(document.getElementById('intake').textContent)
      && !/…/.test(document.getElementById('intake').textContent));
    const words = await page.$eval('#intake', (p) => p.textContent);
    assert.equal(words, `1 MIDI file found.${folderWords()}`);
    assert.equal(await page.$eval('#announce', (p) => p.textContent), words);
    await release(page);
    await waitForRows(page, 1);
    assert.deepEqual(sorted(await rowsOf(page)), ['Given/tune.mid']);
    await page.close();
  });
});

// What the page says of a drop that gives it no file, and the buttons it
// names, by their labels on the page.
const noFileWords = (what) => `The browser gave the page no file of this drop${what}.`
  + ' To give files, use “Choose MIDI files” or “Choose a folder”.';
async function assertNoFileSaid(page, what) {
  const words = await page.$eval('#intake', (p) => p.textContent);
  assert.equal(words, noFileWords(what));
  assert.equal(await page.$eval('#announce', (p) => p.textContent), words);
  assert.deepEqual(await page.$$eval('label.button', (labels) => labels.map((label) => label.textContent)),
    ['Choose MIDI files', 'Choose a folder']);
  assert.equal(await page.$$eval('#results tbody tr', (rows) => rows.length), 0);
  assert.equal(await page.$eval('#run', (bar) => bar.hidden), true);
}

// A real drag of files from outside the browser, over the X server the
// suite's Firefox and WebKit run on (Chromium runs headless here). Firefox
// gives the page the files dropped. This WebKitGTK gives the page only the
// drop's text/uri-list and text/html (their data withheld), none of its
// files: the page says so, and which buttons take them.
describe('a real drag of files from outside the browser onto the page', () => {
  test('gives them, or says that the browser gave none and how to give them', async (t) => {
    if (chromium) {
      t.skip('the suite drags over a display in Firefox and WebKit only (Chromium runs headless)');
      return;
    }
    const { page } = await openPage(serverUrl);
    const tree = collectionTree();
    await page.dragFiles([tree, join(examples, 'scale.mid')], { x: 200, y: 200 });
    await page.waitForFunction(() => document.getElementById('intake').textContent !== ''
      && !/…/.test(document.getElementById('intake').textContent));
    const words = await page.$eval('#intake', (p) => p.textContent);
    const given = /^[1-9][\d,]* MIDI files? found/.test(words);
    if (firefox) assert.ok(given, words);
    if (given) {
      // Firefox, or a WebKit that gives a page the files dropped.
      await waitForRows(page, 4);
      assert.deepEqual((await rowsOf(page)).map((row) => row.name),
        ['My MIDI/Folk/Ballads/theme.mid', 'My MIDI/bad.mid', 'My MIDI/song.kar', 'scale.mid']);
    } else {
      // Nothing was given to the page: no count of what it never saw.
      await assertNoFileSaid(page, ', only links');
      // The file button it names takes them.
      const [row] = await expand(page, [join(examples, 'scale.mid')]);
      assert.equal(row.state, 'expanded');
    }
    await page.close();
  });
});

// Drops made by the page's script, in every engine: text, and nothing.
describe('a drop that holds no file', () => {
  test('of text, of a link or of nothing, says the browser gave no file, and the page takes files after', async () => {
    const { page } = await openPage(serverUrl);
    for (const [data, what] of [[{ 'text/plain': 'Op. 1: No. 2.mid' }, ', only text'],
      [{ 'text/uri-list': 'file:///home/me/song.mid' }, ', only links'], [{}, '']]) {
      await page.evaluate((given) => {
        document.getElementById('intake').textContent = '';
        const transfer = new DataTransfer();
        for (const [type, value] of Object.entries(given)) transfer.setData(type, value);
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, data);
      await page.waitForFunction(() => document.getElementById('intake').textContent !== '');
      await assertNoFileSaid(page, what);
    }
    const [row] = await expand(page, [join(examples, 'scale.mid')]);
    assert.equal(row.state, 'expanded');
    await page.close();
  });
});

describe('a path that mixes left-to-right and right-to-left names', () => {
  // The x positions of each text, found in the text of `selector`'s element,
  // as the page lays it out on one line; and that element's text.
  const laidOut = (page, selector, texts) => page.$eval(selector, (element, wanted) => {
    const boxes = wanted.map((text) => {
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(text);
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + text.length);
        const { left, right, top } = range.getBoundingClientRect();
        return { text, left, right, top };
      }
      return { text, missing: true };
    });
    return { boxes, text: element.textContent };
  }, texts);

  // Each box wholly left of the next, all on one line. (Each text begins
  // between two letters of one direction: WebKit's box of a range that
  // begins where the direction changes takes in the letters before.)
  function assertInOrder({ boxes }) {
    const said = JSON.stringify(boxes);
    assert.ok(boxes.every((box) => !box.missing), said);
    assert.ok(boxes.every((box) => Math.abs(box.top - boxes[0].top) < 1), `not on one line: ${said}`);
    for (let i = 1; i < boxes.length; i++) {
      assert.ok(boxes[i - 1].right <= boxes[i].left + 0.5, `${boxes[i - 1].text} is not left of ${boxes[i].text}: ${said}`);
    }
  }

  test('shows its parts left to right, folder before file, and its link\'s name with its ending on the right', async () => {
    const tree = join(mkdtempSync(join(work, 'mixed-')), 'P');
    const folder = 'فارسی';
    const file = 'می\u200cخواهم';
    mkdirSync(join(tree, folder), { recursive: true });
    writeFileSync(join(tree, folder, `${file}.mid`), example());
    const { page } = await openPage(serverUrl);
    await chooseFolder(page, tree);
    await waitForRows(page, 1);
    const path = `P/${folder}/${file}.mid`;
    const name = await laidOut(page, '#results td.name', ['P', folder, file, 'mid']);
    assert.equal(name.text, path);
    assertInOrder(name);
    const link = await laidOut(page, '#results a[download]', ['Download', file, 'expanded.mid']);
    assert.equal(link.text, `Download ${file}-expanded.mid`);
    assertInOrder(link);
    await page.close();
  });
});
