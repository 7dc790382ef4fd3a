// Fills in the npm package's folder, which `npm pack` makes the release's
// smfexpand-VERSION.tgz of:
//   node npm/assemble.mjs OUT MEMORY_JS FILES_JS LICENSE VERSION DESCRIPTION HOMEPAGE
// MEMORY_JS is the WebAssembly copier on an in-memory file system (the web
// page's own), FILES_JS the same built for Node.js's file system (the
// command and expandFile); both have the module embedded. The notices are
// those of what both programs link, as the page carries them.
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [out, memoryJs, filesJs, license, version, description, homepage] = process.argv.slice(2);
if (!/^\d+\.\d+\.\d+$/.test(version ?? '') || !/^https:\/\//.test(homepage ?? '') || !description) {
  throw new Error('usage: node assemble.mjs OUT MEMORY_JS FILES_JS LICENSE VERSION DESCRIPTION HOMEPAGE');
}
const notices = ['emscripten.txt', 'musl.txt', 'dlmalloc.txt', 'compiler-rt.txt'];

rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'bin'), { recursive: true });
mkdirSync(join(out, 'notices'));
const copy = (from, to) => copyFileSync(from, join(out, to));
copy(memoryJs, 'smfexpand-memory.cjs');
copy(filesJs, 'smfexpand-files.cjs');
copy(join(here, '../web/src/copier.js'), 'copier.js');
for (const file of ['index.js', 'node.js', 'files.js', 'index.d.ts', 'bin/smfexpand.js']) {
  copy(join(here, file), file);
}
copy(license, 'LICENSE');
for (const notice of notices) copy(join(here, '../notices', notice), `notices/${notice}`);
writeFileSync(join(out, 'README.md'),
  readFileSync(join(here, 'README.md'), 'utf8').replaceAll('VERSION', version)
    .replaceAll('HOMEPAGE', homepage));

const files = ['bin/', 'index.js', 'node.js', 'files.js', 'index.d.ts', 'copier.js',
  'smfexpand-memory.cjs', 'smfexpand-files.cjs', 'notices/'];
const pkg = {
  name: 'smfexpand',
  version,
  description,
  keywords: ['midi', 'smf', 'standard-midi-file', 'running-status', 'web-midi', 'webassembly', 'cli'],
  // No repository: the home page is no git address, and a repository's
  // must be one (publint).
  homepage,
  license: 'MIT',
  type: 'module',
  bin: { smfexpand: 'bin/smfexpand.js' },
  exports: {
    '.': { types: './index.d.ts', node: './node.js', default: './index.js' },
    './package.json': './package.json',
  },
  types: './index.d.ts',
  // The in-memory program's Node.js part asks for these; a bundler for a
  // browser leaves them out.
  browser: { fs: false, path: false, crypto: false },
  engines: { node: '>=18' },
  files,
};
writeFileSync(join(out, 'package.json'), `${JSON.stringify(pkg, null, 2)}\n`);
