#!/usr/bin/env bash
# The figures tables of docs/performance.md and docs/web.md are those that
# bench/tables.mjs makes from the latest records in bench/results/; each
# record holds what bench/record.sh says a record holds; and a table that
# its record no longer matches is found, and made again from it.
#   bench_tables_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$2/bench_tables
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cd "$source_dir"
node bench/tables.mjs --check || fail "a table differs from its record"

# Every record: its date, script, machine, load average, and its commit
# (with the dirty flag), or where it was transcribed from.
node --input-type=module - bench/results <<'JS' || fail "a record lacks what a record holds"
import { readdirSync, readFileSync } from 'node:fs';
const dir = process.argv[2];
let bad = 0;
for (const name of readdirSync(dir).filter((n) => n.endsWith('.json'))) {
  const r = JSON.parse(readFileSync(`${dir}/${name}`, 'utf8'));
  const wants = ['date', 'script', 'machine', 'load_average_before', 'commit', 'dirty'];
  const lacks = wants.filter((key) => !(key in r));
  const dated = new RegExp(`^${r.script?.replace(/^bench\/|\.(sh|mjs)$/g, '')}-\\d{8}T\\d{6}Z\\.json$`).test(name);
  const provenance = (typeof r.commit === 'string' && typeof r.dirty === 'boolean')
    || (r.transcribed_from && /^[0-9a-f]{40}$/.test(r.transcribed_from.commit));
  if (lacks.length || !dated || !provenance) {
    console.log(`${name}: lacks ${lacks.join(', ') || 'nothing'}; named for its bench and date: ${dated}; ` +
      `a commit or a transcription's: ${Boolean(provenance)}`);
    bad += 1;
  }
}
process.exit(bad ? 1 : 0);
JS

# A copy with the latest run record's figure changed: --check names the
# table, and the tables made again show the new figure and match.
rm -rf "$scratch"
mkdir -p "$scratch/bench" "$scratch/docs"
cp -r bench/tables.mjs bench/results "$scratch/bench/"
cp docs/performance.md docs/web.md "$scratch/docs/"
latest=$(ls "$scratch"/bench/results/run-*.json | sort | tail -n 1)
node -e '
  const fs = require("fs");
  const r = JSON.parse(fs.readFileSync(process.argv[1]));
  r.instructions_per_byte.release = 98.7;
  fs.writeFileSync(process.argv[1], JSON.stringify(r));' "$latest"
if told=$(node "$scratch/bench/tables.mjs" --check); then
  fail "--check passed a table whose record changed"
fi
grep -q "docs/performance.md: the table run differs" <<<"$told" ||
  fail "--check did not name the table: $told"
node "$scratch/bench/tables.mjs"
grep -q '| 98.7 |' "$scratch/docs/performance.md" || fail "the table made again lacks the new figure"
node "$scratch/bench/tables.mjs" --check || fail "the tables made again differ from their records"
cmp -s docs/web.md "$scratch/docs/web.md" || fail "web.md changed with a record of bench/run.sh"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "the tables match their records"
