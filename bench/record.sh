# Sourced by the benches: `record_start` before a bench measures (the date
# and the load average then), `record_write NAME FIGURES-JSON` at its end,
# which writes bench/results/NAME-YYYYMMDDTHHMMSSZ.json with the date, the
# script, the machine, the load average before the run, the commit (and
# whether the tree was dirty) and the figures, in bench/batch.sh's shape.
# RECORD_DIR writes the record elsewhere (a trial run's). Needs jq.

record_start() {
  record_load=$(cut -d ' ' -f 1-3 /proc/loadavg)
  record_date=$(date -u +%Y-%m-%dT%H:%M:%SZ)
}

# record_write NAME FIGURES: FIGURES is a JSON object, merged in at the top.
record_write() {
  local name=$1 figures=$2 dir=${RECORD_DIR:-bench/results} dirty=false
  [ -z "$(git status --porcelain --untracked-files=no)" ] || dirty=true
  mkdir -p "$dir"
  local path
  path=$dir/$name-$(date -u -d "$record_date" +%Y%m%dT%H%M%SZ).json
  jq -n --arg date "$record_date" --arg script "bench/$name.${3:-sh}" \
    --arg cpu "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)" \
    --argjson nproc "$(nproc)" \
    --argjson memory_kib "$(sed -n 's/^MemTotal: *\([0-9]*\) kB/\1/p' /proc/meminfo)" \
    --arg kernel "$(uname -r)" --arg load "$record_load" \
    --arg commit "$(git rev-parse HEAD)" --argjson dirty "$dirty" \
    --argjson figures "$figures" '
    {date: $date, script: $script,
     machine: {cpu: $cpu, nproc: $nproc, memory_kib: $memory_kib,
               kernel: $kernel},
     load_average_before: $load, commit: $commit, dirty: $dirty}
    + $figures' >"$path"
  echo "record: $path"
}

# record_times HYPERFINE-JSON: its commands' times, in seconds, as the
# records hold them.
record_times() {
  jq '[.results[] | {command, mean, stddev, median, min, max, user, system}]' "$1"
}
