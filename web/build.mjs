// Builds the self-contained page: node build.mjs TOOL_JS OUT_HTML
// The tool's WebAssembly module (with the module embedded), the worker and
// fflate are put into index.html, so that the page needs nothing beside it,
// opened from disk or from any static server.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [toolJs, outHtml] = process.argv.slice(2);
const read = (path) => readFileSync(path, 'utf8');

function inline(name, text) {
  if (/<\/script/i.test(text)) {
    throw new Error(`${name} holds "</script" and cannot be inlined`);
  }
  return text;
}

const pieces = {
  '/*WORKER*/': inline('worker', read(toolJs) + '\n' + read(join(here, 'worker.js'))),
  '/*FFLATE*/': inline('fflate', read(join(here, 'node_modules/fflate/umd/index.js'))),
  '/*PAGE*/': inline('page', read(join(here, 'page.js'))),
};
let html = read(join(here, 'index.html'));
for (const [mark, text] of Object.entries(pieces)) {
  if (!html.includes(mark)) {
    throw new Error(`index.html lacks ${mark}`);
  }
  // A function, so that "$" in the text is taken as it is.
  html = html.replace(mark, () => text);
}
writeFileSync(outHtml, html);
