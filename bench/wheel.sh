#!/usr/bin/env bash
# The Python wheel's commands against the native program, side by side in
# one hyperfine run each: on one 256 MiB file, and on 1,000 small files
# (about 4 KiB each, one run of the command per file, from a shell loop).
#   bench/wheel.sh [DIST]
# DIST (default dist/, as packaging/release.sh writes it) gives the x86-64
# tarball, whose program is the native one, and the x86-64 wheel, which is
# installed with pip into a fresh venv of Debian's python3. Compared:
#   - native: the tarball's smfexpand;
#   - the wheel's smfexpand, the venv's bin/smfexpand (the same bytes);
#   - python -m smfexpand, which starts Python and then execs the program;
#   - the API, smfexpand.run() from one Python process (for the 1,000
#     files: one process that calls run() for each);
# and then the start alone (the usage run), beside `python -c pass`.
# Writes one record, bench/results/wheel-YYYYMMDDTHHMMSSZ.json
# (bench/record.sh). Needs: hyperfine, jq, python3-venv, cmake, g++
# (bench/make_midi). Work files go to build/bench-wheel/.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/record.sh
record_start
dist=$(cd "${1:-dist}" && pwd)
work=$PWD/build/bench-wheel
runs=${RUNS:-10}
rm -rf "$work"
mkdir -p "$work/small" "$work/out"

cmake --preset release -B "$work/build" >/dev/null
cmake --build "$work/build" -j 4 --target make_midi >/dev/null
gen=$work/build/bench/make_midi
version=$(cat "$work/build/version.txt")
tar -xzf "$dist/smfexpand-$version-x86_64-linux.tar.gz" -C "$work"
native=$work/smfexpand-$version-x86_64-linux/smfexpand
/usr/bin/python3 -m venv "$work/venv"
"$work/venv/bin/pip" install -q --no-index "$dist"/smfexpand-"$version"-py3-none-manylinux_*_x86_64.*.whl
wheel=$work/venv/bin/smfexpand
python=$work/venv/bin/python
cmp "$native" "$wheel"

"$gen" 268435456 1 "$work/256M.mid"
for ((i = 0; i < 1000; i++)); do
  "$gen" 4096 "$((i + 1))" "$work/small/$i.mid"
done
echo "256 MiB file: $(stat -c %s "$work/256M.mid") bytes; 1,000 small files: $(du -sb "$work/small" | cut -f1) bytes"

big=$work/256M.mid
out=$work/out/big.mid
hyperfine -N --warmup 2 --runs "$runs" --export-markdown "$work/large.md" --export-json "$work/large.json" \
  -n native "$native $big $out" \
  -n "wheel's smfexpand" "$wheel $big $out" \
  -n "python -m smfexpand" "$python -m smfexpand $big $out" \
  -n "smfexpand.run()" "$python -c 'import smfexpand, sys; sys.exit(smfexpand.run(\"$big\", \"$out\").code)'"

loop() {  # loop COMMAND...: COMMAND SOURCE DEST for each small file
  echo "for f in $work/small/*.mid; do $* \"\$f\" $work/out/small.mid || exit 1; done"
}
hyperfine --warmup 1 --runs "$runs" --export-markdown "$work/small.md" --export-json "$work/small.json" \
  -n native "$(loop "$native")" \
  -n "wheel's smfexpand" "$(loop "$wheel")" \
  -n "python -m smfexpand" "$(loop "$python" -m smfexpand)" \
  -n "smfexpand.run(), one process" "$python -c 'import glob, smfexpand, sys
for f in sorted(glob.glob(\"$work/small/*.mid\")):
    if smfexpand.run(f, \"$work/out/small.mid\").code: sys.exit(1)'"
# The start alone: the usage run (exit 255, so -i), beside Python's own.
hyperfine -N -i --warmup 5 --runs 100 --export-markdown "$work/start.md" --export-json "$work/start.json" \
  -n native "$native" \
  -n "wheel's smfexpand" "$wheel" \
  -n "python -m smfexpand" "$python -m smfexpand" \
  -n "python -c pass" "$python -c pass"
cat "$work/large.md" "$work/small.md" "$work/start.md"
record_write wheel "$(jq -n --argjson large "$(record_times "$work/large.json")" \
  --argjson small "$(record_times "$work/small.json")" \
  --argjson start "$(record_times "$work/start.json")" --argjson runs "$runs" '
  {times: {unit: "s",
           large: {input_bytes: 268435456, runs: $runs, commands: $large},
           small: {files: 1000, input_bytes: 4096, runs: $runs,
                   commands: $small},
           start: {runs: 100, commands: $start}}}')"
