// Benchmarks the web page in headless Chromium beside the command line, in
// one run (the two speed figures are medians of ROUNDS runs, default 5):
//   - many small files (default 1,040 of about 32 KiB) through the page,
//     against `xargs -P$(nproc)` over the CLI;
//   - one 256 MiB file through the page, against the CLI;
//   - the longest stall of the page's thread while "Download all" makes the
//     ZIP of the 256 MiB result (a 10 ms heartbeat timer on the page);
//   - the same while a folder of FOLDER_FILES (default 66,000) small files,
//     dragged onto the page, is taken in, until every row is made, and at
//     Cancel after; then while the folder button takes it (the browser's
//     part, before the page is told, apart from the page's), and while
//     "Download all" zips all of its files;
//   - the browser's memory (all its processes' resident set) at load, after
//     eight 48 MiB results, and after "Clear".
// Run from the repository: node bench/web.mjs (after the release and web
// presets are built; web/ needs `npm ci` for puppeteer-core). Work files go
// to build/bench-web/. ONLY=small,large,zip,folder,memory runs those parts
// alone. PAGE=OTHER.html measures another build of the page in place of
// build/web/index.html; BESIDE=OTHER.html measures another build too (an
// older one, say), in the same runs, taking turns with this one, for the
// small and large files and the ZIP.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { default: puppeteer } = await import(
  pathToFileURL(join(root, 'web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')).href);
const cli = join(root, 'build/release/smfexpand');
const makeMidi = join(root, 'build/release/bench/make_midi');
const pagePath = process.env.PAGE ? resolve(process.env.PAGE) : join(root, 'build/web/index.html');
const work = join(root, 'build/bench-web');
const smallCount = Number(process.env.SMALL_FILES || 1040);
const only = process.env.ONLY ? process.env.ONLY.split(',') : null;
const beside = process.env.BESIDE ? resolve(process.env.BESIDE) : null;
// The pages measured: this build's, and the one beside it.
const pages = [['page', pagePath], ...(beside ? [[`beside (${beside})`, beside]] : [])];
const wanted = (part) => !only || only.includes(part);

rmSync(work, { recursive: true, force: true });
mkdirSync(join(work, 'small'), { recursive: true });
mkdirSync(join(work, 'out'), { recursive: true });
for (let i = 0; i < smallCount; i++) {
  execFileSync(makeMidi, [String(24576 + (i % 17) * 1024), String(i + 1),
    join(work, 'small', `f${String(i).padStart(4, '0')}.mid`)]);
}
execFileSync(makeMidi, [String(256 * 1024 * 1024), '7', join(work, 'large.mid')]);
const smallFiles = readdirSync(join(work, 'small')).sort().map((n) => join(work, 'small', n));
const seconds = (start) => (Number(process.hrtime.bigint() - start) / 1e9);

function cliSmall() {
  const start = process.hrtime.bigint();
  const run = spawnSync('sh', ['-c',
    `cd '${join(work, 'small')}' && ls | xargs -P${cpus().length} -I{} '${cli}' {} '${join(work, 'out')}/{}'`]);
  if (run.status !== 0) throw new Error(run.stderr.toString());
  return seconds(start);
}
function cliLarge() {
  const start = process.hrtime.bigint();
  execFileSync(cli, [join(work, 'large.mid'), join(work, 'out', 'large.mid')]);
  return seconds(start);
}

function browserMemoryMiB(pid) {
  const ps = spawnSync('ps', ['-e', '-o', 'pid=,ppid=,rss=']).stdout.toString();
  const rows = ps.trim().split('\n').map((line) => line.trim().split(/\s+/).map(Number));
  const family = new Set([pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [p, parent] of rows) {
      if (family.has(parent) && !family.has(p)) { family.add(p); grew = true; }
    }
  }
  return rows.filter(([p]) => family.has(p)).reduce((sum, [, , rss]) => sum + rss, 0) / 1024;
}

const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-quic',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  `--user-data-dir=${join(work, 'profile')}`, '--js-flags=--expose-gc'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args, headless: true,
  protocolTimeout: 600000 });
const pid = browser.process().pid;

// The longest time the page's thread went without running a 10 ms
// heartbeat, in window.longestStall.
async function watchStalls(page) {
  await page.evaluate(() => {
    window.longestStall = 0;
    window.stalls = [];  // [start, end] of each over 50 ms
    let last = performance.now();
    window.heartbeat = setInterval(() => {
      const now = performance.now();
      window.longestStall = Math.max(window.longestStall, now - last);
      if (now - last > 50) window.stalls.push([last, now]);
      last = now;
    }, 10);
  });
}

