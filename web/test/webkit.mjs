// WebKit for the page's suite: WebKitGTK's MiniBrowser, driven over
// classic WebDriver by its WebKitWebDriver through selenium-webdriver, with
// the few calls of puppeteer's Page that the suite makes, so that one suite
// runs in all three engines. What the driver cannot give (the requests a
// page makes, its accessibility tree) throws, and the tests that need it
// say so and skip. What it cannot give a file input, a folder, is given by
// a real drag of the folder over the X server (dropFiles below).
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'node:net';
import { Builder, Key } from 'selenium-webdriver';

const miniBrowsers = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/libexec/webkit2gtk-4.1/MiniBrowser'];

function findMiniBrowser() {
  const found = process.env.MINIBROWSER || miniBrowsers.find((path) => existsSync(path));
  if (!found) throw new Error('no MiniBrowser (webkit2gtk-driver); set MINIBROWSER');
  return found;
}

function freePort() {
  return new Promise((done, failed) => {
    const probe = createServer();
    probe.on('error', failed);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Errors the page throws or logs, kept in the page from the moment it has
// loaded (classic WebDriver has no way in before).
const watchErrors = `
  if (!window.__suiteErrors) {
    window.__suiteErrors = [];
    addEventListener('error', (e) => __suiteErrors.push('page error: ' + e.message));
    addEventListener('unhandledrejection', (e) =>
      __suiteErrors.push('page error: ' + (e.reason && e.reason.message || e.reason)));
    const error = console.error;
    console.error = (...args) => { __suiteErrors.push('console error: ' + args.join(' ')); error.apply(console, args); };
  }`;

// A function of the suite and its arguments, as a script WebDriver runs;
// a promise it returns is awaited by the driver.
function script(fn) {
  return `return (${fn}).apply(null, arguments);`;
}
const unwrap = (args) => args.map((arg) => (arg instanceof Handle ? arg.element : arg));

class Handle {
  constructor(page, element) {
    this.page = page;
    this.element = element;
  }

  async uploadFile(...paths) {
    await this.element.sendKeys(paths.join('\n'));
  }

  // Files and folders dropped onto this file input by a real drag: the
  // driver sets a file input's files itself, so a folder given that way is
  // a file of 0 bytes, never listed; dropped onto the input, WebKit lists a
  // folder (webkitdirectory) as its folder chooser does, and the input
  // tells the page (`change`). While the drag is under way the input
  // covers the page, and its drag events go no further than the input, so
  // that the page's own drop handling (a drop anywhere on the window) does
  // not take them. Resolves once the input has told the page.
  async dropFiles(...paths) {
    await this.page.evaluate((input) => {
      window.__suiteDropped = false;
      window.__suiteDropStyle = input.getAttribute('style');
      input.setAttribute('style', 'position: fixed; inset: 0; width: 100vw; height: 100vh; z-index: 2147483647');
      window.__suiteDropStop = (event) => event.stopPropagation();
      for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
        input.addEventListener(type, window.__suiteDropStop);
      }
      input.addEventListener('change', () => { window.__suiteDropped = true; }, { once: true });
    }, this);
    try {
      const [width, height] = await this.page.evaluate(() => [innerWidth, innerHeight]);
      await this.page.dragFiles(paths, { x: Math.floor(width / 2), y: Math.floor(height / 2) });
      await this.page.waitForFunction(() => window.__suiteDropped, { timeout: 30000 });
    } finally {
      await this.page.evaluate((input) => {
        for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
          input.removeEventListener(type, window.__suiteDropStop);
        }
        if (window.__suiteDropStyle === null) input.removeAttribute('style');
        else input.setAttribute('style', window.__suiteDropStyle);
      }, this);
    }
  }

  async hover() {
    await this.page.evaluate((element) => element.scrollIntoView({ block: 'center' }), this);
    await this.page.driver.actions().move({ origin: this.element }).perform();
  }

  async focus() {
    await this.page.evaluate((element) => element.focus(), this);
  }

  async evaluate(fn, ...args) {
    return this.page.evaluate(fn, this, ...args);
  }
}

// The drag source (drag-source.py) runs on the system's Python, which has
// GTK's bindings (python3-gi, gir1.2-gtk-3.0); the pointer is driven with
// xdotool (XTest). Each of them is given a time limit well below a test's.
const dragSource = join(dirname(fileURLToPath(import.meta.url)), 'drag-source.py');
const python = process.env.SMFEXPAND_GTK_PYTHON || '/usr/bin/python3';

class Page {
  constructor(driver, service, env) {
    this.driver = driver;
    this.service = service;
    this.env = env;
    this.keyboard = { press: (key) => this.press(key) };
    this.accessibility = {
      snapshot: async () => { throw new Error('WebKit\'s WebDriver gives no accessibility tree'); },
    };
  }

  on(type) {
    if (type === 'request') {
      this.requestsUnknown = true;
    }
  }

  async goto(url) {
    await this.driver.get(url);
    await this.driver.executeScript(watchErrors);
  }

  async errors() {
    try {
      return await this.driver.executeScript('return (window.__suiteErrors || []).splice(0);');
    } catch (error) {
      return [`page crashed: ${error.message}`];
    }
  }

  async evaluate(fn, ...args) {
    return this.driver.executeScript(script(fn), ...unwrap(args));
  }

  async waitForFunction(fn, options = {}, ...args) {
    const deadline = Date.now() + (options.timeout ?? 30000);
    for (;;) {
      if (await this.evaluate(fn, ...args)) return;
      if (Date.now() > deadline) throw new Error(`waiting failed: ${options.timeout} ms exceeded`);
      await sleep(50);
    }
  }

  async $(selector) {
    const [element] = await this.driver.findElements({ css: selector });
    return element ? new Handle(this, element) : null;
  }

  async $eval(selector, fn, ...args) {
    const element = await this.$(selector);
    if (!element) throw new Error(`no element matches ${selector}`);
    return this.evaluate(fn, element, ...args);
  }

  async $$eval(selector, fn, ...args) {
    return this.driver.executeScript(
      `return (${fn}).apply(null, [[...document.querySelectorAll(arguments[0])],
        ...[].slice.call(arguments, 1)]);`, selector, ...unwrap(args));
  }

  async focus(selector) {
    await this.$eval(selector, (element) => element.focus());
  }

  async click(selector) {
    await (await this.driver.findElement({ css: selector })).click();
  }

  async press(key) {
    await this.driver.actions().sendKeys(Key[key.toUpperCase()] ?? key).perform();
  }

  // The window is set so that the page's own viewport has the size asked.
  async setViewport({ width, height }) {
    const window = this.driver.manage().window();
    await window.setRect({ width, height });
    const inner = await this.evaluate(() => [innerWidth, innerHeight]);
    await window.setRect({ width: 2 * width - inner[0], height: 2 * height - inner[1] });
    const reached = await this.evaluate(() => innerWidth);
    if (reached !== width) {
      throw new Error(`MiniBrowser's window is no narrower than ${reached} pixels`);
    }
  }

  // A real drag and drop of files and folders onto the page, at the point
  // (x, y) of its viewport, as a file manager makes one: a drag source
  // beside the browser's window offers their file URLs (text/uri-list),
  // and the pointer, driven over the X server, carries them onto the
  // page, where WebKitGTK takes the drop by XDND. Resolves once the drag
  // source has seen the drag end on a target that asked for the files.
  async dragFiles(paths, { x, y }) {
    const rect = await this.driver.manage().window().getRect();
    const [innerWidth, innerHeight] = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
    // The viewport fills the window below the browser's own bar.
    const target = { x: rect.x + rect.width - innerWidth + x, y: rect.y + rect.height - innerHeight + y };
    const pointer = (...args) => execFileSync('xdotool', args.map(String),
      { env: this.env, timeout: 5000, killSignal: 'SIGKILL', stdio: ['ignore', 'ignore', 'pipe'] });
    // The drag source goes beside the window, or below it where the
    // screen has no room beside.
    const screenWidth = await this.evaluate(() => window.screen.width);
    const at = rect.x + rect.width + 200 <= screenWidth ? [rect.x + rect.width + 20, rect.y + 20]
      : [rect.x + 20, rect.y + rect.height + 20];
    const source = spawn(python, [dragSource, ...at, 25, ...paths],
      { env: this.env, stdio: ['ignore', 'pipe', 'pipe'], timeout: 30000, killSignal: 'SIGKILL' });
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
      pointer('mouseup', 1);
      held = false;
      await ended;
      if (/\bfailed\b/.test(said) || !/\bsent\n/.test(said)) {
        throw new Error(`the drop took no files: ${said} ${errors}`);
      }
      // It quits a moment after the drag ends.
      await Promise.race([new Promise((done) => source.on('exit', done)), sleep(2000)]);
    } finally {
      // No button is left held for the next test.
      if (held) pointer('mouseup', 1);
      source.kill('SIGKILL');
    }
  }

  async addScriptTag({ content }) {
    await this.evaluate((text) => {
      const tag = document.createElement('script');
      tag.textContent = text;
      document.head.appendChild(tag);
    }, content);
  }

  async close() {
    await this.driver.quit().catch(() => {});
    this.service.kill('SIGKILL');
  }
}

