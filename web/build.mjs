// Builds the self-contained page:
//   node build.mjs TOOL_JS OUT_HTML NODE_MODULES LICENSE VERSION HOMEPAGE CONTACT [TEST_HTML]
// The tool's WebAssembly module (with the module embedded) and the page's
// modules in src/, each script bundled by esbuild (from NODE_MODULES), are
// put into index.html, so that the page needs nothing beside it, opened
// from disk or from any static server; so are the licences of all that it
// holds, and the version, address and contact (an e-mail address) of the
// project. TEST_HTML, if given, is the same page for the browser tests:
// its src/seam.js is test/seam.js, the tests' hold on the files given.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [toolJs, outHtml, nodeModules, projectLicense, version, homepage, contact, testHtml] =
  process.argv.slice(2);
if (!/^\d+\.\d+\.\d+$/.test(version ?? '') || !/^https:\/\//.test(homepage ?? '')
    || !/^[^\s@<>"]+@[^\s@<>"]+$/.test(contact ?? '')) {
  throw new Error('usage: node build.mjs TOOL_JS OUT_HTML NODE_MODULES LICENSE VERSION HOMEPAGE CONTACT [TEST_HTML]');
}
const read = (path) => readFileSync(path, 'utf8');
const esbuild = createRequire(join(nodeModules, 'package.json'))('esbuild');

// The tests' page takes test/seam.js where the page imports src/seam.js.
const testSeam = {
  name: 'test-seam',
  setup(build) {
    build.onResolve({ filter: /^\.\/seam\.js$/ }, () => ({ path: join(here, 'test/seam.js') }));
  },
};

// A script and the modules it imports, as one classic script.
async function bundle(entry, plugins = []) {
  const result = await esbuild.build({
    entryPoints: [join(here, 'src', entry)], bundle: true, format: 'iife',
    target: ['es2020'], charset: 'utf8', legalComments: 'none', write: false, plugins,
  });
  return result.outputFiles[0].text;
}

function inline(name, text) {
  if (/<\/script/i.test(text)) {
    throw new Error(`${name} holds "</script" and cannot be inlined`);
  }
  return text;
}

const escapeHtml = (text) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// Every notice the page must carry: its own, and those of the parts of
// emscripten that the tool's WebAssembly links in, pinned in ../notices/ so
// that every build carries the same.
const notices = [
  ['smfexpand (this page)', read(projectLicense)],
  ['emscripten (the runtime of the tool\'s script)', read(join(here, '../notices/emscripten.txt'))],
  ['musl (the C library)', read(join(here, '../notices/musl.txt'))],
  ['dlmalloc (the memory allocator)', read(join(here, '../notices/dlmalloc.txt'))],
  ['compiler-rt (arithmetic builtins)', read(join(here, '../notices/compiler-rt.txt'))],
];
for (const [name, text] of notices) {
  if (!/MIT|Permission is hereby granted|public domain|Apache License/.test(text)) {
    throw new Error(`the notice of ${name} is not a licence text`);
  }
}
const licences = notices.map(([name, text]) => `${name}\n\n${text.trim()}`).join('\n\n----\n\n');

const pieces = {
  '/*WORKER*/': inline('worker', read(toolJs) + '\n' + await bundle('worker.js')),
  '/*ZIPWORKER*/': inline('zip worker', await bundle('zip-worker.js')),
  '/*WALKWORKER*/': inline('walk worker', await bundle('walk-worker.js')),
  '/*PAGE*/': inline('page', await bundle('page.js')),
  '/*LICENCES*/': escapeHtml(licences),
  '/*VERSION*/': escapeHtml(version),
  '/*HOMEPAGE*/': escapeHtml(homepage),
  '/*CONTACT*/': escapeHtml(contact),
};
function page(parts) {
  let html = read(join(here, 'index.html'));
  for (const [mark, text] of Object.entries(parts)) {
    if (!html.includes(mark)) {
      throw new Error(`index.html lacks ${mark}`);
    }
    // A function, so that "$" in the text is taken as it is.
    html = html.replaceAll(mark, () => text);
  }
  return html;
}
writeFileSync(outHtml, page(pieces));
if (testHtml) {
  writeFileSync(testHtml, page({ ...pieces, '/*PAGE*/': inline('page', await bundle('page.js', [testSeam])) }));
}
