#!/usr/bin/env bash
# Two release.sh runs must give the same files:  compare-dists.sh DIST DIST
# Compares every file of the two folders (SHA256SUMS and its signature, and
# the files outside SHA256SUMS, too); names each file that is in one alone
# or differs, shows how the first that differs does (diffoscope, where it is
# installed), and exits 1.
set -euo pipefail
. "$(dirname "$0")/need.sh"
need diff:diffutils cmp:diffutils comm:coreutils
[ $# -eq 2 ] && [ -d "$1" ] && [ -d "$2" ] || {
  echo "usage: compare-dists.sh DIST DIST" >&2
  exit 2
}
list() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
first_list=$(list "$1")
second_list=$(list "$2")
[ -n "$first_list" ] || { echo "$1 holds no file" >&2; exit 2; }

problems=0
while read -r name; do
  echo "only in $1: $name"
  problems=1
done < <(LC_ALL=C comm -23 <(echo "$first_list") <(echo "$second_list") | grep -v '^$' || true)
while read -r name; do
  echo "only in $2: $name"
  problems=1
done < <(LC_ALL=C comm -13 <(echo "$first_list") <(echo "$second_list") | grep -v '^$' || true)

first_differing=
while read -r name; do
  if ! cmp -s -- "$1/$name" "$2/$name"; then
    echo "differs: $name"
    problems=1
    : "${first_differing:=$name}"
  fi
done < <(LC_ALL=C comm -12 <(echo "$first_list") <(echo "$second_list"))

if ((problems)); then
  echo "not reproducible"
  if [ -n "$first_differing" ]; then
    if command -v diffoscope >/dev/null; then
      echo "how $first_differing differs (diffoscope):"
      diffoscope -- "$1/$first_differing" "$2/$first_differing" || true
    else
      echo "(diffoscope is not installed: it would show how $first_differing differs)"
    fi
  fi
  exit 1
fi
echo "the release is reproducible: $(wc -l <<<"$first_list") files"
