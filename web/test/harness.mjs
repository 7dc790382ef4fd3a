// The harness of the page's suite, its start-up in the browser (the bytes
// of the files it gives are built by midi.mjs): the web page in a real
// browser (headless Chromium through puppeteer-core,
// Firefox over WebDriver BiDi, or WebKit over WebDriver, as
// SMFEXPAND_BROWSER says):
// what it gives for a file must be what `smfexpand SOURCE DEST` prints,
// returns and writes for it. Needs the tests' page (build/web/test-page.html,
// the `web` preset's page with the seam of web/test/seam.js), and the command-line tool and fixture writer of the
// `release` preset; SMFEXPAND_WEB_PAGE, SMFEXPAND_CLI and
// SMFEXPAND_WRITE_FIXTURES name other ones.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { unzipSync } from 'fflate';
import { launchBrowser } from './browsers.mjs';
import { dropOnInput } from './display.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pagePath = process.env.SMFEXPAND_WEB_PAGE || join(root, 'build/web/test-page.html');
export const cli = process.env.SMFEXPAND_CLI || join(root, 'build/release/smfexpand');
export const writeFixtures = process.env.SMFEXPAND_WRITE_FIXTURES ||
  join(root, 'build/release/tests/helpers/write_fixtures');
export const examples = join(root, 'examples');

// The browser of this run: chromium.test.mjs, firefox.test.mjs or
// webkit.test.mjs says.
export const browserName = process.env.SMFEXPAND_BROWSER || 'chromium';
export const firefox = browserName === 'firefox';
export const webkit = browserName === 'webkit';

// What the command line does with a file: its lines, code and DEST.
export function runCli(source, dir) {
  const dest = join(dir, 'cli-dest.mid');
  rmSync(dest, { force: true });
  const run = spawnSync(cli, [source, dest],
    { encoding: 'latin1', timeout: 60000, maxBuffer: 1 << 20, killSignal: 'SIGKILL' });
  assert.equal(run.error, undefined);
  assert.equal(run.stderr, '');
  const lines = run.stdout === '' ? [] : run.stdout.replace(/\n$/, '').split('\n');
  // The shell's status is the code modulo 256.
  const code = run.status > 127 ? run.status - 256 : run.status;
  return { code, lines, bytes: existsSync(dest) ? readFileSync(dest) : null };
}

export let work;
let server;
export let serverUrl;
let browser;

