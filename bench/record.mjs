// The Node.js benches' record, in bench/record.sh's shape: recordStart()
// before measuring, writeRecord(name, figures) at the end, which writes
// bench/results/NAME-YYYYMMDDTHHMMSSZ.json (RECORD_DIR for elsewhere).
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus, release, totalmem } from 'node:os';
import { join } from 'node:path';

let started;
export function recordStart() {
  started = { date: new Date(), load: readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ') };
}

export function writeRecord(root, name, figures) {
  const git = (...args) => execFileSync('git', args, { cwd: root, encoding: 'utf8' }).trim();
  const date = started.date.toISOString().replace(/\.\d+Z$/, 'Z');
  const record = {
    date, script: `bench/${name}.mjs`,
    machine: { cpu: cpus()[0].model, nproc: cpus().length, memory_kib: Math.round(totalmem() / 1024), kernel: release() },
    load_average_before: started.load, commit: git('rev-parse', 'HEAD'),
    dirty: git('status', '--porcelain', '--untracked-files=no') !== '', ...figures,
  };
  const dir = process.env.RECORD_DIR || join(root, 'bench/results');
  mkdirSync(dir, { recursive: true });
  const path = join(dir, `${name}-${date.replace(/[-:]/g, '')}.json`);
  writeFileSync(path, `${JSON.stringify(record, null, 2)}\n`);
  console.log(`record: ${path}`);
}
