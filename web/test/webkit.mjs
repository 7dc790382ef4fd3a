// WebKit for the page's suite: WebKitGTK's MiniBrowser, driven over
// classic WebDriver by its WebKitWebDriver through selenium-webdriver, with
// the few calls of puppeteer's Page that the suite makes, so that one suite
// runs in all three engines. What the driver cannot give (the requests a
// page makes, its accessibility tree) throws, and the tests that need it
// say so and skip. What it cannot give a file input, a folder, is given by
// a real drag of the folder over the X server (display.mjs).
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { Builder, Key } from 'selenium-webdriver';
import { dragOnto, startDisplay } from './display.mjs';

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

  // WebKitWebDriver's click returns once the click is sent, not once the
  // page has taken it, and it aims at where the element was in the last
  // layout drawn: a page whose scroll is still to settle (a focus moved, a
  // filter that shortens the page) takes the click elsewhere. So a frame is
  // let go by first, the click is waited for as the page's own listeners
  // see it (they, and its default action, have run once a later script
  // sees it), and a click that reached no control but landed beside the
  // element is made again. A disabled control takes no click.
  async click(selector) {
    const element = new Handle(this, await this.driver.findElement({ css: selector }));
    for (let tries = 0; ; tries++) {
      const before = await this.evaluate((target) => new Promise((done) => {
        if (!window.__suiteClicks) {
          window.__suiteClicks = { count: 0, last: null, target: null, onTarget: false };
          // Whether the click reached the element is told as it comes: a
          // control may go from the page as it takes its click.
          addEventListener('click', (event) => {
            const clicks = window.__suiteClicks;
            const aimed = clicks.target;
            clicks.count += 1;
            clicks.last = event.target;
            // (A label's click goes on to its control.)
            clicks.onTarget = Boolean(aimed) && (aimed.contains(event.target)
              || event.target === aimed.closest('label') || event.target === aimed.control);
          }, true);
        }
        window.__suiteClicks.target = target;
        const count = target.disabled ? null : window.__suiteClicks.count;
        requestAnimationFrame(() => requestAnimationFrame(() => done(count)));
      }), element);
      await element.element.click();
      if (before === null) return;
      await this.waitForFunction((n) => window.__suiteClicks.count > n, { timeout: 60000 }, before);
      const missed = await this.evaluate(() => {
        const { last: hit, onTarget } = window.__suiteClicks;
        if (onTarget) return null;
        return hit.closest('button, input, select, a, label, summary') ? 'a control' : 'nothing';
      });
      if (!missed) return;
      if (missed === 'a control' || tries === 2) throw new Error(`the click on ${selector} reached ${missed} else`);
    }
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
  // (x, y) of its viewport (display.mjs).
  async dragFiles(paths, { x, y }) {
    const rect = await this.driver.manage().window().getRect();
    const [innerWidth, innerHeight, screenWidth] = await this.evaluate(() =>
      [window.innerWidth, window.innerHeight, window.screen.width]);
    // The viewport fills the window below the browser's own bar.
    const target = { x: rect.x + rect.width - innerWidth + x, y: rect.y + rect.height - innerHeight + y };
    return dragOnto({ env: this.env, paths, target, window: rect, screenWidth });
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
