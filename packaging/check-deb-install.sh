#!/usr/bin/env bash
# Installs the Debian package DEB on this machine (as root), runs the
# installed program on the example, finds its manual page, removes the
# package and checks that the program went with it:
#   packaging/check-deb-install.sh DEB
set -euo pipefail
deb=$1
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-deb-install: $*" >&2; exit 1; }

dpkg-deb -c "$deb"
dpkg -i "$deb"
mkdir -p "$root/build"
out=$(mktemp -d "$root/build/deb-check.XXXXXX")
trap 'rm -rf "$out"' EXIT
/usr/bin/smfexpand "$root/examples/scale.mid" "$out/scale.mid"
cmp "$out/scale.mid" "$root/examples/scale-expanded.mid" ||
  fail "the installed program does not expand the example as shipped"
man -w smfexpand
dpkg -r smfexpand
[ ! -e /usr/bin/smfexpand ] || fail "dpkg -r left /usr/bin/smfexpand"
echo "the package installs, runs the example, has its manual page, and goes"
