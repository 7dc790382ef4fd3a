#!/usr/bin/env bash
# Checks the version resource of a Windows program (what its Properties
# show), read back with windres:
#   packaging/check-version-resource.sh PROGRAM.exe VERSION
# FILEVERSION and PRODUCTVERSION are VERSION (MAJOR, MINOR, PATCH, 0); the
# strings name the product, its description, the version, the file (the
# program's own name: smfexpand.exe, smfexpand-batch.exe) and LICENSE's
# copyright line.
set -euo pipefail
. "$(dirname "$0")/need.sh"
need x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64
exe=$1
version=$2
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-version-resource: $exe: $*" >&2; exit 1; }

rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc) || fail "windres cannot read its resources"
numbers="${version//./, }, 0"
copyright=$(grep -m 1 '^Copyright ' "$root/LICENSE")
expected=(
  "FILEVERSION $numbers"
  "PRODUCTVERSION $numbers"
  "VALUE \"FileVersion\", \"$version\""
  "VALUE \"ProductVersion\", \"$version\""
  "VALUE \"ProductName\", \"smfexpand\""
  "VALUE \"OriginalFilename\", \"$(basename "$exe")\""
  "VALUE \"LegalCopyright\", \"$copyright\""
)
for line in "${expected[@]}"; do
  grep -qxF -- "$line" <<<"$(sed 's/^ *//' <<<"$rc")" || fail "no $line in its version resource"
done
description=$(sed -n 's/^ *VALUE "FileDescription", "\(.*\)"$/\1/p' <<<"$rc")
[ -n "$description" ] || fail "no FileDescription in its version resource"
echo "$(basename "$exe"): version resource $version, \"$description\", $copyright"
