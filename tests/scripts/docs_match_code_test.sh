#!/usr/bin/env bash
# What HACKING.md says the design fixes, held to the code, and its install
# line to CI's:
# - the copier's functions it names are those that smf/copier.h and
#   smf/operations.h declare;
# - its result codes are cli/result_code.h's, name for name and value for
#   value;
# - its lines on standard output are every line the program's sources print;
# - its install line names the packages of .ci/run's list (and git and
#   npm, which CI has or looks for apart);
# - its Layout names every file at the top of packaging/, cmake/ and bench/
#   (by name, or by a `*` pattern), and every path it names is there.
#   docs_match_code_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
failures=0
# same WHAT HACKING_SAYS CODE_SAYS: the two lists, one item a line, sorted.
same() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: HACKING.md's $1 differ from the code's:"
    diff <(echo "$2") <(echo "$3") || true
    failures=$((failures + 1))
  else
    echo "$1: $(echo "$2" | wc -l), as the code has them"
  fi
}
# none WHAT LIST: LIST, one item a line, must be empty.
none() {
  if [ -n "$2" ]; then
    echo "FAIL: $1:"
    echo "$2"
    failures=$((failures + 1))
  else
    echo "$1: none"
  fi
}
# block WORDS: the lines of the code block that follows the line ending
# in WORDS, without their indent.
block() {
  awk -v words="$1" 'index($0, words) && index($0, words) == length($0) - length(words) + 1 { found = 1; next }
    found && /^ *```/ { if (inside) exit; inside = 1; next }
    inside { sub(/^ */, ""); print }' HACKING.md
}

same "copier's functions" \
  "$(tr '\n' ' ' <HACKING.md | sed -n 's/.*The copier'"'"'s functions: \([^.]*\)\..*/\1/p' |
    tr -d '`' | tr ',' '\n' | sed 's/^ *//; s/ *$//' | sort)" \
  "$(grep -ohE '^(ResultCode|[a-z:0-9_]+) +[a-z_0-9]+\(' smf/copier.h smf/operations.h |
    sed -E 's/.* ([a-z_0-9]+)\($/\1/' | sort)"

same "result codes" \
  "$(block 'The result codes, which are the exit status:' | sort)" \
  "$(sed -n 's/^constexpr ResultCode \([A-Z_]*\) = \(-*[0-9]*\);$/\1 \2/p' cli/result_code.h | sort)"

same "lines on standard output" \
  "$(block 'The lines it prints, each exactly so:' | sort)" \
  "$(ls smf/*.cc cli/*.cc | grep -v '_test\.cc$' | xargs grep -ohE '"(error: |smfexpand version |usage: )[^"]*"' |
    sed 's/^"//; s/\\n"$//; s/%d\.%d\.%d/MAJOR.MINOR.PATCH/; s/%d/N/' | sort -u)"

ci=$(sed -n '/^  local packages=(/,/)$/p' .ci/run | sed 's/.*(//; s/).*//' | tr ' ' '\n' | grep . )
same "packages" \
  "$(sed -n '/^apt-get install -y --no-install-recommends git/,/[^\\]$/p' HACKING.md |
    sed 's/apt-get install -y --no-install-recommends//; s/\\$//' | tr ' ' '\n' | grep . | sort)" \
  "$(printf '%s\n' $ci git npm | sort)"

# The names in backquotes of HACKING.md's Layout, one a line.
layout_names=$(sed -n '/^## Layout/,/^## /p' HACKING.md | tr '\n' ' ' |
  grep -o '`[^`]*`' | tr -d '`' | sort -u)
# named FILE: whether the Layout names FILE's name, or a pattern it fits.
named() {
  local name pattern
  name=$(basename "$1")
  while IFS= read -r pattern; do
    # shellcheck disable=SC2053 # the pattern is matched as a pattern
    [[ $name == $pattern ]] && return 0
  done <<<"$layout_names"
  return 1
}
# (find, not git: a source tarball has no repository.)
unnamed=$(find packaging cmake bench -maxdepth 1 -type f ! -name '.*' | sort |
  while IFS= read -r file; do named "$file" || echo "$file"; done)
none "files of packaging/, cmake/ and bench/ the Layout leaves unnamed" "$unnamed"
# A name with a slash is a path (or pattern) from the top, or from the
# folder of the item that names it: it must be in the repository (what a
# build makes, under build/, aside).
missing=$(sed -n '/^## Layout/,/^## /p' HACKING.md |
  awk '/^- `[^`]*\/`/ { match($0, /`[^`]*\/`/); folder = substr($0, RSTART + 1, RLENGTH - 2) }
    { while (match($0, /`[^` ]*\/[^` ]*`/)) { print folder "\t" substr($0, RSTART + 1, RLENGTH - 2); $0 = substr($0, RSTART + RLENGTH) } }' |
  while IFS=$'\t' read -r folder path; do
    case $path in build/*) continue ;; esac
    compgen -G "$path" >/dev/null || compgen -G "$folder$path" >/dev/null || echo "$path"
  done | sort -u)
none "paths the Layout names that are not there" "$missing"

[ "$failures" = 0 ] || exit 1
