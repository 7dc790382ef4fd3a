#!/usr/bin/env bash
# smfexpand-batch on a collection of MIDI files, beside `cp -r` of it and
# beside one smfexpand per file under `xargs -P`:
#   - wall time, in one hyperfine run (warm-up, RUNS runs, the output
#     removed and the disk synced before each): `cp -r TREE OUT/`; `xargs
#     -0 -n 2 -P $(nproc) smfexpand` over a list of SOURCE DEST pairs made
#     beforehand (its folders made before each run); `smfexpand-batch TREE
#     OUT`; and the same with `--jobs 1`. TREE is 20,000 files in 20 folders,
#     767 MiB, from `bench/make_midi --tree` (seeded: most of a few KiB to
#     100 KiB, some of several MiB, mostly running status, 20 damaged files
#     that are refused, a text file in each folder). Before timing, one run
#     of each gives the exit statuses the timed runs must give again, and
#     the batch's output must match the loop's wherever the batch wrote.
#   - peak resident memory of smfexpand-batch's parent process alone (its
#     own getrusage at exit, through bench/peak_memory.cc) and of the
#     largest of it and its workers (GNU time), median of 3 runs: trees of
#     1,000, 10,000 and 100,000 small files, and one file of 200 MiB beside
#     one of 2 KiB.
# Writes one record, bench/results/batch-YYYYMMDDTHHMMSSZ.json: the date,
# the machine, its load average before the run, the commit (and whether
# the tree was dirty) and every figure. SMOKE=1 runs it all on tiny trees,
# two runs each, and writes the record to the work folder instead.
# Needs: hyperfine, jq, GNU time (/usr/bin/time), cmake, g++. Work files
# go to build/release/bench-batch/ (the timed tree is kept for later runs).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ "${SMOKE:-0}" = 1 ]; then
  files=2000 folders=20 total=$((4 * 1024 * 1024)) runs=2 warmup=0
  memory_trees=(1000 5000 20000) large=$((4 * 1024 * 1024))
  work=$root/build/release/bench-batch-smoke
else
  files=20000 folders=20 total=$((767 * 1024 * 1024)) runs=${RUNS:-5} warmup=1
  memory_trees=(1000 10000 100000) large=$((200 * 1024 * 1024))
  work=$root/build/release/bench-batch
fi
seed=1
jobs=$(nproc)

for tool in hyperfine jq /usr/bin/time cmake; do
  command -v "$tool" >/dev/null || {
    echo "bench/batch.sh needs $tool" >&2
    exit 2
  }
done

load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
started=$(date -u +%Y-%m-%dT%H:%M:%SZ)
stamp=$(date -u -d "$started" +%Y%m%dT%H%M%SZ)
commit=$(git rev-parse HEAD)
dirty=false
[ -z "$(git status --porcelain --untracked-files=no)" ] || dirty=true

cmake --preset release >/dev/null
cmake --build --preset release -j 8 \
  --target smfexpand smfexpand-batch make_midi peak_memory >/dev/null
tool=$root/build/release/smfexpand
batch=$root/build/release/smfexpand-batch
gen=$root/build/release/bench/make_midi
peak_library=$root/build/release/bench/libpeak_memory.so
mkdir -p "$work"

# make_tree FOLDER ARGS...: `make_midi --tree ARGS... FOLDER/tree`, kept
# while the same arguments and generator made it.
make_tree() {
  local folder=$1
  shift
  local wanted
  wanted="$* $(cksum <"$gen")"
  if [ "$(cat "$folder/made-with" 2>/dev/null)" != "$wanted" ]; then
    rm -rf "$folder"
    mkdir -p "$folder/tree"
    "$gen" --tree "$@" "$folder/tree" >"$folder/made.txt"
    echo "$wanted" >"$folder/made-with"
  fi
  sed "s|^$root/||" "$folder/made.txt"
}

tree_folder=$work/timed
make_tree "$tree_folder" "$files" "$folders" "$total" "$seed"
tree=$tree_folder/tree
out=$work/out
tree_bytes=$(find "$tree" -type f -printf '%s\n' | awk '{n += $1} END {print n}')

