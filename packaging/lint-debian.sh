#!/usr/bin/env bash
# lintian on the packages or .changes given, judged by its exit status and
# by its output: any tag, at any level, fails, and so does any other line
# but the one lintian prints when it runs as root, as CI does.
set -uo pipefail
. "$(dirname "$0")/need.sh"
need lintian
for file in "$@"; do
  status=0
  tags=$(lintian -I --pedantic "$file" 2>&1) || status=$?
  tags=$(grep -vx 'running with root privileges is not recommended!' <<<"$tags")
  if [ "$status" -ne 0 ] || [ -n "$tags" ]; then
    echo "lintian (exit status $status) on $file: $tags"
    exit 1
  fi
  echo "lintian: no tags on $(basename "$file")"
done
