#!/usr/bin/env bash
# Benchmarks smfexpand on generated running-status-heavy files:
#   - wall time against `dd bs=1M` on a 256 MB file (median of alternating runs)
#   - peak resident memory on 1 MB and 256 MB files
#   - instructions per input byte under callgrind on a 2.5 MB file
# Needs: cmake, g++, GNU time (/usr/bin/time), valgrind. Work files go to
# $BENCH_DIR (default: a temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-7}
work=${BENCH_DIR:-$(mktemp -d)}
[ -n "${BENCH_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"

cmake --preset release >/dev/null
cmake --build --preset release --target smfexpand make_midi >/dev/null
tool=build/release/smfexpand
gen=build/release/bench/make_midi

"$gen" 1048576 1 "$work/1M.mid"
"$gen" 2621440 1 "$work/2.5M.mid"
"$gen" 268435456 1 "$work/256M.mid"

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

tool_times=()
dd_times=()
"$tool" "$work/256M.mid" "$work/out.mid"  # warm the page cache
for ((i = 0; i < runs; i++)); do
  t0=$(now); "$tool" "$work/256M.mid" "$work/out.mid"; t1=$(now)
  dd if="$work/256M.mid" of="$work/dd.mid" bs=1M status=none; t2=$(now)
  tool_times+=($((t1 - t0)))
  dd_times+=($((t2 - t1)))
done
tool_ms=$(printf '%s\n' "${tool_times[@]}" | median | awk '{printf "%.0f", $1/1e6}')
dd_ms=$(printf '%s\n' "${dd_times[@]}" | median | awk '{printf "%.0f", $1/1e6}')
ratio=$(awk -v a="$tool_ms" -v b="$dd_ms" 'BEGIN {printf "%.2f", a/b}')

rss_kib() { /usr/bin/time -f %M "$tool" "$1" "$work/rss.mid" 2>&1 >/dev/null | tail -1; }
rss_1m=$(rss_kib "$work/1M.mid")
rss_256m=$(rss_kib "$work/256M.mid")

bytes=$(stat -c %s "$work/2.5M.mid")
instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null \
  "$tool" "$work/2.5M.mid" "$work/cg.mid" 2>&1 |
  awk '/Collected/ {print $4}')
per_byte=$(awk -v i="$instructions" -v b="$bytes" 'BEGIN {printf "%.1f", i/b}')

verdict() { if awk "BEGIN {exit !($1)}"; then echo met; else echo "NOT met"; fi; }
echo
echo "wall time, 256 MB, median of $runs alternating runs:"
echo "  smfexpand ${tool_ms} ms, dd bs=1M ${dd_ms} ms, ratio ${ratio} (target <= 4: $(verdict "$ratio <= 4"))"
echo "peak resident memory:"
echo "  1 MB input ${rss_1m} KiB, 256 MB input ${rss_256m} KiB" \
  "(target <= 4096 KiB and within 512 KiB: $(verdict "$rss_256m <= 4096 && $rss_1m <= 4096 && ($rss_256m - $rss_1m) <= 512 && ($rss_1m - $rss_256m) <= 512"))"
echo "instructions, 2.5 MB input (${bytes} bytes):"
echo "  ${instructions} in all, ${per_byte} per input byte (target <= 30: $(verdict "$per_byte <= 30"))"