# The loop's lists: SOURCE DEST pairs and the folders the copies go into,
# NUL-separated, with DEST laid out as `cp -r TREE OUT/` lays it out.
(cd "$tree_folder" && find tree -name '*.mid' -print0 | sort -z) |
  while IFS= read -r -d '' name; do
    printf '%s\0%s\0' "$tree_folder/$name" "$out/$name"
  done >"$work/pairs"
(cd "$tree_folder" && find tree -type d -print0) |
  while IFS= read -r -d '' name; do
    printf '%s\0' "$out/$name"
  done >"$work/folders"

q() { printf '%q' "$1"; }
fresh_out="rm -rf $(q "$out") && mkdir $(q "$out")"
loop_folders="xargs -0 mkdir -p < $(q "$work/folders")"
loop="xargs -0 -n 2 -P $jobs $(q "$tool") < $(q "$work/pairs") > /dev/null"
batch_run="$(q "$batch") $(q "$tree") $(q "$out") > /dev/null 2>&1"
batch_one="$(q "$batch") --jobs 1 $(q "$tree") $(q "$out") > /dev/null 2>&1"

# One run of the loop and one of the batch: their statuses, and the
# batch's files against the loop's (the loop leaves what smfexpand wrote of
# a refused file; the batch, nothing).
loop_out=$work/loop-out
rm -rf "$out" "$loop_out"
mkdir "$out"
bash -c "$loop_folders"
set +e
bash -c "$loop"
loop_status=$?
set -e
mv "$out" "$loop_out"
mkdir "$out"
set +e
"$batch" "$tree" "$out" >"$work/summary.txt" 2>"$work/problems.txt"
batch_status=$?
set -e
cat "$work/summary.txt"
diff -rq "$out" "$loop_out" >"$work/differences.txt" || [ $? = 1 ]
written=$(find "$out/tree" -name '*.mid' | wc -l)
only_loop=$(grep -c "^Only in $loop_out/" "$work/differences.txt" || true)
if grep -v "^Only in $loop_out/" "$work/differences.txt" ||
  [ "$only_loop" != $((files - written)) ]; then
  echo "the batch's output differs from the loop's (above)" >&2
  exit 1
fi
grep -q "^$written expanded, " "$work/summary.txt" || {
  echo "the batch wrote $written files, its summary says otherwise" >&2
  exit 1
}
rm -rf "$loop_out" "$out"

# Each timed command must exit as its first run did.
status_is() { echo "; test \$? -eq $1"; }
hyperfine --warmup "$warmup" --runs "$runs" --export-json "$work/times.json" \
  --prepare "$fresh_out && sync" -n "cp -r" "cp -r $(q "$tree") $(q "$out")/" \
  --prepare "$fresh_out && $loop_folders && sync" \
  -n "xargs -P $jobs smfexpand" "$loop$(status_is "$loop_status")" \
  --prepare "$fresh_out && sync" \
  -n "smfexpand-batch" "$batch_run$(status_is "$batch_status")" \
  --prepare "$fresh_out && sync" \
  -n "smfexpand-batch --jobs 1" "$batch_one$(status_is "$batch_status")"
rm -rf "$out"

# peak_kib TREE: "PARENT WHOLE", the medians of 3 runs of the batch on
# TREE in KiB: its parent's own peak, and GNU time's (the largest of the
# parent and its workers).
peak_kib() {
  local parents=() wholes=() i
  for ((i = 0; i < 3; i++)); do
    rm -rf "$out" "$work/peak"
    wholes+=("$(/usr/bin/time -f %M -o "$work/whole" env LD_PRELOAD="$peak_library" \
      SMFEXPAND_BENCH_PEAK_FILE="$work/peak" "$batch" "$1" "$out" \
      >/dev/null 2>&1; tail -n 1 "$work/whole")")
    [ "$(wc -l <"$work/peak")" = 1 ] || {
      echo "not one peak figure from the batch's parent" >&2
      exit 1
    }
    parents+=("$(cat "$work/peak")")
  done
  rm -rf "$out"
  median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
  echo "$(median "${parents[@]}") $(median "${wholes[@]}")"
}

