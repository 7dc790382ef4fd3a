#!/usr/bin/env bash
# Two release.sh runs must give the same files:  compare-dists.sh DIST DIST
# Names the first file that differs and shows how (diffoscope).
set -euo pipefail
. "$(dirname "$0")/need.sh"
need diff:diffutils diffoscope:diffoscope-minimal
if ! diff "$1/SHA256SUMS" "$2/SHA256SUMS"; then
  first=$(diff "$1/SHA256SUMS" "$2/SHA256SUMS" |
    sed -n 's/^< [0-9a-f]*  //p' | head -n 1)
  echo "not reproducible; the first file that differs: $first"
  diffoscope "$1/$first" "$2/$first" || true
  exit 1
fi
echo "the release is reproducible: $(wc -l <"$1/SHA256SUMS") files"
