// The web page in a real browser (headless Chromium through puppeteer-core):
// what it gives for a file must be what `smfexpand SOURCE DEST` prints,
// returns and writes for it. Needs the page (build/web/index.html, the
// `web` preset), and the command-line tool and fixture writer of the
// `release` preset; SMFEXPAND_WEB_PAGE, SMFEXPAND_CLI and
// SMFEXPAND_WRITE_FIXTURES name other ones.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { unzipSync } from 'fflate';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pagePath = process.env.SMFEXPAND_WEB_PAGE || join(root, 'build/web/index.html');
const cli = process.env.SMFEXPAND_CLI || join(root, 'build/release/smfexpand');
const writeFixtures = process.env.SMFEXPAND_WRITE_FIXTURES ||
  join(root, 'build/release/tests/write_fixtures');
const examples = join(root, 'examples');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      if (existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error('no Chromium on PATH; set CHROMIUM');
}

// What the command line does with a file: its lines, code and DEST.
function runCli(source, dir) {
  const dest = join(dir, 'cli-dest.mid');
  rmSync(dest, { force: true });
  const run = spawnSync(cli, [source, dest], { encoding: 'latin1' });
  assert.equal(run.stderr, '');
  const lines = run.stdout === '' ? [] : run.stdout.replace(/\n$/, '').split('\n');
  // The shell's status is the code modulo 256.
  const code = run.status > 127 ? run.status - 256 : run.status;
  return { code, lines, bytes: existsSync(dest) ? readFileSync(dest) : null };
}

let work;
let server;
let serverUrl;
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
  const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-quic',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${join(work, 'profile')}`];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: findChromium(), args, headless: true });
});

after(async () => {
  await browser?.close();
  await new Promise((done) => (server ? server.close(done) : done()));
  rmSync(work, { recursive: true, force: true });
});

// Every error a page throws or logs, in any test: each test fails on one.
const pageErrors = [];
afterEach(() => {
  assert.deepEqual(pageErrors.splice(0), [], 'the page reported errors');
});

// Opens the page and records every request made after it has loaded, and
// every error it throws or logs from the start.
async function openPage(url) {
  const page = await browser.newPage();
  const requests = [];
  page.on('pageerror', (error) => pageErrors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(`console error: ${message.text()}`);
  });
  page.on('error', (error) => pageErrors.push(`page crashed: ${error.message}`));
  await page.goto(url, { waitUntil: 'load' });
  page.on('request', (request) => requests.push(request.url()));
  return { page, requests };
}

// Gives the page `paths` through its file button and waits for every row.
async function expand(page, paths) {
  const before = await page.$$eval('#results tr', (rows) => rows.length);
  const input = await page.$('#files');
  await input.uploadFile(...paths);
  await page.waitForFunction(
    (count) => {
      const rows = [...document.querySelectorAll('#results tr')];
      return rows.length === count && rows.every((row) => row.dataset.state);
    },
    { timeout: 120000 }, before + paths.length);
  const rows = await page.$$eval('#results tr', (all) => all.map((row) => ({
    name: row.dataset.name,
    state: row.dataset.state,
    code: row.dataset.code === undefined ? null : Number(row.dataset.code),
    lines: row.querySelector('pre') ? row.querySelector('pre').textContent.split('\n') : [],
    download: row.querySelector('a[download]')?.getAttribute('download') ?? null,
    href: row.querySelector('a[download]')?.href ?? null,
  })));
  const added = rows.slice(before);
  for (const row of added) {
    row.bytes = row.href ? await fetchBytes(page, row.href) : null;
  }
  return added;
}

async function fetchBytes(page, href) {
  const base64 = await page.evaluate(async (url) => {
    const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }, href);
  return Buffer.from(base64, 'base64');
}

// The page's row for a file must say what the command line says.
function assertSameAsCli(row, source) {
  const expected = runCli(source, work);
  assert.equal(row.code, expected.code, `${row.name}: code`);
  if (expected.code === 0) {
    assert.equal(row.state, 'expanded', row.name);
    assert.deepEqual(row.lines, []);
    assert.ok(row.bytes?.equals(expected.bytes), `${row.name}: bytes differ from the CLI's`);
  } else {
    assert.equal(row.state, 'refused', row.name);
    assert.deepEqual(row.lines, expected.lines, `${row.name}: lines`);
    assert.equal(row.href, null);
  }
}

function writeInput(name, bytes) {
  const dir = mkdtempSync(join(work, 'in-'));
  const path = join(dir, name);
  writeFileSync(path, bytes);
  return path;
}

const hex = (text) => Buffer.from(text.replace(/\s+/g, ''), 'hex');
const header = (tracks) => Buffer.concat([hex('4D546864 00000006 0001'),
  Buffer.from([tracks >> 8, tracks & 0xff]), hex('0060')]);
