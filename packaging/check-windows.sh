#!/usr/bin/env bash
# Checks the Windows build in BUILD (the windows preset's tree), after
# `cpack -G ZIP` there:  packaging/check-windows.sh BUILD
# For each program (smfexpand.exe, smfexpand-batch.exe: the build's
# programs.txt):
# - it imports only the system's own DLLs;
# - it declares itself long-path aware;
# - the ZIP carries the notices of what its link map says is linked in;
# - its version resource is the version of project() (check-version-resource.sh);
# and the ZIP holds what its install rules lay out (check-archive-layout.sh):
# the programs, their texts and manuals, the example and the notices.
set -euo pipefail
. "$(dirname "$0")/need.sh"
need x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 unzip node:nodejs
build=$1
fail() { echo "check-windows: $*" >&2; exit 1; }

programs=$(cat "$build/programs.txt")
grep -qx smfexpand-batch <<<"$programs" || fail "$build makes no smfexpand-batch"
for program in $programs; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$build/$program.exe" |
    sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
  echo "$program.exe imports: $dlls"
  [ "$dlls" = "kernel32.dll msvcrt.dll " ] || fail "$program.exe imports $dlls"
  grep -q longPathAware "$build/$program.exe" || fail "$program.exe has no long-path declaration"
done

zips=("$build"/smfexpand-*-win64.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "not one ZIP in $build"
unzip -Z1 "${zips[0]}"
"$(dirname "$0")/check-archive-layout.sh" "${zips[0]}" "$build"

unzipped=$build/check-windows-unzipped
rm -rf "$unzipped"
unzip -q "${zips[0]}" -d "$unzipped"
top=("$unzipped"/smfexpand-*-win64)
for program in $programs; do
  [ -f "${top[0]}/$program.exe" ] || fail "the ZIP holds no $program.exe"
  [ -f "${top[0]}/$program-manual.txt" ] || fail "the ZIP holds no $program-manual.txt"
  node "$(dirname "$0")/check-notices.mjs" "ZIP $program.exe" "$build/$program.map" "${top[0]}/notices"
  "$(dirname "$0")/check-version-resource.sh" "$build/$program.exe" "$(cat "$build/version.txt")"
done
rm -rf "$unzipped"
