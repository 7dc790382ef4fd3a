// The page's build (build.mjs): what it puts into index.html is put in as
// it is, "$" patterns and all. Needs the web preset's build tree, for
// esbuild.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const nodeModules = join(root, 'build/web/page-deps/node_modules');
const scratch = join(root, 'build/web/scratch');
mkdirSync(scratch, { recursive: true });
const work = mkdtempSync(join(scratch, 'build-'));
after(() => rmSync(work, { recursive: true, force: true }));

test('the tool\'s script is embedded as it is, even where it reads as a replacement pattern', () => {
  assert.ok(existsSync(nodeModules), `${nodeModules} is missing: build the web preset first`);
  const tool = join(work, 'tool.js');
  // Every pattern String.prototype.replace would expand.
  const text = 'var createSmfexpand = () => ["$&", "$\'", "$`", "$$", "$1", "$<name>"];';
  writeFileSync(tool, text);
  const out = join(work, 'index.html');
  const run = spawnSync(process.execPath, [join(root, 'web/build.mjs'), tool, out, nodeModules,
    join(root, 'LICENSE'), '1.2.3', 'https://example.org/smfexpand', 'smfexpand@example.org'],
  { encoding: 'utf8', timeout: 60000, maxBuffer: 1 << 20, killSignal: 'SIGKILL' });
  assert.equal(run.status, 0, run.stderr);
  const html = readFileSync(out, 'utf8');
  const worker = html.match(/<script type="text\/plain" id="worker-source">([\s\S]*?)<\/script>/)[1];
  assert.ok(worker.startsWith(text + '\n'), worker.slice(0, 200));
  assert.equal(html.split('/*WORKER*/').length, 1, 'a mark was left');
});

test('the page users get has no test seam; the tests\' page has it, and the rest alike', () => {
  assert.ok(existsSync(nodeModules), `${nodeModules} is missing: build the web preset first`);
  const tool = join(work, 'seam-tool.js');
  writeFileSync(tool, 'var createSmfexpand = () => null;');
  const out = join(work, 'release.html');
  const testPage = join(work, 'test-page.html');
  const run = spawnSync(process.execPath, [join(root, 'web/build.mjs'), tool, out, nodeModules,
    join(root, 'LICENSE'), '1.2.3', 'https://example.org/smfexpand', 'smfexpand@example.org', testPage],
  { encoding: 'utf8', timeout: 60000, maxBuffer: 1 << 20, killSignal: 'SIGKILL' });
  assert.equal(run.status, 0, run.stderr);
  const release = readFileSync(out, 'utf8');
  const tests = readFileSync(testPage, 'utf8');
  assert.doesNotMatch(release, /smfexpand-hold/);
  assert.match(tests, /smfexpand-hold/);
  // The two differ only in the page's own script.
  const withoutPage = (html) => html.replace(/<script>(?:(?!<\/script>)[\s\S])*<\/script>\s*<\/body>/, '');
  assert.notEqual(withoutPage(release), release, 'the page\'s script was not found');
  assert.equal(withoutPage(tests), withoutPage(release));
});
