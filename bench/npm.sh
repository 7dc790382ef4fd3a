#!/usr/bin/env bash
# The npm package's command (the WebAssembly copier under Node.js) against
# the native program, side by side in one hyperfine run each:
#   - one 256 MiB file (bench/make_midi): the native program, the
#     installed package's bin (node_modules/.bin/smfexpand) and
#     `npx smfexpand`;
#   - 1,000 small files of 32 KiB, one run of the program per file in a
#     shell loop: the native program and the bin (npx adds npm's own start,
#     some 0.5 s, to each file); then the package's API on the same files in
#     one Node.js process (bench/npm-api.mjs).
# Needs: cmake, g++, emscripten, Node.js and npm, hyperfine. The package is
# built (the web preset), packed and installed with npm install --offline
# in $BENCH_DIR (default build/bench-npm/), where the work files go too.
# RUNS (default 5) is hyperfine's number of runs of each command on the
# large file, SMALL_RUNS (default 3) on the small files. Writes one record,
# bench/results/npm-YYYYMMDDTHHMMSSZ.json (bench/record.sh; needs jq).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. bench/record.sh
record_start
runs=${RUNS:-5}
work=${BENCH_DIR:-$root/build/bench-npm}
rm -rf "$work"
mkdir -p "$work/install" "$work/small"

cmake --preset release >/dev/null
cmake --build --preset release --target smfexpand make_midi >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web --target npm_package >/dev/null
native=$root/build/release/smfexpand
gen=$root/build/release/bench/make_midi
(cd build/web/npm-package && npm pack --pack-destination "$work" >/dev/null 2>&1)
(cd "$work/install" && echo '{"private": true}' >package.json &&
  npm install --offline --no-audit --no-fund "$work"/smfexpand-*.tgz >/dev/null)
bin=$work/install/node_modules/.bin/smfexpand

"$gen" 268435456 1 "$work/256M.mid" >/dev/null
for i in $(seq 1000); do
  "$gen" 32768 "$i" "$work/small/$i.mid" >/dev/null
done
# The same bytes from both, first.
"$native" "$work/256M.mid" "$work/native.mid"
"$bin" "$work/256M.mid" "$work/node.mid"
cmp "$work/native.mid" "$work/node.mid"
rm -f "$work/node.mid"

cd "$work/install"
hyperfine --runs "$runs" --export-markdown "$work/large.md" --export-json "$work/large.json" \
  -n native "'$native' '$work/256M.mid' '$work/out.mid'" \
  -n 'node_modules/.bin/smfexpand' "'$bin' '$work/256M.mid' '$work/out.mid'" \
  -n 'npx smfexpand' "npx --offline smfexpand '$work/256M.mid' '$work/out.mid'"
loop() { echo "for f in '$work'/small/*.mid; do '$1' \"\$f\" '$work/out-small.mid' || exit 1; done"; }
hyperfine --runs "${SMALL_RUNS:-3}" --export-markdown "$work/small.md" --export-json "$work/small.json" \
  -n 'native, 1,000 files' "$(loop "$native")" \
  -n 'node_modules/.bin/smfexpand, 1,000 files' "$(loop "$bin")"
cat "$work/large.md" "$work/small.md"
node "$root/bench/npm-api.mjs" "$work"
cd "$root"
record_write npm "$(jq -n --argjson large "$(record_times "$work/large.json")" \
  --argjson small "$(record_times "$work/small.json")" \
  --slurpfile api "$work/api.json" --argjson runs "$runs" \
  --argjson small_runs "${SMALL_RUNS:-3}" '
  {times: {unit: "s",
           large: {input_bytes: 268435456, runs: $runs, commands: $large},
           small: {files: 1000, input_bytes: 32768, runs: $small_runs,
                   commands: $small},
           api: $api[0]}}')"
