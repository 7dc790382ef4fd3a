#!/usr/bin/env bash
# Installs the Debian package DEB on this machine (as root), runs the
# installed programs on the example (the tests runs_the_example and
# batch_runs_the_example of the release preset, given those programs),
# finds their manual pages, removes the package and checks that the
# programs went with it:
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
(cd "$root" && SMFEXPAND_BATCH_PROGRAM=/usr/bin/smfexpand-batch \
  ctest --preset release -R '^batch_runs_the_example$' --output-on-failure --no-tests=error) ||
  fail "the installed smfexpand-batch does not expand the examples as shipped"
man -w smfexpand
man -w smfexpand-batch
dpkg -r smfexpand
for program in smfexpand smfexpand-batch; do
  [ ! -e /usr/bin/$program ] || fail "dpkg -r left /usr/bin/$program"
done
echo "the package installs, its programs run the example, have their manual pages, and go"
