// Benchmarks the web page beside the command line, in one run, in each
// engine BROWSERS names (default chromium,firefox,webkit: Chromium and
// Firefox through puppeteer-core, WebKitGTK's MiniBrowser over WebDriver,
// each started as the page's suite starts it, web/test/browsers.mjs). The
// page is opened from disk. For each engine, side by side with the CLI,
// the page's and the CLI's runs taking turns (each figure the median of
// ROUNDS runs, default 5; FOLDER_ROUNDS, default 1, for the folder):
//   - SMALL_FILES (default 1,000) small files of about 32 KiB, chosen with
//     the file button, against `xargs -P$(nproc)` over the CLI; in Firefox,
//     whose driver's handing over of the paths is most of that figure,
//     also dropped onto the page by a real drag from disk (timed from the
//     drop);
//     in Chromium, also the folder of them dragged onto the page (through
//     DevTools' Input.dispatchDragEvent), served over http (its entries
//     walked on the page's thread) and opened from disk (read through its
//     handle in the walk worker), against the same CLI run;
//   - one 256 MiB file, chosen with the file button, against the CLI;
//   - a folder of FOLDER_FILES (default 70,000) small files (examples'
//     scale.mid), against `xargs -P$(nproc)` over the CLI, dragged onto the
//     page: in Chromium through DevTools' Input.dispatchDragEvent (read
//     through the folder's handle in the walk worker, as a page opened from
//     disk reads a drop); in Firefox by a real drag from disk over its X
//     server (its entries walked on the page's thread, web/test/display.mjs);
//     in WebKit, whose drops give a page no file, its files chosen all at
//     once with the file button (WebKitWebDriver's element send keys, one
//     path a line).
// A page is opened from disk, but where a case says it is served: then it
// is served over http from 127.0.0.1, as the page's suite serves it.
// A page's time runs from giving the files (the driver's call) until every
// row is expanded; its own time, from the page's input event (the change of
// the file input, or the drop) until then, by the page's clock.
// In Chromium alone (its DevTools protocol, its processes):
//   - the longest stall of the page's thread while "Download all" makes the
//     ZIP of the 256 MiB result (a 10 ms heartbeat timer on the page);
//   - the same while the folder, dragged onto the page, is taken in, until
//     every row is made, and at Cancel after; then while the folder button
//     takes it (in three parts: the browser's, before the page is told; the
//     page's handler of the input's change; the browser's again, after it),
//     and while "Download all" zips all of its files;
//   - the browser's memory (all its processes' resident set) at load, after
//     eight 48 MiB results, and after "Clear".
// In Firefox (ONLY=stalls): the longest gap between the page's frames
// (requestAnimationFrame) while the folder, dragged onto the page from
// disk, is read, taken in and copied, until every row is expanded, and how
// many gaps were over 200 ms: the page's own tasks, and the browser's
// between them (style, layout, its collectors), all count; and the same
// for what is left of the gaps once the time within Firefox's own listing
// of a folder (a readEntries call not yet answered) is taken out, each
// with the longest the page's thread was held within it (a 10 ms
// heartbeat's longest wait over 50 ms, or 0). The same again with the
// folder's files in folders of 3,500 and of 1,000, as collections have
// them.
// Run from the repository: node bench/web.mjs (after the release and web
// presets are built, and make_midi: cmake --build --preset release
// --target make_midi; web/ needs `npm ci`). Work files go to
// build/bench-web/. ONLY=small,large,folder,zip,stalls,memory runs those
// parts alone. PAGE=OTHER.html measures another build of the page in place
// of build/web/index.html (and SEAM_PAGE=OTHER.html in place of
// build/web/test-page.html, for the stalls); BESIDE=OTHER.html measures another build too (an
// older one, say), in the same runs, taking turns with this one, for the
// small and large files and the ZIP. Writes one record,
// bench/results/web-YYYYMMDDTHHMMSSZ.json (bench/record.mjs).
import { execFileSync, spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, linkSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { engines, launchBrowser } from '../web/test/browsers.mjs';
import { recordStart, writeRecord } from './record.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { Command, Name } = await import(
  pathToFileURL(join(root, 'web/node_modules/selenium-webdriver/lib/command.js')).href);
const cli = join(root, 'build/release/smfexpand');
const makeMidi = join(root, 'build/release/bench/make_midi');
const pagePath = process.env.PAGE ? resolve(process.env.PAGE) : join(root, 'build/web/index.html');
// The stalls of a folder's run hold half its files back, through the
// browser tests' seam, which only their page has (web/test/seam.js).
const seamPagePath = process.env.SEAM_PAGE ? resolve(process.env.SEAM_PAGE)
  : join(root, 'build/web/test-page.html');