before(async () => {
  for (const needed of [pagePath, cli, writeFixtures]) {
    assert.ok(existsSync(needed), `${needed} is missing: build the web and release presets first`);
  }
  // Scratch files go in the build tree, never in the system's temporary folder.
  const scratch = join(dirname(pagePath), 'scratch');
  mkdirSync(scratch, { recursive: true });
  work = mkdtempSync(join(scratch, 'web-'));
  const html = readFileSync(pagePath);
  server = createServer((request, response) => {
    if (request.url === '/' || request.url === '/index.html') {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end(html);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  serverUrl = `http://127.0.0.1:${server.address().port}/`;
  // Firefox and Chromium with a profile in the build tree.
  browser = await launchBrowser(browserName, { profile: join(work, 'profile') });
});

after(async () => {
  await browser?.close();
  await new Promise((done) => (server ? server.close(done) : done()));
  rmSync(work, { recursive: true, force: true });
});

// Every error a page throws or logs, in any test: each test fails on one.
const pageErrors = [];
export async function takePageErrors() {
  if (webkit) pageErrors.push(...await browser.errors());
  return pageErrors.splice(0);
}
afterEach(async () => {
  assert.deepEqual(await takePageErrors(), [], 'the page reported errors');
});

// Opens the page and records every request made after it has loaded, and
// every error it throws or logs from the start.
export async function openPage(url) {
  const page = await browser.newPage();
  const requests = [];
  page.on('pageerror', (error) => pageErrors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(`console error: ${message.text()}`);
  });
  page.on('error', (error) => pageErrors.push(`page crashed: ${error.message}`));
  // An error event that no exception made (a ResizeObserver's loop) is
  // neither thrown nor logged: it is logged here, to be seen as the rest
  // (WebKit's driver watches every error event already).
  if (!webkit) await page.evaluateOnNewDocument(() => addEventListener('error', (event) => {
    if (!event.error) console.error(`error event: ${event.message}`);
  }));
  // What the page asked for while loading shows that requests are seen.
  const loading = [];
  let loaded = false;
  page.on('request', (request) => (loaded ? requests : loading).push(request.url()));
  await page.goto(url, { waitUntil: 'load' });
  loaded = true;
  // WebKit's driver tells no requests: there they are not known.
  return { page, requests: webkit ? null : requests, loading };
}

export const finalStates = ['expanded', 'refused', 'unreadable', 'cancelled'];

// Waits until the page has `count` rows, every one of them finished.
export async function waitForRows(page, count) {
  await page.waitForFunction(
    (n, states) => {
      const rows = [...document.querySelectorAll('#results tbody tr')];
      // (Not through `dataset`, which a test watches the page never ask.)
      return rows.length === n && rows.every((row) => states.includes(row.getAttribute('data-state')));
    },
    { timeout: 120000 }, count, finalStates);
}

// Waits until the run of `count` files given to a fresh page is over, every
// one of them done, as its bar says ("N of N files", then hidden): for a
// run whose rows are not all made (those far below the view).
export async function waitForRunEnd(page, count) {
  await page.waitForFunction((n) => {
    const all = new Intl.NumberFormat().format(n);
    return document.getElementById('run').hidden &&
      document.getElementById('overall-words').textContent === `${all} of ${all} files`;
  }, { timeout: 120000 }, count);
}

// Gives the page `paths` through its file button and waits for every row.
export async function expand(page, paths) {
  const before = await page.$$eval('#results tbody tr', (rows) => rows.length);
  const input = await page.$('#files');
  await input.uploadFile(...paths);
  await waitForRows(page, before + paths.length);
  const rows = await page.$$eval('#results tbody tr', (all) => all.map((row) => ({
    name: row.dataset.name,
    state: row.dataset.state,
    code: row.dataset.code === undefined ? null : Number(row.dataset.code),
    lines: row.querySelector('pre') ? row.querySelector('pre').textContent.split('\n') : [],
    download: row.querySelector('a[download]')?.getAttribute('download') ?? null,
    plain: row.querySelector('.plain')?.textContent ?? null,
    before: row.querySelector('td.before')?.textContent ?? null,
    after: row.querySelector('td.after')?.textContent ?? null,
    // A row whose group is out of view skips its rendering
    // (content-visibility), and its innerText is then empty: it is read
    // as it shows once in view.
    text: ((r) => {
      r.parentElement.style.contentVisibility = 'visible';
      return r.innerText;
    })(row),
    // A link's URL is made once it is pointed at, focused or clicked.
    href: ((a) => (a ? (a.focus(), a.href) : null))(row.querySelector('a[download]')),
  })));
  const added = rows.slice(before);
  // Sizes are written in the browser's locale.
  const locale = await page.evaluate(() => new Intl.NumberFormat().resolvedOptions().locale);
  for (const row of added) {
    row.locale = locale;
    row.bytes = row.href ? await fetchBytes(page, row.href) : null;
  }
  return added;
}

// Clicks "Download all" and gives the ZIP's entries, taken from the link
// the page clicks (the browser's own download is left out), and whether
// the button was disabled while the ZIP was made.
export async function downloadZip(page) {
  await page.evaluate(() => {
    window.zipLinks = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download.endsWith('.zip')) {
        window.zipLinks.push({ href: this.href, name: this.download,
          disabled: document.getElementById('download-all').disabled });
        return undefined;
      }
      return click.call(this);
    };
  });
  await page.click('#download-all');
  await page.waitForFunction(() => window.zipLinks.length > 0, { timeout: 120000 });
  const [zip] = await page.evaluate(() => window.zipLinks);
  const bytes = await fetchBytes(page, zip.href);
  const entries = unzipSync(bytes);
  // The run's report goes last, beside the files.
  const names = Object.keys(entries);
  assert.equal(names[names.length - 1], 'smfexpand-report.csv');
  const reportBytes = Buffer.from(entries['smfexpand-report.csv']);
  delete entries['smfexpand-report.csv'];
  return { entries, disabled: zip.disabled, report: reportBytes.toString('utf8'), reportBytes, name: zip.name,
    rawNames: zipNames(bytes) };
}

// The names of a ZIP's entries as its central directory holds them, as
// bytes, each with whether its flags say it is UTF-8 (bit 11); read here,
// not through the library that unzips, which decodes them.
export function zipNames(zip) {
  const end = zip.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(end >= 0, 'no end of central directory');
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  assert.notEqual(at, 0xffffffff, 'a ZIP64 directory: not read here');
  const names = [];
  for (let i = 0; i < count; i++) {
    assert.equal(zip.readUInt32LE(at), 0x02014b50, `entry ${i}: no central directory header`);
    const length = zip.readUInt16LE(at + 28);
    names.push({ bytes: zip.subarray(at + 46, at + 46 + length), utf8: (zip.readUInt16LE(at + 8) & 0x0800) !== 0 });
    at += 46 + length + zip.readUInt16LE(at + 30) + zip.readUInt16LE(at + 32);
  }
  return names;
}

