// The web page in a real browser (headless Chromium through puppeteer-core,
// Firefox over WebDriver BiDi, or WebKit over WebDriver, as
// SMFEXPAND_BROWSER says):
// what it gives for a file must be what `smfexpand SOURCE DEST` prints,
// returns and writes for it. Needs the page (build/web/index.html, the
// `web` preset), and the command-line tool and fixture writer of the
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
import puppeteer from 'puppeteer-core';
import { unzipSync } from 'fflate';
import { launchWebKit } from './webkit.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pagePath = process.env.SMFEXPAND_WEB_PAGE || join(root, 'build/web/index.html');
const cli = process.env.SMFEXPAND_CLI || join(root, 'build/release/smfexpand');
const writeFixtures = process.env.SMFEXPAND_WRITE_FIXTURES ||
  join(root, 'build/release/tests/write_fixtures');
const examples = join(root, 'examples');

// The browser of this run: chromium.test.mjs, firefox.test.mjs or
// webkit.test.mjs says.
const browserName = process.env.SMFEXPAND_BROWSER || 'chromium';
const firefox = browserName === 'firefox';
const webkit = browserName === 'webkit';

// The browser's program: as the environment names it, or on PATH.
function findBrowser() {
  const setting = firefox ? process.env.FIREFOX : process.env.CHROMIUM;
  if (setting) return setting;
  const names = firefox ? ['firefox-esr', 'firefox']
    : ['chromium', 'chromium-browser', 'google-chrome'];
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of names) {
      if (existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error(`no ${browserName} on PATH; set ${firefox ? 'FIREFOX' : 'CHROMIUM'}`);
}

// What the command line does with a file: its lines, code and DEST.
function runCli(source, dir) {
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
  if (webkit) {
    browser = launchWebKit();
  } else if (firefox) {
    // Driven over WebDriver BiDi, with a profile in the build tree.
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: findBrowser(),
      headless: true, userDataDir: join(work, 'profile') });
  } else {
    const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-quic',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${join(work, 'profile')}`];
    // Chromium will not start as root with its sandbox; users are not root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: findBrowser(), args, headless: true });
  }
});

after(async () => {
  await browser?.close();
  await new Promise((done) => (server ? server.close(done) : done()));
  rmSync(work, { recursive: true, force: true });
});

// Every error a page throws or logs, in any test: each test fails on one.
const pageErrors = [];
afterEach(async () => {
  if (webkit) pageErrors.push(...await browser.errors());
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
  // What the page asked for while loading shows that requests are seen.
  const loading = [];
  let loaded = false;
  page.on('request', (request) => (loaded ? requests : loading).push(request.url()));
  await page.goto(url, { waitUntil: 'load' });
  loaded = true;
  // WebKit's driver tells no requests: there they are not known.
  return { page, requests: webkit ? null : requests, loading };
}

const finalStates = ['expanded', 'refused', 'unreadable'];

// Waits until the page has `count` rows, every one of them finished.
async function waitForRows(page, count) {
  await page.waitForFunction(
    (n, states) => {
      const rows = [...document.querySelectorAll('#results tr')];
      return rows.length === n && rows.every((row) => states.includes(row.dataset.state));
    },
    { timeout: 120000 }, count, finalStates);
}

// Gives the page `paths` through its file button and waits for every row.
async function expand(page, paths) {
  const before = await page.$$eval('#results tr', (rows) => rows.length);
  const input = await page.$('#files');
  await input.uploadFile(...paths);
  await waitForRows(page, before + paths.length);
  const rows = await page.$$eval('#results tr', (all) => all.map((row) => ({
    name: row.dataset.name,
    state: row.dataset.state,
    code: row.dataset.code === undefined ? null : Number(row.dataset.code),
    lines: row.querySelector('pre') ? row.querySelector('pre').textContent.split('\n') : [],
    download: row.querySelector('a[download]')?.getAttribute('download') ?? null,
    plain: row.querySelector('.plain')?.textContent ?? null,
    before: row.querySelector('td.before')?.textContent ?? null,
    after: row.querySelector('td.after')?.textContent ?? null,
    // A row out of view skips its rendering (content-visibility), and its
    // innerText is then empty: it is read as it shows once in view.
    text: ((r) => { r.style.contentVisibility = 'visible'; return r.innerText; })(row),
    // A link's URL is made once it is pointed at, focused or clicked.
    href: ((a) => (a ? (a.focus(), a.href) : null))(row.querySelector('a[download]')),
  })));
  const added = rows.slice(before);
  for (const row of added) {
    row.bytes = row.href ? await fetchBytes(page, row.href) : null;
  }
  return added;
}

// Clicks "Download all" and gives the ZIP's entries, taken from the link
// the page clicks (the browser's own download is left out), and whether
// the button was disabled while the ZIP was made.
async function downloadZip(page) {
  await page.evaluate(() => {
    window.zipLinks = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download.endsWith('.zip')) {
        window.zipLinks.push({ href: this.href,
          disabled: document.getElementById('download-all').disabled });
        return undefined;
      }
      return click.call(this);
    };
  });
  await page.click('#download-all');
  await page.waitForFunction(() => window.zipLinks.length > 0, { timeout: 120000 });
  const [zip] = await page.evaluate(() => window.zipLinks);
  return { entries: unzipSync(await fetchBytes(page, zip.href)), disabled: zip.disabled };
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