const track = (body, length = body.length) => {
  const size = Buffer.alloc(4);
  size.writeUInt32BE(length);
  return Buffer.concat([hex('4D54726B'), size, body]);
};

describe('served from 127.0.0.1', () => {
  let page;
  let requests;
  before(async () => ({ page, requests } = await openPage(serverUrl)));

  test('says that files stay on the computer', async () => {
    const text = await page.$eval('body', (body) => body.innerText);
    assert.match(text, /never leave this computer/);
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

  test('takes files dropped on it', async () => {
    const example = readFileSync(join(examples, 'scale.mid')).toString('base64');
    const before = await page.$$eval('#results tr', (rows) => rows.length);
    await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File([bytes], 'dropped.mid'));
      const drop = document.getElementById('drop');
      drop.dispatchEvent(new DragEvent('dragover', { dataTransfer: files, cancelable: true }));
      drop.dispatchEvent(new DragEvent('drop', { dataTransfer: files, cancelable: true }));
    }, example);
    await page.waitForFunction((count) => {
      const rows = document.querySelectorAll('#results tr');
      return rows.length === count && rows[count - 1].dataset.state;
    }, {}, before + 1);
    const href = await page.$eval('#results tr:last-child a[download]', (a) => a.href);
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
    const downloads = mkdtempSync(join(work, 'downloads-'));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const expected = await page.$$eval('#results tr[data-state=expanded] a[download]',
      (links) => links.map((link) => link.getAttribute('download')));
    await page.click('#download-all');
    const zipPath = join(downloads, 'smfexpand-expanded.zip');
    for (let i = 0; i < 200 && !existsSync(zipPath); i++) {
      await new Promise((done) => setTimeout(done, 50));
    }
    const entries = unzipSync(readFileSync(zipPath));
    // One entry for each expanded file; a name that comes again is numbered.
    assert.equal(Object.keys(entries).length, expected.length);
    assert.deepEqual(
      [...new Set(Object.keys(entries).map((name) => name.replace(/ \(\d+\)-expanded/, '-expanded')))].sort(),
      [...new Set(expected)].sort());
    assert.ok('scale (2)-expanded.mid' in entries);
    assert.ok(Buffer.from(entries['scale-expanded.mid']).equals(
      readFileSync(join(examples, 'scale-expanded.mid'))));
    const unicode = entries['日本の歌-expanded.mid'];
    assert.ok(unicode && Buffer.from(unicode).equals(runCli(join(examples, 'scale.mid'), work).bytes));
  });

  test('shows progress on a large file and stays responsive', async () => {
    // One note-on, then 20 million notes relying on running status.
    const events = 20_000_000;
    const body = Buffer.alloc(4 + 3 * events + 4);
    hex('00903C40').copy(body, 0);
    for (let i = 0; i < events; i++) body.set([0x00, 0x3c, 0x40], 4 + 3 * i);
    hex('00FF2F00').copy(body, 4 + 3 * events);
    const path = writeInput('large.mid', Buffer.concat([header(1), track(body)]));
    const input = await page.$('#files');
    await input.uploadFile(path);
    const seen = new Set();
    for (let i = 0; i < 2400; i++) {
      const state = await page.$eval('#results tr:last-child', (row) => ({
        done: row.dataset.state ?? null,
        progress: row.querySelector('progress')?.value ?? null,
      }));
      if (state.done) break;
      if (state.progress !== null) seen.add(state.progress);
      await new Promise((done) => setTimeout(done, 25));
    }
    assert.ok([...seen].some((value) => value > 0 && value < 1),
      `no progress between 0 and 1 was seen: ${[...seen]}`);
    const size = await page.$eval('#results tr:last-child', (row) => row.dataset.state);
    assert.equal(size, 'expanded');
  });

  test('makes no network request after it has loaded', () => {
    const network = requests.filter((url) => !/^(blob|data):/.test(url));
    assert.deepEqual(network, []);
  });
});

describe('a file too large for memory', () => {
  test('gets a message, not a crash', async () => {
    const { page } = await openPage(serverUrl);
    // What the browser does when it cannot hold a file.
    await page.evaluate(() => {
      File.prototype.arrayBuffer = () =>
        Promise.reject(new RangeError('Array buffer allocation failed'));
    });
    const [row] = await expand(page, [join(examples, 'scale.mid')]);
    assert.equal(row.state, 'failed');
    const text = await page.$eval('#results tr:last-child', (r) => r.innerText);
    assert.match(text, /too large for the memory this browser gives a page/);
    await page.close();
  });
});

describe('opened from disk', () => {
  test('expands the example with no request beyond the page', async () => {
    const { page, requests } = await openPage(pathToFileURL(pagePath).href);
    const [row] = await expand(page, [join(examples, 'scale.mid')]);
    assert.ok(row.bytes.equals(readFileSync(join(examples, 'scale-expanded.mid'))));
    assert.deepEqual(requests.filter((url) => !/^(blob|data):/.test(url)), []);
  });
});