export async function fetchBytes(page, href) {
  const base64 = await page.evaluate(async (url) => {
    const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }, href);
  return Buffer.from(base64, 'base64');
}

// A size as the page must write it: bytes under 1 KiB, then KiB and MiB
// (of 1,024 and 1,048,576 bytes) to one decimal, in the browser's locale.
// Worked out here, never by the page's own code.
export function sizeWords(bytes, locale) {
  const whole = new Intl.NumberFormat(locale);
  const tenths = new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 });
  if (bytes < 1024) return `${whole.format(bytes)} B`;
  if (bytes < 1048576) return `${tenths.format(bytes / 1024)} KiB`;
  return `${tenths.format(bytes / 1048576)} MiB`;
}

// The page's row for a file must say what the command line says.
export function assertSameAsCli(row, source) {
  const expected = runCli(source, work);
  assert.equal(row.code, expected.code, `${row.name}: code`);
  assert.equal(row.before, sizeWords(readFileSync(source).length, row.locale), `${row.name}: size before`);
  if (expected.code === 0) {
    assert.equal(row.after, sizeWords(expected.bytes.length, row.locale), `${row.name}: size after`);
    assert.equal(row.state, 'expanded', row.name);
    assert.deepEqual(row.lines, []);
    assert.ok(row.bytes?.equals(expected.bytes), `${row.name}: bytes differ from the CLI's`);
  } else {
    assert.equal(row.state, 'refused', row.name);
    assert.deepEqual(row.lines, expected.lines, `${row.name}: lines`);
    assert.equal(row.href, null);
  }
}

// A folder given through the folder button. Chromium's driver sets it on
// the button's input. WebKit's and Firefox's cannot: WebKit's sets a file
// input's files itself, and a folder given so is a file of 0 bytes;
// Firefox's refuses a folder (WebDriver BiDi's input.setFiles fails). There
// the folder is dropped onto the button's input by a real drag over the X
// server, and the browser lists it as it does a folder its chooser gives
// (display.mjs).
export async function chooseFolder(page, folder) {
  const input = await page.$('#folder');
  if (webkit || firefox) await dropOnInput(page, input, [folder]);
  else await input.uploadFile(folder);
}

export function writeInput(name, bytes) {
  const dir = mkdtempSync(join(work, 'in-'));
  const path = join(dir, name);
  writeFileSync(path, bytes);
  return path;
}

// Sets the page's width, or skips where the browser's window cannot
// have it.
export async function sized(t, page, width) {
  try {
    await page.setViewport({ width, height: 900 });
    return true;
  } catch (error) {
    t.skip(error.message);
    await page.close();
    return false;
  }
}

// Every value a row's progress bar is given, and what it then shows, in
// window.progress: a bar whose maximum is wrong never shows itself full.
export async function watchProgress(page) {
  await page.evaluate(() => {
    window.progress = { values: [], positions: [] };
    const value = Object.getOwnPropertyDescriptor(HTMLProgressElement.prototype, 'value');
    Object.defineProperty(HTMLProgressElement.prototype, 'value', {
      configurable: true,
      get() { return value.get.call(this); },
      set(v) {
        value.set.call(this, v);
        if (this.closest('#results')) {
          window.progress.values.push(v);
          window.progress.positions.push(this.position);
        }
      },
    });
  });
}

// The rows as the page shows them: name, state and download name.
export const rowsOf = (page) => page.$$eval('#results tbody tr', (all) => all.map((r) => ({
  name: r.dataset.name, state: r.dataset.state,
  download: r.querySelector('a[download]')?.getAttribute('download') ?? null,
})));

// The tests' seam (seam.js, docs/web.md): after `pass` more files have gone
// to its workers, the rest are held back, shown as waiting, until
// released; a run is then under way for as long as the test wants.
export const hold = (page, pass = 0) => page.evaluate((n) => {
  window.dispatchEvent(new CustomEvent('smfexpand-hold', { detail: { pass: n } }));
}, pass);
export const release = (page) => page.evaluate(() => {
  window.dispatchEvent(new CustomEvent('smfexpand-hold'));
});

// Whether leaving the page now would ask first.
export const leaveAsks = (page) => page.evaluate(() => {
  const event = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
});
