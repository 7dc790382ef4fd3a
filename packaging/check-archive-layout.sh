#!/usr/bin/env bash
# An archive holds what its build's install rules lay out, no more and no
# less:  packaging/check-archive-layout.sh ARCHIVE BUILD
# ARCHIVE (a tarball or ZIP, of one folder) is listed, and BUILD (its build
# tree) installed into a scratch folder beside it, as cpack installs it;
# the two lists of files must be the same, and hold each program of the
# build (its programs.txt). The install rules (cmake/package.cmake) are the
# one list of what each archive holds.
set -euo pipefail
. "$(dirname "$0")/need.sh"
need cmake tar unzip
archive=$1
build=$2
fail() { echo "check-archive-layout: $*" >&2; exit 1; }
case $archive in
  *.zip) held=$(unzip -Z1 "$archive") ;;
  *.tar.gz) held=$(tar -tzf "$archive") ;;
  *) fail "$archive is neither a ZIP nor a tarball" ;;
esac
# Its files, below the one folder.
held=$(grep -v '/$' <<<"$held" | sed 's|^[^/]*/||' | LC_ALL=C sort)
installed=$(mktemp -d "$build/layout.XXXXXX")
trap 'rm -rf "$installed"' EXIT
cmake --install "$build" --prefix "$installed" >/dev/null
laid_out=$(cd "$installed" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ -n "$laid_out" ] || fail "$build's install rules install nothing"
if [ "$held" != "$laid_out" ]; then
  diff <(echo "$laid_out") <(echo "$held") | sed -n 's/^< /  installed only: /p; s/^> /  archive only: /p' >&2 || true
  fail "${archive##*/} does not hold what $build's install rules lay out (above)"
fi
for program in $(cat "$build/programs.txt"); do
  grep -qxE "$program(\.exe)?" <<<"$held" || fail "${archive##*/} holds no $program"
done
echo "${archive##*/}: the $(wc -l <<<"$held") files its install rules lay out, with $(cat "$build/programs.txt" | tr '\n' ' ')"
