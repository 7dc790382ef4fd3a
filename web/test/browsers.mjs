// How each engine the page is tested in is started, said once for the
// suite (harness.mjs) and the benchmark (bench/web.mjs): headless Chromium
// through puppeteer-core, Firefox over WebDriver BiDi (puppeteer-core too),
// or WebKitGTK's MiniBrowser over WebDriver (webkit.mjs). Each gives a
// browser with newPage() and close(); a page has the calls of puppeteer's
// Page that the suite makes.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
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
  if (name === 'firefox') {
    return puppeteer.launch({ browser: 'firefox', executablePath: findBrowser(name),
      headless: true, userDataDir: profile, protocolTimeout });
  }
  const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-quic',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, ...chromiumArgs];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findBrowser(name), args, headless: true, protocolTimeout });
}