memory_rows=()
for count in "${memory_trees[@]}"; do
  make_tree "$work/memory-$count" "$count" "$folders" $((count * 2048)) "$seed"
  peaks=$(peak_kib "$work/memory-$count/tree")
  read -r parent whole <<<"$peaks"
  memory_rows+=("$count $parent $whole")
done
for size in 2048 "$large"; do
  one=$work/one-$size
  if [ ! -s "$one/tree/one.mid" ]; then
    mkdir -p "$one/tree"
    "$gen" "$size" "$seed" "$one/tree/one.mid"
  fi
  peaks=$(peak_kib "$one/tree")
  read -r parent whole <<<"$peaks"
  memory_rows+=("1 $parent $whole $(stat -c %s "$one/tree/one.mid")")
done

# The record: every figure above as JSON.
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
memory_kib=$(sed -n 's/^MemTotal: *\([0-9]*\) kB/\1/p' /proc/meminfo)
if [ "${SMOKE:-0}" = 1 ]; then
  record=$work/batch-$stamp.json
else
  mkdir -p bench/results
  record=bench/results/batch-$stamp.json
fi
printf '%s\n' "${memory_rows[@]}" | jq -R -s \
  --arg date "$started" --arg cpu "$cpu" --argjson nproc "$jobs" \
  --argjson memory_kib "$memory_kib" --arg kernel "$(uname -r)" \
  --arg load "$load_before" --arg commit "$commit" --argjson dirty "$dirty" \
  --argjson files "$files" --argjson folders "$folders" \
  --argjson bytes "$tree_bytes" --arg made "$(make_tree "$tree_folder" "$files" "$folders" "$total" "$seed")" \
  --arg summary "$(cat "$work/summary.txt")" \
  --argjson loop_status "$loop_status" --argjson batch_status "$batch_status" \
  --argjson runs "$runs" --argjson warmup "$warmup" \
  --slurpfile times "$work/times.json" '
  def row: split(" ") | map(tonumber);
  def time($name): $times[0].results[] | select(.command == $name);
  (split("\n") | map(select(. != "") | row)) as $rows
  | ($rows | map(select(length == 3))) as $trees
  | ($rows | map(select(length == 4))) as $ones
  | def slope($a; $b): (($b[1] - $a[1]) * 1024 / ($b[0] - $a[0]));
  {
    date: $date,
    script: "bench/batch.sh",
    machine: {cpu: $cpu, nproc: $nproc, memory_kib: $memory_kib,
              kernel: $kernel},
    load_average_before: $load,
    commit: $commit,
    dirty: $dirty,
    tree: {files: $files, folders: $folders, bytes_in_files: $bytes,
           made: $made, batch_summary: $summary,
           exit_status: {loop: $loop_status, batch: $batch_status}},
    times: {
      unit: "s", runs: $runs, warmup: $warmup,
      commands: [$times[0].results[]
                 | {command, mean, stddev, median, min, max, user, system}]
    },
    ratios: {
      batch_over_cp: (time("smfexpand-batch").mean / time("cp -r").mean),
      loop_over_batch: (time("xargs -P \($nproc) smfexpand").mean
                        / time("smfexpand-batch").mean)
    },
    memory: {
      unit: "KiB",
      trees: [$trees[] | {files: .[0], parent_peak: .[1], whole_peak: .[2]}],
      parent_bytes_per_file: [range(1; $trees | length) as $i
        | {from: $trees[$i - 1][0], to: $trees[$i][0],
           bytes: slope($trees[$i - 1]; $trees[$i])}],
      one_file: [$ones[] | {bytes: .[3], parent_peak: .[1],
                            whole_peak: .[2]}]
    }
  }
  | .targets = {
      batch_at_most_2x_cp: (.ratios.batch_over_cp <= 2),
      batch_5x_faster_than_loop: (.ratios.loop_over_batch >= 5),
      parent_at_most_200_bytes_per_file:
        ([.memory.parent_bytes_per_file[].bytes] | max <= 200),
      parent_within_1_MiB_for_the_large_file:
        (.memory.one_file[1].parent_peak - .memory.one_file[0].parent_peak
         < 1024)
    }' >"$record"
echo "record: $record"
jq '{ratios, memory, targets}' "$record"
