// How each engine the page is tested in is started, said once for the
// suite (harness.mjs) and the benchmark (bench/web.mjs): headless Chromium
// through puppeteer-core, Firefox over WebDriver BiDi (puppeteer-core too),
// or WebKitGTK's MiniBrowser over WebDriver (webkit.mjs). Each gives a
// browser with newPage() and close(); a page has the calls of puppeteer's
// Page that the suite makes. Firefox and WebKit run in a window, on an X
// server of their own, where their pages also have dragFiles(paths,
// { x, y }): a real drag of files and folders from disk onto the page's
// point (x, y) (display.mjs), which their drivers cannot make, nor give a
// file input a folder. It resolves with the moment of the drop (Date.now()
// as the button was let go).
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { dragOnto, startDisplay } from './display.mjs';
import { launchWebKit } from './webkit.mjs';

export const engines = ['chromium', 'firefox', 'webkit'];

// The browser's program: as the environment names it, or on PATH.
function findBrowser(name) {
  const firefox = name === 'firefox';
  const setting = firefox ? process.env.FIREFOX : process.env.CHROMIUM;
  if (setting) return setting;
  const names = firefox ? ['firefox-esr', 'firefox']
    : ['chromium', 'chromium-browser', 'google-chrome'];
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const program of names) {
      if (existsSync(join(dir, program))) return join(dir, program);
    }
  }
  throw new Error(`no ${name} on PATH; set ${firefox ? 'FIREFOX' : 'CHROMIUM'}`);
}

// `profile`: a folder in the build tree for the browser's profile;
// `chromiumArgs`: more switches for Chromium; `protocolTimeout`: how long
// puppeteer waits for an answer of the browser.
export async function launchBrowser(name, { profile, chromiumArgs = [], protocolTimeout } = {}) {
  if (!engines.includes(name)) throw new Error(`no engine ${name}: one of ${engines.join(', ')}`);
  if (name === 'webkit') return launchWebKit();
  if (name === 'firefox') return launchFirefox({ profile, protocolTimeout });
  const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-quic',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, ...chromiumArgs];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findBrowser(name), args, headless: true, protocolTimeout });
}

// Firefox in a window on its display, its pages able to take a real drag.
async function launchFirefox({ profile, protocolTimeout }) {
  const display = await startDisplay();
  process.on('exit', display.stop);
  let browser;
  try {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: findBrowser('firefox'),
      headless: false, env: display.env, userDataDir: profile, protocolTimeout });
  } catch (error) {
    display.stop();
    throw error;
  }
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (...args) => {
    const page = await newPage(...args);
    page.dragFiles = async (paths, { x, y }) => {
      // A drop goes to the tab in front.
      await page.bringToFront();
      const [left, top, window, screenWidth] = await page.evaluate(() => [mozInnerScreenX,
        mozInnerScreenY, { x: screenX, y: screenY, width: outerWidth, height: outerHeight }, screen.width]);
      const target = { x: Math.round(left + x), y: Math.round(top + y) };
      return dragOnto({ env: display.env, paths, target, window, screenWidth });
    };
    return page;
  };
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      display.stop();
    }
  };
  return browser;
}
