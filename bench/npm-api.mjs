// The npm package's API on the 1,000 small files of bench/npm.sh, in one
// Node.js process: expandFile() file to file, and expand() on each file's
// bytes (read by Node.js), ROUNDS times (default 3), each round's time,
// printed and written to WORK/api.json for bench/npm.sh's record:
//   node bench/npm-api.mjs WORK
// WORK is bench/npm.sh's folder (small/, and install/ with the package).
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const work = process.argv[2];
const { expand, expandFile } = await import(
  pathToFileURL(join(work, 'install/node_modules/smfexpand/node.js')).href);
const files = Array.from({ length: 1000 }, (_, i) => join(work, 'small', `${i + 1}.mid`));
const rounds = { expandFile: [], expand: [] };
for (let round = 0; round < Number(process.env.ROUNDS ?? 3); round += 1) {
  let start = performance.now();
  for (const file of files) {
    const { code } = await expandFile(file, join(work, 'out-api.mid'));
    if (code !== 0) throw new Error(`${file}: expandFile gave ${code}`);
  }
  const byFile = (performance.now() - start) / 1000;
  start = performance.now();
  for (const file of files) {
    const { code } = await expand(readFileSync(file));
    if (code !== 0) throw new Error(`${file}: expand gave ${code}`);
  }
  const inMemory = (performance.now() - start) / 1000;
  rounds.expandFile.push(byFile);
  rounds.expand.push(inMemory);
  console.log(`1,000 files, one process: expandFile ${byFile.toFixed(2)} s, expand ${inMemory.toFixed(2)} s`);
}
writeFileSync(join(work, 'api.json'), JSON.stringify({ files: files.length, rounds_s: rounds }));
