#!/usr/bin/env bash
# Installs the Debian package DEB on this machine (as root), runs the
# installed program on the example (the test runs_the_example of the
# release preset, given that program), finds its manual page, removes the
# package and checks that the program went with it:
#   packaging/check-deb-install.sh DEB
set -euo pipefail
. "$(dirname "$0")/need.sh"
need dpkg dpkg-deb:dpkg ctest:cmake man:man-db
deb=$1
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-deb-install: $*" >&2; exit 1; }

dpkg-deb -c "$deb"
dpkg -i "$deb"
(cd "$root" && SMFEXPAND_PROGRAM=/usr/bin/smfexpand \
  ctest --preset release -R '^runs_the_example$' --output-on-failure) ||
  fail "the installed program does not expand the example as shipped"
man -w smfexpand
dpkg -r smfexpand
[ ! -e /usr/bin/smfexpand ] || fail "dpkg -r left /usr/bin/smfexpand"
echo "the package installs, runs the example, has its manual page, and goes"
