// An X server of the suite's own, and real drags of files over it, for the
// engines whose drivers can neither give a file input a folder nor drag
// files from disk (WebKit, webkit.mjs; Firefox, browsers.mjs): a drag
// source beside the browser's window offers the files' URLs
// (text/uri-list), as a file manager does, and the pointer, driven over the
// X server (xdotool, XTest), carries them onto the page, which the browser
// takes as a drop by XDND.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The drag source (drag-source.py) runs on the system's Python, which has
// GTK's bindings (python3-gi, gir1.2-gtk-3.0). It and xdotool are each
// given a time limit well below a test's.
const dragSource = join(dirname(fileURLToPath(import.meta.url)), 'drag-source.py');
const python = process.env.SMFEXPAND_GTK_PYTHON || '/usr/bin/python3';

// An X server of the suite's own (Xvfb), so that no window opens on the
// user's screen; with no Xvfb, the display the suite was given. Gives the
// environment its programs run in, and how to stop it.
export async function startDisplay() {
  const found = (process.env.PATH || '').split(':').map((dir) => join(dir, 'Xvfb'))
    .find((path) => existsSync(path));
  if (!found) {
    if (process.env.DISPLAY) return { env: process.env, stop() {} };
    throw new Error('no Xvfb on PATH (package xvfb) and no DISPLAY');
  }
  const server = spawn(found, ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1600x1200x24'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((done, failed) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    server.on('exit', (code) => failed(new Error(`Xvfb stopped (${code})`)));
  });
  return { env: { ...process.env, DISPLAY: `:${display}` }, stop: () => server.kill('SIGKILL') };
}

// A real drag of `paths` onto the screen's point `target`, on the display
// of `env`. `window` is the browser window's rectangle on the screen, and
// `screenWidth` the screen's: the drag source goes beside the window, or
// below it where the screen has no room beside. Resolves once the drag
// source has seen the drag end on a target that asked for the files, with
// the moment the button was let go (Date.now()), where the drop begins.
export async function dragOnto({ env, paths, target, window, screenWidth }) {
  const pointer = (...args) => execFileSync('xdotool', args.map(String),
    { env, timeout: 5000, killSignal: 'SIGKILL', stdio: ['ignore', 'ignore', 'pipe'] });
  const at = window.x + window.width + 200 <= screenWidth ? [window.x + window.width + 20, window.y + 20]
    : [window.x + 20, window.y + window.height + 20];
  const source = spawn(python, [dragSource, ...at, 25, ...paths],
    { env, stdio: ['ignore', 'pipe', 'pipe'], timeout: 30000, killSignal: 'SIGKILL' });
  let said = '';
  let errors = '';
  let held = false;
  const lookers = new Set();
  source.stdout.on('data', (chunk) => {
    said = (said + chunk).slice(-65536);
    for (const look of [...lookers]) look();
  });
  source.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
  const told = (pattern) => new Promise((done, failed) => {
    const look = () => {
      const found = said.match(pattern);
      if (found) {
        lookers.delete(look);
        done(found);
      }
    };
    lookers.add(look);
    source.on('exit', (code) => failed(new Error(`the drag source stopped (${code}) before ${pattern}: ${said} ${errors}`)));
    look();
  });
  try {
    const [, sx, sy, sw, sh] = (await told(/ready (\d+) (\d+) (\d+) (\d+)\n/)).map(Number);
    const start = { x: sx + Math.floor(sw / 2), y: sy + Math.floor(sh / 2) };
    const ended = told(/\bend\n/);
    ended.catch(() => {});
    pointer('mousemove', start.x, start.y);
    pointer('mousedown', 1);
    held = true;
    // A drag starts once the pointer has moved far enough with the
    // button held; the target answers each position it is told.
    for (let step = 1; step <= 20; step++) {
      pointer('mousemove', Math.round(start.x + (target.x - start.x) * step / 20),
        Math.round(start.y + (target.y - start.y) * step / 20));
      await sleep(30);
    }
    for (let step = 1; step <= 5; step++) {
      pointer('mousemove', target.x + step, target.y);
      await sleep(50);
    }
    const released = Date.now();
    pointer('mouseup', 1);
    held = false;
    await ended;
    if (/\bfailed\b/.test(said) || !/\bsent\n/.test(said)) {
      throw new Error(`the drop took no files: ${said} ${errors}`);
    }
    // It quits a moment after the drag ends.
    await Promise.race([new Promise((done) => source.on('exit', done)), sleep(2000)]);
    return released;
  } finally {
    // No button is left held for the next test.
    if (held) pointer('mouseup', 1);
    source.kill('SIGKILL');
  }
}

// Files and folders dropped onto the file input `input` of `page` by a
// real drag (`page.dragFiles`): a driver that sets a file input's files
// itself gives a folder as a file of 0 bytes, or refuses it; dropped onto
// a folder input, the browser lists the folder as its folder chooser
// does, and the input tells the page (`change`). While the drag is under
// way the input covers the page, and its drag events go no further than
// the input, so that the page's own drop handling (a drop anywhere on the
// window) does not take them. Resolves once the input has told the page.
export async function dropOnInput(page, input, paths) {
  await page.evaluate((element) => {
    window.__suiteDropped = false;
    window.__suiteDropStyle = element.getAttribute('style');
    element.setAttribute('style', 'position: fixed; inset: 0; width: 100vw; height: 100vh; z-index: 2147483647');
    window.__suiteDropStop = (event) => event.stopPropagation();
    for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
      element.addEventListener(type, window.__suiteDropStop);
    }
    element.addEventListener('change', () => { window.__suiteDropped = true; }, { once: true });
  }, input);
  try {
    const [width, height] = await page.evaluate(() => [innerWidth, innerHeight]);
    await page.dragFiles(paths, { x: Math.floor(width / 2), y: Math.floor(height / 2) });
    await page.waitForFunction(() => window.__suiteDropped, { timeout: 30000 });
  } finally {
    await page.evaluate((element) => {
      for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
        element.removeEventListener(type, window.__suiteDropStop);
      }
      if (window.__suiteDropStyle === null) element.removeAttribute('style');
      else element.setAttribute('style', window.__suiteDropStyle);
    }, input);
  }
}
