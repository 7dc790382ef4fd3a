// Builds the self-contained page:
//   node build.mjs TOOL_JS OUT_HTML NODE_MODULES LICENSE VERSION HOMEPAGE CONTACT
// The tool's WebAssembly module (with the module embedded) and the page's
// modules in src/, each script bundled by esbuild (from NODE_MODULES), are
// put into index.html, so that the page needs nothing beside it, opened
// from disk or from any static server; so are the licences of all that it
// holds, and the version, address and contact (an e-mail address) of the
// project.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [toolJs, outHtml, nodeModules, projectLicense, version, homepage, contact] =
  process.argv.slice(2);
if (!/^\d+\.\d+\.\d+$/.test(version ?? '') || !/^https:\/\//.test(homepage ?? '')
    || !/^[^\s@<>"]+@[^\s@<>"]+$/.test(contact ?? '')) {
  throw new Error('usage: node build.mjs TOOL_JS OUT_HTML NODE_MODULES LICENSE VERSION HOMEPAGE CONTACT');
}
const read = (path) => readFileSync(path, 'utf8');
const esbuild = createRequire(join(nodeModules, 'package.json'))('esbuild');

// A script and the modules it imports, as one classic script.
function bundle(entry) {
  const result = esbuild.buildSync({
    entryPoints: [join(here, 'src', entry)], bundle: true, format: 'iife',
    target: ['es2020'], charset: 'utf8', legalComments: 'none', write: false,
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
  '/*WORKER*/': inline('worker', read(toolJs) + '\n' + bundle('worker.js')),
  '/*ZIPWORKER*/': inline('zip worker', bundle('zip-worker.js')),
  '/*WALKWORKER*/': inline('walk worker', bundle('walk-worker.js')),
  '/*PAGE*/': inline('page', bundle('page.js')),
  '/*LICENCES*/': escapeHtml(licences),
  '/*VERSION*/': escapeHtml(version),
  '/*HOMEPAGE*/': escapeHtml(homepage),
  '/*CONTACT*/': escapeHtml(contact),
};
let html = read(join(here, 'index.html'));
for (const [mark, text] of Object.entries(pieces)) {
  if (!html.includes(mark)) {
    throw new Error(`index.html lacks ${mark}`);
  }
  // A function, so that "$" in the text is taken as it is.
  html = html.replaceAll(mark, () => text);
}
writeFileSync(outHtml, html);