const work = join(root, 'build/bench-web');
const smallCount = Number(process.env.SMALL_FILES || 1000);
const folderCount = Number(process.env.FOLDER_FILES || 70000);
// Firefox's stalls are measured on the folder, and on its files in
// folders of each of these sizes too (inFolders).
const folderSizes = [3500, 1000];
const only = process.env.ONLY ? process.env.ONLY.split(',') : null;
const beside = process.env.BESIDE ? resolve(process.env.BESIDE) : null;
const browsers = (process.env.BROWSERS || engines.join(',')).split(',');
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
const folder = join(work, 'folder');
if (wanted('folder') || wanted('stalls')) {
  mkdirSync(folder);
  const tiny = readFileSync(join(root, 'examples/scale.mid'));
  for (let i = 0; i < folderCount; i++) writeFileSync(join(folder, `t${String(i).padStart(5, '0')}.mid`), tiny);
}
const folderFiles = wanted('folder') && browsers.includes('webkit') ? readdirSync(folder).sort().map((n) => join(folder, n)) : [];
const seconds = (start) => (Number(process.hrtime.bigint() - start) / 1e9);

// The CLI over every file of a folder, as many at once as there are
// processors.
function cliEach(dir) {
  return () => {
    const out = join(work, 'out', basename(dir));
    rmSync(out, { recursive: true, force: true });
    mkdirSync(out);
    const start = process.hrtime.bigint();
    const run = spawnSync('sh', ['-c',
      `cd '${dir}' && ls | xargs -P${cpus().length} -I{} '${cli}' {} '${out}/{}'`]);
    if (run.status !== 0) throw new Error(run.stderr.toString());
    return seconds(start);
  };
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

// Each figure is the median of `rounds` runs, the page's and the CLI's
// taking turns, so that a busy moment of the machine counts against
// neither alone.
const rounds = Number(process.env.ROUNDS || 5);
const folderRounds = Number(process.env.FOLDER_ROUNDS || 1);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const results = [];
// Every figure, for the record.
const figures = { unit: 's', rounds, folder_rounds: folderRounds, cases: [], chromium: {}, firefox_gaps: [] };

// Each page measured, served at /N (N its index in `pages`).
const server = createServer((request, response) => {
  const served = pages[Number(request.url.slice(1))];
  if (!served) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
  response.end(readFileSync(served[1]));
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const servedPages = pages.map(([name], n) => [name, `http://127.0.0.1:${server.address().port}/${n}`]);

let browser;
let engine;
// Opens a page by its path on disk, or by its http URL.
async function openPage(path = pagePath) {
  const page = await browser.newPage();
  await page.goto(path.startsWith('http:') ? path : pathToFileURL(path).href, { waitUntil: 'load' });
  return page;
}

// Waits until the page has taken in `count` files as rows, polling at each
// frame: the table counts its rows, those not yet made too (aria-rowcount,
// the header among them).
async function rowsMade(page, count) {
  await page.waitForFunction((n) => {
    return Number(document.getElementById('results').getAttribute('aria-rowcount')) - 1 === n;
  }, { timeout: 600000 }, count);
}

// Waits until the page has `count` rows, none of those made still to do,
// and nothing left to read or copy (the run's bar is hidden: it is hidden
// too until the page first draws its figures, a frame after it made its
// first rows, which are those at the table's head), then fails the run for
// any row not expanded: the page makes a row that needs attention at once
// (the rest only near the view), so every file not expanded has one.
// With tens of thousands of rows made, matching them against a selector
// held Firefox's thread 170-310 ms a poll; the rows made now are a few
// hundred, and the page is asked less often the more files there are.
async function allExpanded(page, count) {
  await page.waitForFunction((n) => {
    if (!document.getElementById('run').hidden) return false;
    if (Number(document.getElementById('results').getAttribute('aria-rowcount')) - 1 !== n) return false;
    const done = !document.querySelector('#results tbody tr:not(:is([data-state="expanded"], ' +
      '[data-state="refused"], [data-state="unreadable"], [data-state="cancelled"]))');
    if (done) window.doneAt = performance.now();
    return done;
  }, { timeout: 900000, polling: count > 5000 ? 200 : 20 }, count);
  const wrong = await page.$$eval('#results tbody tr:not([data-state="expanded"])',
    (rows) => rows.slice(0, 3).map((r) => `${r.dataset.name}: ${r.dataset.state} ${r.innerText}`));
  if (wrong.length) throw new Error(`${engine}: not all expanded: ${wrong.join('; ')}`);
}

// Chooses `paths` with the page's file button. WebKitWebDriver is sent
// them as the one string of paths, a line each, that selenium-webdriver's
// sendKeys would send (which spreads it into an argument list first: too
// many for tens of thousands of paths).
async function choose(page, paths) {
  const input = await page.$('#files');
  if (engine !== 'webkit') {
    await input.uploadFile(...paths);
    return;
  }
  const text = paths.join('\n');
  await input.element.execute_(new Command(Name.SEND_KEYS_TO_ELEMENT)
    .setParameter('text', text).setParameter('value', Array.from(text)));
}

// The page's own time: from the event that gave it the files (the file
// input's change, or the drop) to every row done, as the page's clock
// tells (the driver's handing over of the files left out).
async function watchGiven(page) {
  await page.evaluate(() => {
    window.givenAt = null;
    for (const type of ['change', 'drop']) {
      window.addEventListener(type, () => { window.givenAt ??= performance.now(); }, true);
    }
  });
}
const ownTime = (page) => page.evaluate(() => (window.doneAt - window.givenAt) / 1000);

// Gives the page `paths` with its file button and waits for every row:
// the time from giving them, and the page's own.
async function giveFiles(page, paths) {
  await watchGiven(page);
  const start = process.hrtime.bigint();
  await choose(page, paths);
  await allExpanded(page, paths.length);
  return [seconds(start), await ownTime(page)];
}

// Firefox: drops `paths` onto the page by a real drag from disk, as a
// user does, and waits for every row. The page's time runs from the drop
// (the drag's button let go) to the last row, by the system's clock, so
// it holds the browser's handing over of the files and not the driver's.
async function dropFiles(page, paths) {
  await watchGiven(page);
  let released;
  try {
    released = await page.dragFiles(paths, { x: 200, y: 200 });
  } catch (error) {
    // Now and then the drag source is told the drop failed after it sent
    // the files: once more, on the page loaded afresh.
    console.log(`firefox: the drop again, on a fresh page (${error.message.split('\n')[0]})`);
    await page.reload({ waitUntil: 'load' });
    await watchGiven(page);
    released = await page.dragFiles(paths, { x: 200, y: 200 });
  }
  await allExpanded(page, paths.length);
  const doneAt = await page.evaluate(() => performance.timeOrigin + window.doneAt);
  return [(doneAt - released) / 1000, await ownTime(page)];
}

// A folder dragged onto the page, as from a file manager (Chromium's
// DevTools protocol): served, the page walks its entries; opened from
// disk, its entries are refused, and it is read through its handle in the
// walk worker.
async function dragFolder(page, path) {
  const cdp = await page.createCDPSession();
  const data = { items: [], files: [path], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await cdp.send('Input.dispatchDragEvent', { type, x: 100, y: 100, data });
  }
}
async function giveFolder(page, dir = folder, count = folderCount) {
  await watchGiven(page);
  const start = process.hrtime.bigint();
  if (engine === 'chromium') await dragFolder(page, dir);
  else if (engine === 'firefox') await page.dragFiles([dir], { x: 200, y: 200 });
  else await choose(page, folderFiles);
  await allExpanded(page, count);
  return [seconds(start), await ownTime(page)];
}

async function compare(what, give, cliRun, times = rounds, measured = pages) {
  const pageTimes = measured.map(() => []);
  const ownTimes = measured.map(() => []);
  const cliTimes = [];
  for (let i = 0; i < times; i++) {
    // The pages take turns at going first.
    const order = [...measured.entries()];
    if (i % 2) order.reverse();
    for (const [n, [, path]] of order) {
      // Each run starts with nothing left for the disk to write.
      execFileSync('sync');
      const page = await openPage(path);
      const [time, own] = await give(page);
      pageTimes[n].push(time);
      ownTimes[n].push(own);
      await page.close();
    }
    execFileSync('sync');
    cliTimes.push(cliRun());
  }
  for (const [n, [name]] of measured.entries()) {
    const row = [engine, `${what}${beside ? `, ${name}` : ''}`, median(pageTimes[n]), median(cliTimes), times,
      median(ownTimes[n])];
    console.log(`${row[0]}, ${row[1]}: page ${row[2].toFixed(2)} s (its own ${row[5].toFixed(2)} s), ` +
      `CLI ${row[3].toFixed(2)} s, ratio ${(row[2] / row[3]).toFixed(2)} (its own ${(row[5] / row[3]).toFixed(2)})`);
    results.push(row);
    figures.cases.push({ engine, case: row[1], runs: times, page: row[2], own: row[5], cli: row[3] });
  }
}

// What Chromium alone can show: the page's thread and the browser's memory.
async function chromiumOnly() {
  if (wanted('zip')) for (const [name, path] of pages) {
    const page = await openPage(path);
    await giveFiles(page, [join(work, 'large.mid')]);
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
    (figures.chromium.zip_large ??= []).push({ page: name, seconds: zipTime, longest_stall_ms: stall });
    console.log(`${beside ? `${name}: ` : ''}"Download all" of the 256 MiB result: ${zipTime.toFixed(2)} s; ` +
      `the page's thread stalled at most ${stall.toFixed(0)} ms`);
    await page.close();
  }
  if (wanted('stalls')) {
    // The folder: how long the page's thread is held up while its files
    // are taken in (every row made), and by Cancel after.
    const page = await openPage(seamPagePath);
    await watchStalls(page);
    // Half of the files are let go to the copiers (the tests' seam),
    // the rest held, so that the run is under way still for Cancel.
    await page.evaluate((pass) => window.dispatchEvent(new CustomEvent('smfexpand-hold', { detail: { pass } })),
      Math.floor(folderCount / 2));
    const start = process.hrtime.bigint();
    await dragFolder(page, folder);
    await page.waitForFunction(() => document.querySelector('#results tbody tr'), { timeout: 600000, polling: 5 });
    const firstRow = seconds(start);
    await rowsMade(page, folderCount);
    const allRows = seconds(start);
    const intakeStall = await page.evaluate(() => window.longestStall);
    await page.evaluate(() => { window.longestStall = 0; });
    await page.click('#cancel');
    await new Promise((done) => setTimeout(done, 500));
    const cancelStall = await page.evaluate(() => window.longestStall);
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('smfexpand-hold')));
    figures.chromium.folder_dragged = { files: folderCount, first_row: firstRow, every_row: allRows,
      longest_stall_ms: intakeStall, cancel_stall_ms: cancelStall };
    console.log(`a folder of ${folderCount} files: first row after ${firstRow.toFixed(2)} s, every row ` +
      `after ${allRows.toFixed(2)} s; the page's thread stalled at most ${intakeStall.toFixed(0)} ms ` +
      `taking them in, and ${cancelStall.toFixed(0)} ms at Cancel`);
    // The same folder through the folder button, a file input (Chromium's
    // folder picker would hide names it thinks unsafe): Chromium makes the
    // whole list on the page's thread before telling the page (its 'change'
    // event), which is the browser's part of the longest stall; then the
    // page's handler runs (from the event's first listener, on the window
    // as it goes down, to its last, on the window as it comes back up); and
    // what follows, until the thread is free, is the browser's again (an
    // empty handler on a bare page is followed by 140-230 ms of it).
    await page.waitForFunction(() => !document.getElementById('clear').disabled, { timeout: 600000 });
    await page.click('#clear');
    await page.waitForFunction(() => !document.querySelector('#results tbody tr'), { timeout: 600000 });
    await page.evaluate(() => {
      window.longestStall = 0;
      window.stalls = [];
      window.addEventListener('change', () => { window.toldAt = performance.now(); }, { capture: true, once: true });
      window.addEventListener('change', () => { window.handledAt = performance.now(); }, { once: true });
    });
    const chosen = process.hrtime.bigint();
    await (await page.$('#folder')).uploadFile(folder);
    await page.waitForFunction(() => document.querySelector('#results tbody tr'), { timeout: 600000, polling: 5 });
    const buttonFirst = seconds(chosen);
    await rowsMade(page, folderCount);
    const buttonAll = seconds(chosen);
    const parts = await page.evaluate(() => {
      const told = window.stalls.find(([start, end]) => start <= window.toldAt && window.toldAt <= end);
      const others = window.stalls.filter((stall) => stall !== told).map(([start, end]) => end - start);
      return { browser: told ? window.toldAt - told[0] : 0, page: window.handledAt - window.toldAt,
        after: told ? told[1] - window.handledAt : 0, rest: Math.max(0, ...others) };
    });
    figures.chromium.folder_button = { first_row: buttonFirst, every_row: buttonAll,
      browser_before_ms: parts.browser, handler_ms: parts.page, browser_after_ms: parts.after,
      longest_after_ms: parts.rest };
    console.log(`the same by the folder button: first row after ${buttonFirst.toFixed(2)} s, every row ` +
      `after ${buttonAll.toFixed(2)} s; the page's thread stalled ${parts.browser.toFixed(0)} ms in the ` +
      `browser before the page was told, then ${parts.page.toFixed(0)} ms in the page's handler, then ` +
      `${parts.after.toFixed(0)} ms in the browser, and at most ${parts.rest.toFixed(0)} ms after`);
    // "Download all" of every file of the folder, once they are copied: the
    // page hands the ZIP's worker the files and the report.
    await page.waitForFunction(() => document.getElementById('run').hidden, { timeout: 600000 });
    // (Every row not expanded is made: see allExpanded.)
    const expanded = await page.evaluate(() => Number(document.getElementById('results').getAttribute('aria-rowcount')) - 1
      - document.querySelectorAll('#results tbody tr:not([data-state=expanded])').length);
    await page.evaluate(() => {
      HTMLAnchorElement.prototype.click = function () { window.zipDone = true; };
      window.longestStall = 0;
    });
    const zipping = process.hrtime.bigint();
    await page.click('#download-all');
    await page.waitForFunction(() => window.zipDone, { timeout: 600000 });
    const zipSeconds = seconds(zipping);
    const zipStall = await page.evaluate(() => window.longestStall);
    figures.chromium.zip_folder = { files: expanded, seconds: zipSeconds, longest_stall_ms: zipStall };
    console.log(`"Download all" of ${expanded} files: ${zipSeconds.toFixed(2)} s; the page's thread ` +
      `stalled at most ${zipStall.toFixed(0)} ms`);
    await page.close();
  }
  if (wanted('memory')) {
    const pid = browser.process().pid;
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
    await giveFiles(page, files);
    await gc();
    const loaded = browserMemoryMiB(pid);
    await page.click('#clear');
    await new Promise((done) => setTimeout(done, 2000));
    await gc();
    await new Promise((done) => setTimeout(done, 2000));
    const cleared = browserMemoryMiB(pid);
    figures.chromium.memory_mib = { at_load: atLoad, eight_48_mib_results: loaded, after_clear: cleared };
    console.log(`browser memory: ${atLoad.toFixed(0)} MiB at load, ${loaded.toFixed(0)} MiB ` +
      `with eight 48 MiB results, ${cleared.toFixed(0)} MiB after Clear ` +
      `(${(cleared - atLoad).toFixed(0)} MiB above load)`);
    await page.close();
  }
}

// The folder's files in folders of `size` files each (links to them), as
// a collection has them, under inFolder(size).
const inFolder = (size) => join(work, `folder-${size}`);
function inFolders(size) {
  const dir = inFolder(size);
  readdirSync(folder).sort().forEach((name, i) => {
    const sub = join(dir, `d${String(Math.floor(i / size)).padStart(3, '0')}`);
    if (i % size === 0) mkdirSync(sub, { recursive: true });
    linkSync(join(folder, name), join(sub, name));
  });
  return dir;
}

// Firefox's frames while a folder, dragged onto the page, is read, taken
// in and copied. Firefox answers each readEntries call with the whole of
// a folder's list at once, and draws no frame for much of the wait: the
// part of each gap that lies within such a call (asked, not yet answered)
// is the browser's listing, and the rest of it is told apart.
async function firefoxGaps(dir, what) {
  const page = await openPage();
  await page.evaluate(() => {
    window.gaps = [];
    window.listings = [];
    let last = performance.now();
    const frame = (now) => {
      window.gaps.push([last, now]);
      last = now;
      window.frames = requestAnimationFrame(frame);
    };
    window.frames = requestAnimationFrame(frame);
    const readEntries = FileSystemDirectoryReader.prototype.readEntries;
    FileSystemDirectoryReader.prototype.readEntries = function (answer, failed) {
      const asked = performance.now();
      return readEntries.call(this, (list) => {
        window.listings.push([asked, performance.now()]);
        answer(list);
      }, failed);
    };
  });
  await watchStalls(page);
  const [time] = await giveFolder(page, dir);
  const [gaps, listings, stalls] = await page.evaluate(() => {
    cancelAnimationFrame(window.frames);
    clearInterval(window.heartbeat);
    return [window.gaps, window.listings, window.stalls];
  });
  const overlap = ([from, to], [start, end]) => Math.max(0, Math.min(to, end) - Math.max(from, start));
  // The page's calls are one at a time, so the listings do not overlap.
  const outside = (gap) => listings.reduce((left, listing) => left - overlap(gap, listing), gap[1] - gap[0]);
  // How long the page's thread was held at most within a gap: the longest
  // wait of its 10 ms heartbeat there, of those over 50 ms (0 for none).
  // A gap in which it was free is the browser drawing no frame, not the
  // page's thread kept busy.
  const held = (gap) => Math.max(0, ...stalls.map((stall) => overlap(gap, stall)));
  const over = gaps.filter(([from, to]) => to - from > 200);
  const rest = over.filter((gap) => outside(gap) > 200).sort((a, b) => outside(b) - outside(a));
  const ms = (list) => `${Math.max(0, ...list).toFixed(0)} ms`;
  const parts = rest.slice(0, 10).map((gap) => `${outside(gap).toFixed(0)} ms, held ${held(gap).toFixed(0)}`);
  figures.firefox_gaps.push({ what, every_row: time, longest_gap_ms: Math.max(0, ...gaps.map(([f, t]) => t - f)),
    gaps_over_200_ms: over.length, longest_outside_listing_ms: Math.max(0, ...over.map(outside)),
    outside_over_200_ms: rest.map((gap) => ({ ms: outside(gap), held_ms: held(gap) })) });
  console.log(`firefox, ${what} dragged: every row expanded after ${time.toFixed(2)} s; ` +
    `longest frame gap ${ms(gaps.map(([from, to]) => to - from))}, ${over.length} over 200 ms; ` +
    `outside the browser's listing of a folder, the longest part of a gap ${ms(over.map(outside))}, ` +
    `${rest.length} over 200 ms${rest.length ? ` (${parts.join('; ')}: the part, and the longest the page's ` +
    'thread was held in its gap)' : ''}`);
  await page.close();
}

recordStart();
for (engine of browsers) {
  browser = await launchBrowser(engine, { profile: join(work, `profile-${engine}`),
    chromiumArgs: ['--js-flags=--expose-gc'], protocolTimeout: 900000 });
  try {
    if (wanted('large')) await compare('one 256 MiB file', (page) => giveFiles(page, [join(work, 'large.mid')]), cliLarge);
    if (wanted('small')) await compare(`${smallCount} small files`, (page) => giveFiles(page, smallFiles),
      cliEach(join(work, 'small')));
    if (wanted('small') && engine === 'firefox') {
      await compare(`${smallCount} small files, dropped`, (page) => dropFiles(page, smallFiles),
        cliEach(join(work, 'small')));
    }
    if (wanted('small') && engine === 'chromium') {
      const dropped = (page) => giveFolder(page, join(work, 'small'), smallCount);
      await compare(`${smallCount} small files, their folder dropped on the served page`, dropped,
        cliEach(join(work, 'small')), rounds, servedPages);
      await compare(`${smallCount} small files, their folder dropped on the page from disk`, dropped,
        cliEach(join(work, 'small')));
    }
    if (wanted('folder')) {
      await compare(`a folder of ${folderCount} files`, giveFolder, cliEach(folder), folderRounds, pages.slice(0, 1));
    }
    if (engine === 'chromium') await chromiumOnly();
    if (engine === 'firefox' && wanted('stalls')) {
      await firefoxGaps(folder, `a folder of ${folderCount} files`);
      for (const size of folderSizes) {
        await firefoxGaps(inFolders(size), `the same ${folderCount} files in folders of ${size}`);
      }
    }
  } finally {
    await browser.close();
  }
}
server.close();
for (const dir of [folder, ...folderSizes.map(inFolder)]) rmSync(dir, { recursive: true, force: true });

// "Page": from the driver's giving the files; "its own": from the page's
// input event (see watchGiven).
console.log(`\n| Engine | Case | Runs | Page | Its own | CLI | Page/CLI | Its own/CLI |\n` +
  `|---|---|---:|---:|---:|---:|---:|---:|`);
for (const [name, what, pageTime, cliTime, times, own] of results) {
  console.log(`| ${name} | ${what} | ${times} | ${pageTime.toFixed(2)} s | ${own.toFixed(2)} s | ` +
    `${cliTime.toFixed(2)} s | ${(pageTime / cliTime).toFixed(2)}× | ${(own / cliTime).toFixed(2)}× |`);
}
writeRecord(root, 'web', { page: pagePath.replace(`${root}/`, ''), beside, only, figures });
if (wanted('large') && !existsSync(join(work, 'out', 'large.mid'))) process.exit(1);
