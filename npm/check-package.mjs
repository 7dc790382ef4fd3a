// Holds the installed npm package's API to the native program, fixture by
// fixture:
//   node npm/check-package.mjs INSTALL NATIVE FIXTURES SCRATCH ESBUILD
// INSTALL is the folder the tarball was installed into (its node_modules/
// holds smfexpand), NATIVE the native program, FIXTURES a folder of .mid
// files (write_fixtures), SCRATCH a folder for the DESTs, ESBUILD the
// node_modules folder that holds esbuild. For each fixture, expand() and
// expandFile() must give the native program's code (as its exit status),
// lines and DEST; and expand() must do the same bundled for a browser
// (esbuild, platform browser) and run where there is no Node.js, as in a
// web worker.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';

const [install, native, fixtures, scratch, esbuildModules] = process.argv.slice(2).map((p) => p && resolve(p));
if (!esbuildModules) {
  throw new Error('usage: node check-package.mjs INSTALL NATIVE FIXTURES SCRATCH ESBUILD');
}
const packageDir = join(install, 'node_modules', 'smfexpand');
const api = await import(pathToFileURL(join(packageDir, 'node.js')));

// The package as a browser gets it: bundled, then run with no process,
// require or Node.js file system, as a worker (self, importScripts).
const esbuild = createRequire(join(esbuildModules, 'package.json'))('esbuild');
const bundled = esbuild.buildSync({
  stdin: { contents: "import { expand } from 'smfexpand'; self.expand = expand;", resolveDir: install },
  bundle: true, platform: 'browser', format: 'iife', write: false, logLevel: 'silent',
}).outputFiles[0].text;
assert.ok(!bundled.includes('NODERAWFS'), 'the browser bundle holds the program for Node.js files');
const browser = { importScripts() {}, location: { href: 'https://smfexpand.test/worker.js' }, console, WebAssembly, TextDecoder, TextEncoder, atob, setTimeout, clearTimeout };
browser.self = browser;
vm.createContext(browser);
vm.runInContext(bundled, browser);
assert.equal(typeof browser.expand, 'function', 'the browser bundle did not define expand');
assert.equal(vm.runInContext('typeof process', browser), 'undefined');

const lines = (text) => (text === '' ? [] : text.replace(/\n$/, '').split('\n'));
const read = (path) => (existsSync(path) ? readFileSync(path) : null);
const same = (a, b) => (a === null || b === null ? a === b : Buffer.compare(a, b) === 0);

rmSync(scratch, { recursive: true, force: true });
mkdirSync(scratch, { recursive: true });
const names = readdirSync(fixtures).filter((n) => n.endsWith('.mid')).sort();
assert.ok(names.length >= 10, `only ${names.length} fixtures in ${fixtures}`);
let copied = 0;
let refused = 0;
for (const name of names) {
  const source = join(fixtures, name);
  const bytes = readFileSync(source);
  const nativeDest = join(scratch, `native-${name}`);
  const run = spawnSync(native, [source, nativeDest], { timeout: 30000, maxBuffer: 1 << 20, encoding: 'utf8' });
  assert.equal(run.error, undefined, `${name}: the native program: ${run.error}`);
  const expected = { status: run.status, lines: lines(run.stdout), dest: read(nativeDest) };

  for (const [how, expand, Bytes] of [['expand', api.expand, Uint8Array],
    ['expand in a browser bundle', browser.expand, vm.runInContext('Uint8Array', browser)]]) {
    const got = await expand(new Bytes(bytes));
    assert.equal(got.code & 0xff, expected.status, `${name}: ${how}'s code ${got.code}, native status ${expected.status}`);
    assert.deepEqual([...got.lines], expected.lines, `${name}: ${how}'s lines`);
    if (got.code === 0) {
      assert.ok(same(Buffer.from(got.output), expected.dest), `${name}: ${how}'s output is not the native DEST`);
    } else {
      assert.equal(got.output, null, `${name}: ${how} refused (${got.code}) but gave an output`);
    }
  }
  const apiDest = join(scratch, `api-${name}`);
  const got = await api.expandFile(source, apiDest);
  assert.equal(got.code & 0xff, expected.status, `${name}: expandFile's code ${got.code}, native status ${expected.status}`);
  assert.deepEqual(got.lines, expected.lines, `${name}: expandFile's lines`);
  assert.ok(same(read(apiDest), expected.dest), `${name}: expandFile's DEST is not the native program's`);
  if (expected.status === 0) copied += 1; else refused += 1;
}
assert.ok(copied > 0 && refused > 0, `fixtures copied ${copied}, refused ${refused}: both kinds are needed`);

// expandFile refuses SOURCE as DEST, however named, and keeps the file.
const kept = join(fixtures, names[0]);
const before = readFileSync(kept);
for (const dest of [kept, join(fixtures, '.', names[0])]) {
  const got = await api.expandFile(kept, dest);
  assert.deepEqual(got, { code: -2, lines: ['error: illegal output file'] });
}
assert.ok(same(readFileSync(kept), before), 'expandFile changed SOURCE given as DEST');
console.log(`npm package API: ${names.length} fixtures (${copied} copied, ${refused} refused) as the native program, by expand(), expand() bundled for a browser and expandFile()`);