async function openPage(path = pagePath) {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path).href, { waitUntil: 'load' });
  return page;
}
async function giveAndWait(page, paths) {
  const before = await page.$$eval('#results tbody tr', (rows) => rows.length);
  const start = process.hrtime.bigint();
  await (await page.$('#files')).uploadFile(...paths);
  await page.waitForFunction((n) => {
    const rows = [...document.querySelectorAll('#results tbody tr')];
    return rows.length === n && rows.every((row) =>
      ['expanded', 'refused', 'unreadable'].includes(row.dataset.state));
  }, { timeout: 600000, polling: 20 }, before + paths.length);
  const time = seconds(start);
  const states = await page.$$eval('#results tbody tr', (rows) => rows.map((r) => r.dataset.state));
  if (!states.every((s) => s === 'expanded')) throw new Error(`not all expanded: ${states}`);
  return time;
}

// Each figure is the median of `rounds` runs, the page's and the CLI's
// taking turns, so that a busy moment of the machine counts against
// neither alone.
const rounds = Number(process.env.ROUNDS || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
async function compare(what, paths, cliRun) {
  const pageTimes = pages.map(() => []);
  const cliTimes = [];
  for (let i = 0; i < rounds; i++) {
    // The pages take turns at going first.
    const order = [...pages.entries()];
    if (i % 2) order.reverse();
    for (const [n, [, path]] of order) {
      // Each run starts with nothing left for the disk to write.
      execFileSync('sync');
      const page = await openPage(path);
      pageTimes[n].push(await giveAndWait(page, paths));
      await page.close();
    }
    execFileSync('sync');
    cliTimes.push(cliRun());
  }
  for (const [n, [name]] of pages.entries()) {
    results.push([`${what}${beside ? `, ${name}` : ''}`, median(pageTimes[n]), median(cliTimes)]);
  }
}

const results = [];
if (wanted('small')) await compare(`${smallCount} small files`, smallFiles, cliSmall);
if (wanted('large')) await compare('one 256 MiB file', [join(work, 'large.mid')], cliLarge);
if (wanted('zip')) for (const [name, path] of pages) {
  const page = await openPage(path);
  await giveAndWait(page, [join(work, 'large.mid')]);
  // The page's thread while the ZIP of the result is made.
  await watchStalls(page);
  await page.evaluate(() => {
    HTMLAnchorElement.prototype.click = function () { window.zipDone = true; };
  });
  const start = process.hrtime.bigint();
  await page.click('#download-all');
  await page.waitForFunction(() => window.zipDone, { timeout: 600000 });
  const zipTime = seconds(start);
  const stall = await page.evaluate(() => window.longestStall);
  console.log(`${beside ? `${name}: ` : ''}"Download all" of the 256 MiB result: ${zipTime.toFixed(2)} s; ` +
    `the page's thread stalled at most ${stall.toFixed(0)} ms`);
  await page.close();
}
if (wanted('folder')) {
  // A folder of many small files: how long the page's thread is held up
  // while they are taken in (every row made), and by Cancel after.
  const count = Number(process.env.FOLDER_FILES || 66000);
  const folder = join(work, 'folder');
  mkdirSync(folder);
  const tiny = readFileSync(join(root, 'examples/scale.mid'));
  for (let i = 0; i < count; i++) writeFileSync(join(folder, `t${String(i).padStart(5, '0')}.mid`), tiny);
  const page = await openPage();
  await watchStalls(page);
  // Half of the files are let go to the copiers (the page's test seam),
  // the rest held, so that the run is under way still for Cancel.
  await page.evaluate((pass) => window.dispatchEvent(new CustomEvent('smfexpand-hold', { detail: { pass } })),
    Math.floor(count / 2));
  // Dragged onto the page opened from disk, as from a file manager: its
  // entries refused, read through the folder's handle in a worker.
  const cdp = await page.createCDPSession();
  const data = { items: [], files: [folder], dragOperationsMask: 1 };
  const start = process.hrtime.bigint();
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await cdp.send('Input.dispatchDragEvent', { type, x: 100, y: 100, data });
  }
  await page.waitForFunction(() => document.querySelector('#results tbody tr'), { timeout: 600000, polling: 5 });
  const firstRow = seconds(start);
  await page.waitForFunction((n) => document.querySelectorAll('#results tbody tr').length === n,
    { timeout: 600000 }, count);
  const allRows = seconds(start);
  const intakeStall = await page.evaluate(() => window.longestStall);
  await page.evaluate(() => { window.longestStall = 0; });
  await page.click('#cancel');
  await new Promise((done) => setTimeout(done, 500));
  const cancelStall = await page.evaluate(() => window.longestStall);
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('smfexpand-hold')));
  console.log(`a folder of ${count} files: first row after ${firstRow.toFixed(2)} s, every row ` +
    `after ${allRows.toFixed(2)} s; the page's thread stalled at most ${intakeStall.toFixed(0)} ms ` +
    `taking them in, and ${cancelStall.toFixed(0)} ms at Cancel`);
  // The same folder through the folder button, a file input (Chromium's
  // folder picker would hide names it thinks unsafe): Chromium makes the
  // whole list on the page's thread before telling the page (its 'change'
  // event), which is the browser's part of the longest stall, and what
  // follows it the page's.
  await page.waitForFunction(() => !document.getElementById('clear').disabled, { timeout: 600000 });
  await page.click('#clear');
  await page.waitForFunction(() => !document.querySelector('#results tbody tr'), { timeout: 600000 });
  await page.evaluate(() => {
    window.longestStall = 0;
    window.stalls = [];
    window.addEventListener('change', () => { window.toldAt = performance.now(); }, { capture: true, once: true });
  });
  const chosen = process.hrtime.bigint();
  await (await page.$('#folder')).uploadFile(folder);
  await page.waitForFunction(() => document.querySelector('#results tbody tr'), { timeout: 600000, polling: 5 });
  const buttonFirst = seconds(chosen);
  await page.waitForFunction((n) => document.querySelectorAll('#results tbody tr').length === n,
    { timeout: 600000 }, count);
  const buttonAll = seconds(chosen);
  const parts = await page.evaluate(() => {
    const told = window.stalls.find(([start, end]) => start <= window.toldAt && window.toldAt <= end);
    const others = window.stalls.filter((stall) => stall !== told).map(([start, end]) => end - start);
    return { browser: told ? window.toldAt - told[0] : 0, page: told ? told[1] - window.toldAt : 0,
      rest: Math.max(0, ...others) };
  });
  console.log(`the same by the folder button: first row after ${buttonFirst.toFixed(2)} s, every row ` +
    `after ${buttonAll.toFixed(2)} s; the page's thread stalled ${parts.browser.toFixed(0)} ms in the ` +
    `browser before the page was told, then ${parts.page.toFixed(0)} ms more in the page, and at most ` +
    `${parts.rest.toFixed(0)} ms after`);
  // "Download all" of every file of the folder, once they are copied: the
  // page hands the ZIP's worker the files and the report.
  await page.waitForFunction(() => document.getElementById('run').hidden, { timeout: 600000 });
  const expanded = await page.evaluate(() => document.querySelectorAll('#results tbody tr[data-state=expanded]').length);
  await page.evaluate(() => {
    HTMLAnchorElement.prototype.click = function () { window.zipDone = true; };
    window.longestStall = 0;
  });
  const zipping = process.hrtime.bigint();
  await page.click('#download-all');
  await page.waitForFunction(() => window.zipDone, { timeout: 600000 });
  console.log(`"Download all" of ${expanded} files: ${seconds(zipping).toFixed(2)} s; the page's thread ` +
    `stalled at most ${(await page.evaluate(() => window.longestStall)).toFixed(0)} ms`);
  await page.close();
  rmSync(folder, { recursive: true, force: true });
}
if (wanted('memory')) {
  const page = await openPage();
  const gc = async () => { await page.evaluate(() => window.gc && window.gc()); };
  await gc();
  const atLoad = browserMemoryMiB(pid);
  const files = [];
  for (let i = 0; i < 8; i++) {
    const path = join(work, `m${i}.mid`);
    execFileSync(makeMidi, [String(48 * 1024 * 1024), String(100 + i), path]);
    files.push(path);
  }
  await giveAndWait(page, files);
  await gc();
  const loaded = browserMemoryMiB(pid);
  await page.click('#clear');
  await new Promise((done) => setTimeout(done, 2000));
  await gc();
  await new Promise((done) => setTimeout(done, 2000));
  const cleared = browserMemoryMiB(pid);
  console.log(`browser memory: ${atLoad.toFixed(0)} MiB at load, ${loaded.toFixed(0)} MiB ` +
    `with eight 48 MiB results, ${cleared.toFixed(0)} MiB after Clear ` +
    `(${(cleared - atLoad).toFixed(0)} MiB above load)`);
  await page.close();
}
await browser.close();

for (const [what, pageTime, cliTime] of results) {
  console.log(`${what}: page ${pageTime.toFixed(2)} s, CLI ${cliTime.toFixed(2)} s, ` +
    `ratio ${(pageTime / cliTime).toFixed(2)} (medians of ${rounds} runs each)`);
}
if (wanted('large') && !existsSync(join(work, 'out', 'large.mid'))) process.exit(1);