// An X server of the suite's own (Xvfb), so that no window opens on the
// user's screen; with no Xvfb, the display the suite was given.
async function startDisplay() {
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

// Each page is a browser of its own: WebKitWebDriver holds one session.
// Every process started here is killed when the suite ends, however it
// ends.
export function launchWebKit({ driver = process.env.WEBKIT_WEBDRIVER || 'WebKitWebDriver' } = {}) {
  const pages = new Set();
  const children = new Set();
  process.on('exit', () => children.forEach((child) => child.kill('SIGKILL')));
  let display = null;
  return {
    async newPage() {
      if (!display) {
        display = startDisplay();
        display.then(({ stop }) => children.add({ kill: stop }), () => {});
      }
      const { env } = await display;
      const port = await freePort();
      const service = spawn(driver, [`--port=${port}`], { stdio: 'ignore', env });
      children.add(service);
      service.on('exit', () => children.delete(service));
      const server = `http://127.0.0.1:${port}`;
      let session;
      for (let tries = 0; !session; tries++) {
        try {
          session = await new Builder().usingServer(server).withCapabilities({
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: findMiniBrowser(), args: ['--automation'] },
          }).build();
        } catch (error) {
          if (tries > 100) {
            service.kill('SIGKILL');
            throw error;
          }
          await sleep(100);
        }
      }
      await session.manage().setTimeouts({ script: 120000, pageLoad: 60000 });
      const page = new Page(session, service, env);
      pages.add(page);
      const close = page.close.bind(page);
      page.close = async () => {
        pages.delete(page);
        await close();
      };
      return page;
    },
    async errors() {
      const all = [];
      for (const page of pages) all.push(...await page.errors());
      return all;
    },
    async close() {
      for (const page of [...pages]) await page.close();
      if (display) (await display).stop();
    },
  };
}
