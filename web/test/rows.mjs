// Odd files and names, and what each row and the summary say of them;
// the ZIP, the folder write and Clear.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import {
  root, examples, browserName, serverUrl, openPage, expand, downloadZip, fetchBytes,
  assertSameAsCli, writeInput, runCli,
} from './harness.mjs';
import { hex, header, track } from './midi.mjs';

describe('odd files and what the page says of them', () => {
  let page;
  before(async () => ({ page } = await openPage(serverUrl)));
  after(async () => page.close());

  const example = () => readFileSync(join(examples, 'scale.mid'));
  const cases = [
    { name: 'empty.mid', bytes: () => Buffer.alloc(0), code: -8, plain: /empty, cut short or damaged/ },
    { name: 'after-meta.mid', bytes: () => Buffer.concat([header(1), track(hex('00FF0100 003C40'))]),
      code: -19, plain: /running status where the MIDI file standard does not allow it.*rather than guess/ },
    { name: 'riff.mid', bytes: () => Buffer.from('RIFF....'), code: -5, plain: /not a Standard MIDI File/ },
    { name: 'back\\slash.mid', bytes: example, code: 0, download: 'back_slash-expanded.mid' },
    { name: '"quoted".mid', bytes: example, code: 0, download: '_quoted_-expanded.mid' },
    { name: '<i>markup&amp;.mid', bytes: example, code: 0, download: '_i_markup&amp;-expanded.mid' },
    { name: 'evil\u202Edim.exe.mid', bytes: example, code: 0, download: 'evildim.exe-expanded.mid',
      shown: 'evil<U+202E>dim.exe.mid' },
    // Joiners are kept where they join two characters, as other scripts
    // and emoji are written: a family, a rainbow flag, Persian ("I want"),
    // Hindi (Lakshmi, with a half KA), Malayalam ("my song"); elsewhere
    // they are shown and left out.
    { name: '\u{1F468}\u200d\u{1F469}\u200d\u{1F467} family.mid', bytes: example, code: 0,
      download: '\u{1F468}\u200d\u{1F469}\u200d\u{1F467} family-expanded.mid' },
    { name: '\u{1F3F3}\ufe0f\u200d\u{1F308}.mid', bytes: example, code: 0, download: '\u{1F3F3}\ufe0f\u200d\u{1F308}-expanded.mid' },
    { name: 'می\u200cخواهم.mid', bytes: example, code: 0, download: 'می\u200cخواهم-expanded.mid' },
    { name: 'लक्\u200dष्मी भजन.mid', bytes: example, code: 0, download: 'लक्\u200dष्मी भजन-expanded.mid' },
    { name: 'എന്\u200dറെ പാട്ട്.mid', bytes: example, code: 0, download: 'എന്\u200dറെ പാട്ട്-expanded.mid' },
    { name: '\u200dlone \u200c.mid', bytes: example, code: 0, download: 'lone-expanded.mid', shown: '<U+200D>lone <U+200C>.mid' },
    // Shown as given, written without the space.
    { name: ' leading space.mid', bytes: example, code: 0, download: 'leading space-expanded.mid' },
    { name: 'Case.mid', bytes: example, code: 0, download: 'Case-expanded.mid' },
    { name: 'case.mid', bytes: example, code: 0, download: 'case (2)-expanded.mid' },
    { name: 'plain.mid', bytes: () => Buffer.concat([header(1), track(hex('00C001 0002 00FF2F00'))].map((b) => b)),
      code: 0, download: 'plain-expanded.mid', note: /\b1 event gained/ },
    { name: 'same.mid', bytes: () => Buffer.concat([header(1), track(hex('00C001 00C002 00FF2F00'))]),
      code: 0, download: 'same-expanded.mid', note: /same as the file/ },
  ];

  test('each row says in words what became of its file, as the CLI does', async () => {
    const paths = cases.map((c) => writeInput(c.name, c.bytes()));
    const rows = await expand(page, paths);
    rows.forEach((row, i) => {
      const c = cases[i];
      assert.equal(row.name, c.name);
      assertSameAsCli(row, paths[i]);
      if (c.plain) assert.match(row.plain, c.plain, c.name);
      if (c.download) assert.equal(row.download, c.download, c.name);
      if (c.note) assert.match(row.text, c.note, c.name);
      if (c.code !== 0) assert.match(row.text, new RegExp(`Refused with code ${c.code}:`));
    });
    // Shown isolated, and its override shown rather than obeyed: it cannot
    // turn the name around.
    const isolated = await page.$$eval('#results td.name bdi', (all) => all.map((bdi) => bdi.textContent));
    assert.deepEqual(isolated, cases.map((c) => c.shown ?? c.name));
    assert.ok(isolated.every((text) => !/[\u202a-\u202e\u2066-\u2069]/.test(text)));
    // So does the report, its UTF-8 byte for byte: a line for each file
    // expanded whose name the CSV need not quote.
    const { reportBytes } = await downloadZip(page);
    cases.forEach((c, i) => {
      if (c.code !== 0 || /[",]/.test(c.name)) return;
      const out = runCli(paths[i], dirname(paths[i])).bytes.length;
      const before = readFileSync(paths[i]).length;
      const line = Buffer.from(`\r\n${c.shown ?? c.name},expanded,0,,${before},${out},${out - before},0,${c.download},\r\n`, 'utf8');
      assert.ok(reportBytes.includes(line), `${c.name}: no line ${line.toString('hex')} in the report`);
    });
    const summary = await page.$eval('#summary', (p) => p.textContent);
    assert.equal(summary, '15 expanded, 1 of them unchanged, 3 refused, 79 status bytes added.');
    const said = await page.$eval('#announce', (live) => live.textContent);
    assert.equal(said, summary);
  });

  test('what a copy leaves out after the last track is counted and said, never as a negative', async () => {
    const { page: own } = await openPage(serverUrl);
    // A note-on, then `n` notes relying on running status.
    const song = (n) => {
      const body = [hex('00903C40')];
      for (let i = 0; i < n; i++) body.push(hex('003C40'));
      body.push(hex('00FF2F00'));
      return Buffer.concat([header(1), track(Buffer.concat(body))]);
    };
    // Numbers as the browser's locale writes them.
    const [n4190, n3000, n27030, n7190, n31230] = await own.evaluate((values) =>
      values.map((value) => new Intl.NumberFormat().format(value)), [4190, 3000, 27030, 7190, 31230]);
    const cases = [
      // As much left out as gained: the file and its copy are the same size.
      [Buffer.concat([song(4190), Buffer.alloc(4190, 0x55)]),
        `${n4190} events gained their status byte. ${n4190} bytes after the last track were left out`],
      // Two songs one after the other: the second is left out.
      [Buffer.concat([song(3000), song(9000)]),
        `${n3000} events gained their status byte. ${n27030} bytes after the last track were left out`],
      // No running status, and bytes after the last track: the copy is not
      // the same as the file.
      [Buffer.concat([song(0), Buffer.alloc(10, 0x55)]),
        'No event relied on running status. 10 bytes after the last track were left out'],
    ];
    const paths = cases.map(([bytes], i) => writeInput(`trailing${i}.mid`, bytes));
    const rows = await expand(own, paths);
    rows.forEach((row, i) => {
      assertSameAsCli(row, paths[i]);
      assert.ok(row.text.split('\n').some((line) => line.startsWith(cases[i][1])), row.text);
    });
    const summary = await own.$eval('#summary', (p) => p.textContent);
    assert.equal(summary, `3 expanded, ${n7190} status bytes added, ` +
      `${n31230} bytes after last tracks left out.`);
    assert.doesNotMatch(await own.$eval('#results', (t) => t.textContent), /[−-]\d/);
    await own.close();
  });

  test('the same file twice gives two rows, numbered in the order given', async () => {
    const path = writeInput('twice.mid', example());
    const rows = await expand(page, [path, path]);
    assert.deepEqual(rows.map((row) => row.download), ['twice-expanded.mid', 'twice (2)-expanded.mid']);
    // Choosing it again works too.
    const [again] = await expand(page, [path]);
    assert.equal(again.download, 'twice (3)-expanded.mid');
  });

  test('"Download all" holds every expanded file, in order, as its row offers it', async () => {
    const links = await page.$$eval('#results tbody tr[data-state=expanded] a[download]',
      (all) => all.map((a) => ({ name: a.getAttribute('download'), href: (a.focus(), a.href) })));
    const { entries, disabled, rawNames } = await downloadZip(page);
    assert.equal(disabled, true, 'the button is disabled while the ZIP is made');
    await page.waitForFunction(() => /is ready/.test(document.getElementById('zip-status').textContent));
    assert.deepEqual(Object.keys(entries), links.map((link) => link.name));
    // Each entry's name is the link's in UTF-8, byte for byte, and said to be.
    assert.deepEqual(rawNames.map(({ bytes }) => bytes.toString('hex')),
      [...links.map((link) => link.name), 'smfexpand-report.csv'].map((name) => Buffer.from(name, 'utf8').toString('hex')));
    assert.ok(rawNames.every(({ utf8 }) => utf8));
    for (const link of links) {
      assert.ok(Buffer.from(entries[link.name]).equals(await fetchBytes(page, link.href)), link.name);
    }
  });

  test('offers to save into a folder only where the browser can write into one', async () => {
    // Where the browser cannot (Firefox, WebKit), the page offers the ZIP.
    const offered = await page.evaluate(() => 'showDirectoryPicker' in window);
    assert.equal(offered, browserName === 'chromium');
    assert.equal(await page.$eval('#save-folder', (b) => b.hidden), !offered);
  });

  test('"Clear" removes every result and frees its memory', async () => {
    const hrefs = await page.$$eval('#results tbody tr[data-state=expanded] a[download]',
      (all) => all.map((a) => (a.focus(), a.href)));
    assert.ok(hrefs.length > 5);
    await page.evaluate(() => {
      window.revoked = [];
      const revoke = URL.revokeObjectURL;
      URL.revokeObjectURL = (url) => { window.revoked.push(url); revoke(url); };
    });
    await page.click('#clear');
    assert.equal(await page.$$eval('#results tbody tr', (rows) => rows.length), 0);
    const revoked = await page.evaluate(() => window.revoked);
    assert.deepEqual(hrefs.filter((href) => !revoked.includes(href)), []);
    assert.equal(await page.$eval('#summary', (p) => p.textContent), '');
    const [row] = await expand(page, [join(examples, 'scale.mid')]);
    assert.equal(row.download, 'scale-expanded.mid');
  });
});
