// Collecting the results: the run's report, the question on leaving, the
// ZIP cleared while it is made, and "Save all into a folder".
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import {
  browserName, examples, root, serverUrl, openPage, expand, waitForRows, downloadZip, fetchBytes,
  runCli, writeInput, work, hold, release, leaveAsks, chooseFolder,
} from './harness.mjs';
import { hex, header, track } from './midi.mjs';

const chromium = browserName === 'chromium';
const batch = process.env.SMFEXPAND_BATCH || join(root, 'build/release/smfexpand-batch');

// A CSV's lines as lists of cells (RFC 4180: a quoted cell holds commas,
// line breaks and its quotes doubled; lines end in CRLF).
function csvRows(text) {
  const rows = [];
  let row = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted && c === '"' && text[i + 1] === '"') {
      cell += '"';
      i++;
    } else if (c === '"') {
      quoted = !quoted;
    } else if (!quoted && c === ',') {
      row.push(cell);
      cell = '';
    } else if (!quoted && c === '\r' && text[i + 1] === '\n') {
      rows.push([...row, cell]);
      row = [];
      cell = '';
      i++;
    } else {
      cell += c;
    }
  }
  return rows;
}

describe('the run\'s report', () => {
  test('a CSV of every file is in the ZIP and offered alone, the same', async () => {
    const { page } = await openPage(serverUrl);
    const paths = [join(examples, 'scale.mid'), writeInput('=SUM(A1).mid', Buffer.from('RIFF....'))];
    await expand(page, paths);
    const { report } = await downloadZip(page);
    const lines = report.replace(/^\ufeff/, '').trimEnd().split('\r\n');
    assert.equal(lines[0],
      'file,result,code,reason,bytes before,bytes after,status bytes added,bytes left out,output,lines');
    assert.equal(lines[1], 'scale.mid,expanded,0,,82,88,6,0,scale-expanded.mid,');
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

  test('names each copy as the ZIP does, with the tool\'s lines, in smfexpand-batch\'s columns', async () => {
    // A folder of files whose copies all differ, one in a folder of its
    // own, a twin of its name beside it, and one refused.
    const tree = join(mkdtempSync(join(work, 'report-')), 'Songs');
    mkdirSync(join(tree, 'Folk'), { recursive: true });
    const files = {
      'Folk/scale.mid': readFileSync(join(examples, 'scale.mid')),
      'Folk/scale.MID': Buffer.concat([header(1), track(hex('00C001 0002 0003 00FF2F00'))]),
      'bad.mid': Buffer.from('RIFF....'),
      'one.kar': Buffer.concat([header(1), track(hex('00C001 0002 00FF2F00'))]),
    };
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(tree, name), bytes);
    const { page } = await openPage(serverUrl);
    await chooseFolder(page, tree);
    await waitForRows(page, 4);
    const { entries, report } = await downloadZip(page);
    const [columns, ...rows] = csvRows(report.replace(/^\ufeff/, ''));
    const named = (cells) => Object.fromEntries(columns.map((column, i) => [column, cells[i]]));
    const lines = rows.map(named);
    assert.deepEqual(lines.map((line) => line.file).sort(), Object.keys(files).map((name) => `Songs/${name}`).sort());
    for (const line of lines) {
      const expected = runCli(join(dirname(tree), line.file), work);
      if (expected.code === 0) {
        assert.ok(entries[line.output], `${line.file}: ${line.output} is not in the ZIP`);
        assert.ok(Buffer.from(entries[line.output]).equals(expected.bytes), `${line.file}: ${line.output} is not its copy`);
      } else {
        assert.equal(line.output, '', line.file);
      }
      assert.equal(line.lines, expected.lines.join('\n'), line.file);
    }
    assert.deepEqual(lines.map((line) => line.output).filter(Boolean).sort(), Object.keys(entries).sort());
    assert.ok(lines.some((line) => line.output.startsWith('Songs/Folk/')), lines.map((line) => line.output).join(' '));
    // smfexpand-batch's report of the same folder: the same columns, and
    // the same lines of each file.
    assert.ok(existsSync(batch), `${batch} is missing: build the release preset first`);
    const batchReport = join(dirname(tree), 'batch.csv');
    const run = spawnSync(batch, ['--check', '--jobs', '1', '--report', batchReport, tree],
      { encoding: 'utf8', timeout: 60000, maxBuffer: 1 << 20, killSignal: 'SIGKILL' });
    assert.equal(run.error, undefined);
    assert.equal(run.status, 1, run.stderr);
    const batchText = readFileSync(batchReport, 'utf8');
    assert.equal(batchText.split('\r\n')[0], report.split('\r\n')[0]);
    const batchLines = new Map(csvRows(batchText.replace(/^\ufeff/, '')).slice(1).map(named)
      .map((line) => [line.file.slice(dirname(tree).length + 1), line.lines]));
    for (const line of lines) assert.equal(line.lines, batchLines.get(line.file), line.file);
    assert.match(lines.find((line) => line.file === 'Songs/bad.mid').lines, /\n/, 'the refused file\'s lines');
    await page.close();
  });

  test('leaving asks first during a run and while a result is not saved, by its link or the ZIP', async () => {
    const { page } = await openPage(serverUrl);
    assert.equal(await leaveAsks(page), false);
    // During a run, before any result.
    await hold(page, 0);
    await (await page.$('#files')).uploadFile(join(examples, 'scale.mid'), join(examples, 'scale.mid'));
    await page.waitForFunction(() => document.querySelectorAll('#results tbody tr[data-state=waiting]').length === 2);
    assert.equal(await leaveAsks(page), true, 'leaving during a run does not ask');
    await release(page);
    await waitForRows(page, 2);
    assert.equal(await leaveAsks(page), true);
    // One saved by its own link (the browser's download left out): the
    // other is still not saved.
    await page.evaluate(() => {
      window.addEventListener('click', (event) => event.preventDefault(), { once: true });
      document.querySelector('#results a[download]').click();
    });
    assert.equal(await leaveAsks(page), true);
    await page.evaluate(() => {
      window.addEventListener('click', (event) => event.preventDefault(), { once: true });
      document.querySelectorAll('#results a[download]')[1].click();
    });
    assert.equal(await leaveAsks(page), false, 'files saved by their links count as unsaved');
    // A new result, saved in the ZIP.
    await expand(page, [join(examples, 'scale.mid')]);
    assert.equal(await leaveAsks(page), true);
    await downloadZip(page);
    await page.waitForFunction(() => /is ready/.test(document.getElementById('zip-status').textContent));
    assert.equal(await leaveAsks(page), false);
    await page.close();
  });

  test('Clear while the ZIP is being made: no ZIP comes of it, and nothing says one is ready', async () => {
    const { page } = await openPage(serverUrl);
    await expand(page, [join(examples, 'scale.mid'), join(examples, 'scale.mid')]);
    // Every ZIP the page offers, and everything its status says.
    await page.evaluate(() => {
      window.zipped = [];
      window.said = [];
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        if (this.download.endsWith('.zip')) return window.zipped.push(this.download);
        return click.call(this);
      };
      const status = document.getElementById('zip-status');
      new MutationObserver(() => window.said.push(status.textContent))
        .observe(status, { childList: true, characterData: true, subtree: true });
      document.getElementById('download-all').click();
      document.getElementById('clear').click();
    });
    assert.equal(await page.$eval('#zip-status', (s) => s.textContent), '');
    // Another ZIP, made and offered after: the first would have come
    // before it.
    await expand(page, [join(examples, 'scale.mid')]);
    await page.click('#download-all');
    await page.waitForFunction(() => /is ready/.test(document.getElementById('zip-status').textContent));
    assert.deepEqual(await page.evaluate(() => window.zipped), ['smfexpand-expanded.zip']);
    // The status, from Clear on (WebKit tells the first ZIP's start too):
    // nothing of the first ZIP after it.
    const said = (await page.evaluate(() => window.said)).filter((text) => !/^Making the ZIP: /.test(text))
      .map((text) => text.replace(/ \(.*\)\.$/, ''));
    assert.deepEqual(said.slice(said.indexOf('')), ['', 'Making the ZIP of 1 file…', 'The ZIP of 1 file is ready']);
    assert.ok(said.indexOf('') <= 1, said.join(' | '));
    await page.close();
  });
});