// Sizes as the page shows them, in units of 1024.
function formatSize(bytes) {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MiB`;
}

// The page's row for a file must say what the command line says.
function assertSameAsCli(row, source) {
  const expected = runCli(source, work);
  assert.equal(row.code, expected.code, `${row.name}: code`);
  assert.equal(row.before, formatSize(readFileSync(source).length), `${row.name}: size before`);
  if (expected.code === 0) {
    assert.equal(row.after, formatSize(expected.bytes.length), `${row.name}: size after`);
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

  test('says that files stay on the computer', async () => {
    const text = await page.$eval('body', (body) => body.innerText);
    assert.match(text, /never leave this computer/);
  });

  test('shows the version set in project() and where the project lives', async () => {
    const cmake = readFileSync(join(root, 'CMakeLists.txt'), 'utf8');
    const version = cmake.match(/project\(smfexpand VERSION ([0-9.]+)/)[1];
    const homepage = cmake.match(/HOMEPAGE_URL "([^"]+)"/)[1];
    const footer = await page.$eval('footer', (f) => ({
      text: f.innerText, links: [...f.querySelectorAll('a')].map((a) => a.href),
    }));
    assert.match(footer.text, new RegExp(`smfexpand ${version.replace(/\./g, '\\.')}\\b`));
    assert.ok(footer.links.includes(homepage), footer.links.join(' '));
  });

  test('carries the notices of what it embeds, and only those', async () => {
    const licences = await page.$eval('#licences', (pre) => pre.textContent);
    for (const name of ['smfexpand (this page)', 'emscripten', 'musl',
      'dlmalloc', 'compiler-rt']) {
      assert.ok(licences.includes(name), `no notice of ${name}`);
    }
    for (const file of ['emscripten.txt', 'musl.txt', 'dlmalloc.txt', 'compiler-rt.txt']) {
      const text = readFileSync(join(root, 'web/notices', file), 'utf8').trim();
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
      const before = await page.$$eval('#results tr', (rows) => rows.length);
      await (await page.$('#files')).uploadFile(join(examples, 'scale.mid'));
      await waitForRows(page, before + 1);
      const link = await page.$('#results tr:last-child a[download]');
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
    const before = await page.$$eval('#results tr', (rows) => rows.length);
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
    const href = await page.$eval('#results tr:last-child a[download]', (a) => (a.focus(), a.href));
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
    const expected = await page.$$eval('#results tr[data-state=expanded] a[download]',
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
    const events = 20_000_000;
    const body = Buffer.alloc(4 + 3 * events + 4);
    hex('00903C40').copy(body, 0);
    for (let i = 0; i < events; i++) body.set([0x00, 0x3c, 0x40], 4 + 3 * i);
    hex('00FF2F00').copy(body, 4 + 3 * events);
    const path = writeInput('large.mid', Buffer.concat([header(1), track(body)]));
    // Every value a progress bar is given, to see that it fills.
    await page.evaluate(() => {
      window.progressValues = [];
      const value = Object.getOwnPropertyDescriptor(HTMLProgressElement.prototype, 'value');
      Object.defineProperty(HTMLProgressElement.prototype, 'value', {
        configurable: true,
        get() { return value.get.call(this); },
        set(v) { window.progressValues.push(v); value.set.call(this, v); },
      });
    });
    const input = await page.$('#files');
    await input.uploadFile(path);
    const seen = new Set();
    for (let i = 0; i < 2400; i++) {
      const state = await page.$eval('#results tr:last-child', (row) => ({
        done: row.dataset.state ?? null,
        progress: row.querySelector('progress')?.value ?? null,
      }));
      if (finalStates.includes(state.done)) break;
      if (state.progress !== null) seen.add(state.progress);
      await new Promise((done) => setTimeout(done, 25));
    }
    assert.ok([...seen].some((value) => value > 0 && value < 1),
      `no progress between 0 and 1 was seen: ${[...seen]}`);
    const size = await page.$eval('#results tr:last-child', (row) => row.dataset.state);
    assert.equal(size, 'expanded');
    const values = await page.evaluate(() => window.progressValues);
    assert.ok(values.length > 10, `only ${values.length} progress reports`);
    assert.equal(values[values.length - 1], 1, 'the bar is full when the whole file is read');
    assert.deepEqual(values, [...values].sort((a, b) => a - b), 'the bar only grows');
    // The copy crosses the stream buffers hundreds of times each way.
    const href = await page.$eval('#results tr:last-child a[download]', (a) => (a.focus(), a.href));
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
    { name: 'evil\u202Edim.exe.mid', bytes: example, code: 0, download: 'evildim.exe-expanded.mid' },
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
    // Shown isolated: the override cannot turn the name around.
    const isolated = await page.$$eval('#results td.name bdi', (all) => all.length);
    assert.equal(isolated, rows.length);
    const summary = await page.$eval('#summary', (p) => p.textContent);
    assert.equal(summary, '8 expanded, 1 of them unchanged, 3 refused, 37 status bytes added.');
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
    const [n4190, n3000, n27030, n7190, n31220] = await own.evaluate((values) =>
      values.map((value) => new Intl.NumberFormat().format(value)), [4190, 3000, 27030, 7190, 31220]);
    const cases = [
      // As much left out as gained: the file and its copy are the same size.
      [Buffer.concat([song(4190), Buffer.alloc(4190, 0x55)]),
        `${n4190} events gained their status byte. ${n4190} bytes after the last track were left out`],
      // Two songs one after the other: the second is left out.
      [Buffer.concat([song(3000), song(9000)]),
        `${n3000} events gained their status byte. ${n27030} bytes after the last track were left out`],
    ];
    const paths = cases.map(([bytes], i) => writeInput(`trailing${i}.mid`, bytes));
    const rows = await expand(own, paths);
    rows.forEach((row, i) => {
      assertSameAsCli(row, paths[i]);
      assert.ok(row.text.split('\n').some((line) => line.startsWith(cases[i][1])), row.text);
    });
    const summary = await own.$eval('#summary', (p) => p.textContent);
    assert.equal(summary, `2 expanded, 0 of them unchanged, 0 refused, ${n7190} status bytes added, ` +
      `${n31220} bytes after last tracks left out.`);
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
    const links = await page.$$eval('#results tr[data-state=expanded] a[download]',
      (all) => all.map((a) => ({ name: a.getAttribute('download'), href: (a.focus(), a.href) })));
    const { entries, disabled } = await downloadZip(page);
    assert.equal(disabled, true, 'the button is disabled while the ZIP is made');
    await page.waitForFunction(() => /is ready/.test(document.getElementById('zip-status').textContent));
    assert.deepEqual(Object.keys(entries), links.map((link) => link.name));
    for (const link of links) {
      assert.ok(Buffer.from(entries[link.name]).equals(await fetchBytes(page, link.href)), link.name);
    }
  });

  test('writes the files into a folder, keeping the names (origin-private file system)', async (t) => {
    // Where the browser cannot write into a folder the user chooses
    // (Firefox, WebKit), the page offers the ZIP only.
    const offered = await page.evaluate(() => 'showDirectoryPicker' in window);
    assert.equal(offered, browserName === 'chromium');
    assert.equal(await page.$eval('#save-folder', (b) => b.hidden), !offered);
    if (!await page.evaluate(() => Boolean(navigator.storage?.getDirectory))) {
      t.skip('this browser has no origin-private file system to write into');
      return;
    }
    const written = await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const files = [
        { name: 'a-expanded.mid', data: new Blob([new Uint8Array([1, 2, 3])]) },
        { name: 'sub/deeper/b-expanded.mid', data: new Uint8Array([4, 5]).buffer },
      ];
      await window.smfexpandPage.writeInto(root, files);
      const a = await (await (await root.getFileHandle('a-expanded.mid')).getFile()).arrayBuffer();
      const sub = await (await root.getDirectoryHandle('sub')).getDirectoryHandle('deeper');
      const b = await (await (await sub.getFileHandle('b-expanded.mid')).getFile()).arrayBuffer();
      return [[...new Uint8Array(a)], [...new Uint8Array(b)]];
    });
    assert.deepEqual(written, [[1, 2, 3], [4, 5]]);
  });

  test('"Clear" removes every result and frees its memory', async () => {
    const hrefs = await page.$$eval('#results tr[data-state=expanded] a[download]',
      (all) => all.map((a) => (a.focus(), a.href)));
    assert.ok(hrefs.length > 5);
    await page.evaluate(() => {
      window.revoked = [];
      const revoke = URL.revokeObjectURL;
      URL.revokeObjectURL = (url) => { window.revoked.push(url); revoke(url); };
    });
    await page.click('#clear');
    assert.equal(await page.$$eval('#results tr', (rows) => rows.length), 0);
    const revoked = await page.evaluate(() => window.revoked);
    assert.deepEqual(hrefs.filter((href) => !revoked.includes(href)), []);
    assert.equal(await page.$eval('#summary', (p) => p.textContent), '');
    const [row] = await expand(page, [join(examples, 'scale.mid')]);
    assert.equal(row.download, 'scale-expanded.mid');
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

describe('accessibility', () => {
  const axeSource = readFileSync(join(dirname(fileURLToPath(import.meta.url)),
    '../node_modules/axe-core/axe.min.js'), 'utf8');
  // Sets the page's width, or skips where the browser's window cannot
  // have it.
  async function sized(t, page, width) {
    try {
      await page.setViewport({ width, height: 900 });
      return true;
    } catch (error) {
      t.skip(error.message);
      await page.close();
      return false;
    }
  }

  for (const width of [1280, 390]) {
    test(`axe-core finds no violation at ${width} pixels, empty and with results`, async (t) => {
      const { page } = await openPage(serverUrl);
      if (!await sized(t, page, width)) return;
      await page.addScriptTag({ content: axeSource });
      const violations = async () => page.evaluate(async () =>
        (await axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.length}`));
      assert.deepEqual(await violations(), []);
      await expand(page, [join(examples, 'scale.mid'),
        writeInput('bad.mid', Buffer.from('RIFF....'))]);
      assert.deepEqual(await violations(), []);
      await page.close();
    });

    // The rows are laid out as grids: a screen reader must still be told
    // of a table, with its caption, its column headers and a row of cells
    // for each file.
    test(`the results are a table to a screen reader at ${width} pixels`, async (t) => {
      const { page } = await openPage(serverUrl);
      if (!await sized(t, page, width)) return;
      await expand(page, [join(examples, 'scale.mid'),
        writeInput('bad.mid', Buffer.from('RIFF....'))]);
      let tree;
      try {
        tree = await page.accessibility.snapshot({ interestingOnly: false });
      } catch (error) {
        t.skip(`this browser's driver gives no accessibility tree (${error.message})`);
        await page.close();
        return;
      }
      const find = (node, role) => (node.role === role ? node
        : (node.children || []).map((child) => find(child, role)).find((n) => n));
      const all = (node, role) => [...(node.role === role ? [node] : []),
        ...(node.children || []).flatMap((child) => all(child, role))];
      const table = find(tree, 'table');
      assert.ok(table, 'no table in the accessibility tree');
      assert.equal(table.name, 'The files given, each with what became of it');
      const rows = all(table, 'row').filter((row) => all(row, 'cell').length);
      assert.deepEqual(rows.map((row) => all(row, 'cell')[0].name), ['scale.mid', 'bad.mid']);
      if (width === 1280) {
        assert.deepEqual(rows.map((row) => all(row, 'cell').length), [4, 4]);
        assert.deepEqual(all(table, 'columnheader').map((h) => h.name),
          ['File', 'Size before', 'Size after', 'Result']);
      } else {
        // Narrow, each cell says what it holds, and an empty one is left
        // out.
        assert.deepEqual(rows.map((row) => all(row, 'cell').length), [4, 3]);
      }
      await page.close();
    });
  }
});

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

  test('a chosen folder gives every MIDI file inside, and the ZIP keeps its folders', async (t) => {
    const { page } = await openPage(serverUrl);
    if (firefox || webkit) {
      t.skip(firefox
        ? 'WebDriver BiDi in this Firefox refuses a folder for a file input (setFiles fails)'
        : 'WebKit\'s WebDriver cannot choose a folder for a file input');
      await page.close();
      return;
    }
    await (await page.$('#folder')).uploadFile(makeTree());
    await waitForRows(page, 3);
    const rows = await page.$$eval('#results tr', (all) => all.map((r) =>
      [r.dataset.name, r.querySelector('a[download]')?.getAttribute('download')]));
    // A row's link downloads one file, under its own name; the ZIP keeps
    // the folders.
    assert.deepEqual(rows, expected.map(([path, name]) => [path, name.split('/').pop()]));
    const { entries } = await downloadZip(page);
    assert.deepEqual(Object.keys(entries), expected.map(([, name]) => name));
    await page.close();
  });

  test('a dropped folder is walked in name order, MIDI files only', async () => {
    const { page } = await openPage(serverUrl);
    // Entries as webkitGetAsEntry gives them, made in the page.
    const found = await page.evaluate(async () => {
      const file = (name) => ({ isFile: true, isDirectory: false, name,
        file: (done) => done(new File([new Uint8Array([1])], name)) });
      const folder = (name, children) => ({ isFile: false, isDirectory: true, name,
        createReader: () => {
          let given = false;
          return { readEntries: (done) => { done(given ? [] : children); given = true; } };
        } });
      const tree = folder('tree', [file('top.kar'), file('notes.txt'),
        folder('b-sub', [file('Two.MID')]), folder('a-sub', [file('one.mid')])]);
      return (await window.smfexpandPage.filesBelow(tree, '')).map((f) => f.path);
    });
    assert.deepEqual(found, expected.map(([path]) => path));
    await page.close();
  });
});
