#!/usr/bin/env bash
# Benchmarks smfexpand on generated running-status-heavy files, in four
# builds: the `release` preset, a build as a distribution makes it (build
# type None, flags from dpkg-buildflags, as Debian's packages get), the
# static program of a release (on musl), and the same static program linked
# with glibc instead, as releases were before musl.
#   - instructions per input byte under callgrind, 2.5 MB file, each build
#   - wall time against `dd bs=1M` on a 256 MB file (median of alternating
#     runs), release build and both static programs
#   - peak resident memory on 1 MB and 256 MB files, the same three
# Writes one record, bench/results/run-YYYYMMDDTHHMMSSZ.json (bench/record.sh).
# Needs: cmake, g++, GNU time (/usr/bin/time), valgrind, dpkg-dev, musl-dev,
# jq. Work files go to $BENCH_DIR (default: a temporary folder, removed at
# the end).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/record.sh
record_start

runs=${RUNS:-7}
work=${BENCH_DIR:-$(mktemp -d)}
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"

cmake --preset release >/dev/null
cmake --build --preset release --target smfexpand make_midi >/dev/null
CFLAGS=$(dpkg-buildflags --get CFLAGS) \
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  cmake --preset distribution --fresh >/dev/null
cmake --build --preset distribution --target smfexpand >/dev/null
# The release's static program, as packaging/release.sh builds it, and
# the same linked with the machine's glibc.
cmake --preset dist-static-x86_64 >/dev/null
cmake --build --preset dist-static-x86_64 --target smfexpand >/dev/null
cmake -S . -B build/bench-static-glibc -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DSMFEXPAND_STATIC=ON >/dev/null
cmake --build build/bench-static-glibc --target smfexpand >/dev/null
tool=build/release/smfexpand
distribution_tool=build/distribution/smfexpand
static_tool=build/dist/dist-static-x86_64/smfexpand
glibc_static_tool=build/bench-static-glibc/smfexpand
gen=build/release/bench/make_midi

"$gen" 1048576 1 "$work/1M.mid"
"$gen" 2621440 1 "$work/2.5M.mid"
"$gen" 268435456 1 "$work/256M.mid"

instructions_per_byte() {
  local bytes instructions
  bytes=$(stat -c %s "$2")
  instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$1" "$2" "$work/cg.mid" 2>&1 | awk '/Collected/ {print $4}')
  awk -v i="$instructions" -v b="$bytes" 'BEGIN {printf "%.1f", i/b}'
}
release_ipb=$(instructions_per_byte "$tool" "$work/2.5M.mid")
distribution_ipb=$(instructions_per_byte "$distribution_tool" "$work/2.5M.mid")
static_ipb=$(instructions_per_byte "$static_tool" "$work/2.5M.mid")
glibc_static_ipb=$(instructions_per_byte "$glibc_static_tool" "$work/2.5M.mid")
cost=$(awk -v a="$distribution_ipb" -v b="$release_ipb" \
  'BEGIN {printf "%+.1f%%", (a/b - 1) * 100}')
musl_cost=$(awk -v a="$static_ipb" -v b="$glibc_static_ipb" \
  'BEGIN {printf "%+.1f%%", (a/b - 1) * 100}')

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

tool_times=()
dd_times=()
static_times=()
glibc_static_times=()
"$tool" "$work/256M.mid" "$work/out.mid"  # warm the page cache
for ((i = 0; i < runs; i++)); do
  t0=$(now); "$tool" "$work/256M.mid" "$work/out.mid"; t1=$(now)
  dd if="$work/256M.mid" of="$work/dd.mid" bs=1M status=none; t2=$(now)
  "$static_tool" "$work/256M.mid" "$work/out.mid"; t3=$(now)
  "$glibc_static_tool" "$work/256M.mid" "$work/out.mid"; t4=$(now)
  tool_times+=($((t1 - t0)))
  dd_times+=($((t2 - t1)))
  static_times+=($((t3 - t2)))
  glibc_static_times+=($((t4 - t3)))
done
median_ms() { printf '%s\n' "$@" | median | awk '{printf "%.0f", $1/1e6}'; }
tool_ms=$(median_ms "${tool_times[@]}")
dd_ms=$(median_ms "${dd_times[@]}")
static_ms=$(median_ms "${static_times[@]}")
glibc_static_ms=$(median_ms "${glibc_static_times[@]}")
ratio=$(awk -v a="$tool_ms" -v b="$dd_ms" 'BEGIN {printf "%.2f", a/b}')

rss_kib() { /usr/bin/time -f %M "$1" "$2" "$work/rss.mid" 2>&1 >/dev/null | tail -1; }
rss_1m=$(rss_kib "$tool" "$work/1M.mid")
rss_256m=$(rss_kib "$tool" "$work/256M.mid")
static_rss_1m=$(rss_kib "$static_tool" "$work/1M.mid")
static_rss_256m=$(rss_kib "$static_tool" "$work/256M.mid")
glibc_static_rss_1m=$(rss_kib "$glibc_static_tool" "$work/1M.mid")
glibc_static_rss_256m=$(rss_kib "$glibc_static_tool" "$work/256M.mid")

echo
echo "instructions per input byte, 2.5 MB input (callgrind):"
echo "  release preset ${release_ipb}, distribution build ${distribution_ipb} (${cost}),"
echo "  static release program (musl) ${static_ipb}, the same on glibc ${glibc_static_ipb}"
echo "  (musl ${musl_cost})"
echo "wall time, 256 MB, median of $runs alternating runs:"
echo "  smfexpand ${tool_ms} ms, dd bs=1M ${dd_ms} ms, ratio ${ratio}"
echo "  static (musl) ${static_ms} ms, static on glibc ${glibc_static_ms} ms"
echo "peak resident memory, 1 MB / 256 MB input:"
echo "  release preset ${rss_1m} / ${rss_256m} KiB"
echo "  static (musl) ${static_rss_1m} / ${static_rss_256m} KiB," \
  "static on glibc ${glibc_static_rss_1m} / ${glibc_static_rss_256m} KiB"

record_write run "$(jq -n --argjson runs "$runs" \
  --argjson file "$(stat -c %s "$work/2.5M.mid")" \
  --argjson ipb "[$release_ipb, $distribution_ipb, $static_ipb, $glibc_static_ipb]" \
  --argjson ms "[$tool_ms, $dd_ms, $static_ms, $glibc_static_ms]" \
  --argjson small "[$rss_1m, $static_rss_1m, $glibc_static_rss_1m]" \
  --argjson large "[$rss_256m, $static_rss_256m, $glibc_static_rss_256m]" '
  def builds($v): {release: $v[0], distribution: $v[1], static_musl: $v[2],
                   static_glibc: $v[3]};
  def three($v): {release: $v[0], static_musl: $v[1], static_glibc: $v[2]};
  {instructions_per_byte: ({input_bytes: $file} + builds($ipb)),
   wall_time_ms: {input_bytes: 268435456, runs: $runs, release: $ms[0],
                  dd: $ms[1], static_musl: $ms[2], static_glibc: $ms[3]},
   peak_memory_kib: {"1M": three($small), "256M": three($large)}}')"
