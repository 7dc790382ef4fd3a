#!/usr/bin/env bash
# Each script of packaging/ checks for the tools it runs before it does
# anything: run with a PATH that lacks one of them, it stops with status 1,
# naming the tool and the Debian package that brings it, and leaves no
# file behind. The scripts run as copies in a scratch tree, so one that
# went on past its check would work there, not in the source.
#   missing_tool_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$(mkdir -p "$2" && cd "$2" && pwd)/missing-tool-test
rm -rf "$scratch"
mkdir -p "$scratch/tree/packaging"
cp "$source_dir"/packaging/*.sh "$scratch/tree/packaging/"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# path_without TOOL: a folder of links to every program on PATH but TOOL.
# A name on two folders of PATH keeps the first one's (ln refuses the rest).
path_without() {
  local bin=$scratch/path-without-$1 dir
  mkdir -p "$bin"
  IFS=: read -ra dirs <<<"$PATH"
  for dir in "${dirs[@]}"; do
    [ -d "$dir" ] && ln -s "$dir"/* "$bin/" 2>/dev/null || true
  done
  rm -f "$bin/$1"
  [ ! -e "$bin/$1" ] && [ -e "$bin/sh" ]
  echo "$bin"
}

# The function itself: nothing missing, nothing said; a missing tool named
# with its package, or with its own name where that is the package's.
(. "$scratch/tree/packaging/need.sh" && need sh cat:coreutils) >"$scratch/out" 2>&1 ||
  fail "need stops where nothing is missing: $(cat "$scratch/out")"
[ ! -s "$scratch/out" ] || fail "need speaks where nothing is missing: $(cat "$scratch/out")"
status=0
(. "$scratch/tree/packaging/need.sh" && need sh no-such-tool:some-package other-tool) \
  >"$scratch/out" 2>&1 || status=$?
[ "$status" = 1 ] || fail "need exits with $status for a missing tool"
grep -q 'missing no-such-tool other-tool; .*apt-get install -y some-package other-tool$' "$scratch/out" ||
  fail "need says: $(cat "$scratch/out")"

# SCRIPT TOOL PACKAGE ARGUMENTS: each script, without one of its tools.
while read -r script tool package arguments; do
  bin=$(path_without "$tool")
  before=$(cd "$scratch/tree" && find . | sort)
  status=0
  # Within 20 s and 1 MiB of output, well inside the test's own limit.
  (cd "$scratch" && ulimit -f 1024 &&
    timeout 20 env PATH="$bin" "$scratch/tree/packaging/$script" $arguments) \
    >"$scratch/out" 2>&1 || status=$?
  said=$(cat "$scratch/out")
  [ "$status" = 1 ] || fail "$script without $tool exits with $status: $said"
  [[ $said == "$script: missing "*"$tool"*"apt-get install -y "*"$package"* ]] ||
    fail "$script without $tool says: $said"
  [ "$(cd "$scratch/tree" && find . | sort)" = "$before" ] ||
    fail "$script without $tool changed its tree"
  echo "$script without $tool: $said"
done <<'CASES'
release.sh file file
release.sh rpmlint rpmlint
check-dist.sh busybox busybox dist
check-dist.sh readelf binutils dist
check-dist.sh minisign minisign dist
check-windows.sh unzip unzip build/windows
check-deb-install.sh man man-db some.deb
compare-dists.sh cmp diffutils dist other-dist
lint-debian.sh lintian lintian some.deb
CASES

rm -rf "$scratch"
[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
