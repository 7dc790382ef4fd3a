#!/usr/bin/env bash
# Checks the Windows build in BUILD (the windows preset's tree), after
# `cpack -G ZIP` there:  packaging/check-windows.sh BUILD
# - smfexpand.exe imports only the system's own DLLs;
# - the ZIP holds what its install rules lay out (check-archive-layout.sh):
#   the program, its texts, the example and the notices;
# - the program declares itself long-path aware;
# - the ZIP carries the notices of what the link map says is linked in;
# - its version resource is the version of project() (check-version-resource.sh).
set -euo pipefail
. "$(dirname "$0")/need.sh"
need x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 unzip node:nodejs
build=$1
fail() { echo "check-windows: $*" >&2; exit 1; }

dlls=$(x86_64-w64-mingw32-objdump -p "$build/smfexpand.exe" |
  sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
echo "smfexpand.exe imports: $dlls"
[ "$dlls" = "kernel32.dll msvcrt.dll " ] || fail "imports $dlls"

zips=("$build"/smfexpand-*-win64.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "not one ZIP in $build"
unzip -Z1 "${zips[0]}"
"$(dirname "$0")/check-archive-layout.sh" "${zips[0]}" "$build"
grep -q longPathAware "$build/smfexpand.exe" || fail "no long-path declaration"

unzipped=$build/check-windows-unzipped
rm -rf "$unzipped"
unzip -q "${zips[0]}" -d "$unzipped"
node "$(dirname "$0")/check-notices.mjs" ZIP "$build/smfexpand.map" "$unzipped"/smfexpand-*-win64/notices
rm -rf "$unzipped"
packaging_dir=$(dirname "$0")
"$packaging_dir/check-version-resource.sh" "$build/smfexpand.exe" "$(cat "$build/version.txt")"