describe('"Save all into a folder"', () => {
  // The folder the user would choose: one of the origin-private file
  // system, and the same one each time it is asked for. `refuse` names a
  // file that cannot be written there.
  // `refuse` names a file the folder will not make; with `atWrite`, it
  // makes it and then refuses to write it, as Chromium does when a name
  // leaves no room for its ".crswap".
  const chooseFolder = (page, refuse = null, atWrite = false) => page.evaluate(async (refused, late) => {
    const root = await navigator.storage.getDirectory();
    const folder = await root.getDirectoryHandle(`chosen-${Date.now()}`, { create: true });
    window.asked = 0;
    window.showDirectoryPicker = async () => {
      window.asked += 1;
      if (!refused) return folder;
      return new Proxy(folder, { get(target, key) {
        if (key === 'getFileHandle' && late) {
          return async (name, options) => {
            const handle = await target.getFileHandle(name, options);
            if (name !== refused) return handle;
            return { kind: 'file', name, createWritable: () => Promise.reject(
              new DOMException('An operation that depends on state failed.', 'InvalidStateError')) };
          };
        }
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
  }, refuse, atWrite);
  // Every file saved, by its path in the folder chosen.
  const saved = (page) => page.evaluate(async () => {
    const out = {};
    const walk = async (folder, within) => {
      for await (const [name, handle] of folder.entries()) {
        if (handle.kind === 'directory') await walk(handle, `${within}${name}/`);
        else out[within + name] = [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
      }
    };
    await walk(window.chosen, '');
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
    // One that makes the first file and cannot write it: the save goes on,
    // and no empty file is left.
    await chooseFolder(page, 'scale-expanded.mid', true);
    await page.click('#save-folder');
    assert.equal(await status(page, /“scale-expanded.mid” could not be saved/),
      'Saved 1 of 2 files; “scale-expanded.mid” could not be saved: An operation that depends on state failed.');
    assert.deepEqual(Object.keys(await saved(page)), ['song-expanded.mid']);
    // A folder's names, written for real, as Chromium requires of a folder
    // on disk: no white space or "~" at either end of a part, no format
    // character (joiners, a soft hyphen, a flag's tags), no link's
    // extension, room left for the browser's own suffix; and no
    // two files under one name.
    await page.click('#clear');
    const names = [
      [`${'n'.repeat(250)}.mid`, `${'n'.repeat(244 - '-expanded.mid'.length)}-expanded.mid`],
      [' leading space.mid', 'leading space-expanded.mid'],
      [' lead folder /in.mid', 'lead folder/in-expanded.mid'],
      ['\u{1F468}\u200d\u{1F469}\u200d\u{1F467} family.mid', '\u{1F468}\u{1F469}\u{1F467} family-expanded.mid'],
      ['\u{1F468}\u{1F469}\u{1F467} family.mid', '\u{1F468}\u{1F469}\u{1F467} family (2)-expanded.mid'],
      ['می\u200cخواهم/എന്\u200dറെ പാട്ട്.mid', 'میخواهم/എന്റെ പാട്ട്-expanded.mid'],
      ['लक्\u200dष्मी भजन.mid', 'लक्ष्मी भजन-expanded.mid'],
      ['~tilde.mid', '_tilde-expanded.mid'],
      ['soft\u00adhyphen.mid', 'softhyphen-expanded.mid'],
      ['\u{1F3F4}\u{E0067}\u{E0062}\u{E0065}\u{E006E}\u{E0067}\u{E007F} eng.mid', '\u{1F3F4} eng-expanded.mid'],
      ['link.lnk/in.mid', 'link.lnk_/in-expanded.mid'],
    ];
    const tree = join(mkdtempSync(join(work, 'names-')), 'Kept');
    for (const [path] of names) {
      mkdirSync(dirname(join(tree, path)), { recursive: true });
      writeFileSync(join(tree, path), readFileSync(paths[0]));
    }
    await (await page.$('#folder')).uploadFile(tree);
    await waitForRows(page, names.length);
    await chooseFolder(page);
    await page.click('#save-folder');
    // Each name changed so is counted, the ZIP's kept as it is.
    const changed = names.filter(([given]) => /\p{Cf}|~|\.lnk\//u.test(given)).length;
    assert.match(await status(page, /^Saved/), new RegExp(`^Saved ${names.length} files into “chosen-\\d+”\\. ` +
      `${changed} names were changed to names a folder on disk allows, “.+” to “.+” among them; ` +
      'the ZIP keeps them as they are\\.$'));
    const written = await saved(page);
    assert.deepEqual(Object.keys(written).sort(), names.map(([, name]) => `Kept/${name}`).sort());
    for (const [name, bytes] of Object.entries(written)) {
      assert.deepEqual(bytes, [...runCli(paths[0], work).bytes], name);
      for (const part of name.split('/')) assert.doesNotMatch(part, /\p{Cf}|^[\s~]|[\s~]$|\.lnk$/u, name);
    }
    await page.close();
  });

  test('pressed during a run, saves every file once it is over, and leaving then asks no more', async (t) => {
    if (!chromium) {
      t.skip(`${browserName} cannot write into a folder the user chooses`);
      return;
    }
    const { page } = await openPage(serverUrl);
    await chooseFolder(page);
    await hold(page, 1);
    const paths = [join(examples, 'scale.mid'), writeInput('held.mid', readFileSync(join(examples, 'scale.mid')))];
    await (await page.$('#files')).uploadFile(...paths);
    await page.waitForFunction(() => document.getElementById('overall-words').textContent === '1 of 2 files');
    await page.click('#save-folder');
    assert.equal(await status(page, /will be saved when/), 'The files will be saved when the 1 file still to do is done.');
    assert.deepEqual(Object.keys(await saved(page)), []);
    await release(page);
    assert.match(await status(page, /^Saved/), /^Saved 2 files into “chosen-\d+”\.$/);
    assert.equal(await page.evaluate(() => window.asked), 1);
    const files = await saved(page);
    assert.deepEqual(Object.keys(files).sort(), ['held-expanded.mid', 'scale-expanded.mid']);
    for (const [i, name] of ['scale-expanded.mid', 'held-expanded.mid'].entries()) {
      assert.deepEqual(files[name], [...runCli(paths[i], work).bytes], name);
    }
    // Every result is saved: leaving loses nothing.
    assert.equal(await leaveAsks(page), false, 'files saved into a folder count as unsaved');
    await page.close();
  });
});
