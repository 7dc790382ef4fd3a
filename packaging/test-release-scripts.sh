#!/usr/bin/env bash
# Tests of the release's own scripts, run by CI before the release:
#   packaging/test-release-scripts.sh
# - compare-dists.sh names the file that differs between two dists (and the
#   one that one of them alone holds), and exits non-zero;
# - sign-sums.sh, with a key made here: the signature verifies as the
#   README says, a changed SHA256SUMS does not, two signatures of one list
#   are the same bytes; a wrong public key, a tracked key and a protected
#   key without a terminal are refused; a protected key signs through one;
#   without a key it says that it made no signature;
# - cmake/zip_without_owner.pl: two ZIPs of the same files owned by two
#   users become the same bytes, with no owner field, and unzip reads the
#   same files from them;
# - cmake/archive_post_build.cmake: the tarball cpack makes of a small
#   project, under two umasks and file times, is the same bytes, owned by
#   0, in plain modes, at the release's time;
# - check-archive-layout.sh passes that tarball, and fails one holding a
#   file its install rules do not lay out, or lacking one they do, naming
#   the file;
# - release.sh with SMFEXPAND_PUBLISH=1 refuses at once, naming the
#   setting, while the home or the contact is a placeholder or there is no
#   key, and leaves dist/ as it was.
# Scratch files go to build/test-release-scripts; every child is bounded
# in time, and what it prints is kept to 64 KiB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/test-release-scripts
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# run NAME SECONDS COMMAND...: runs COMMAND, its output in $work/NAME.out
# (64 KiB at most) and its exit status in $status.
run() {
  local name=$1 seconds=$2
  shift 2
  set +e
  timeout --kill-after=5 "$seconds" "$@" 2>&1 | head -c 65536 >"$work/$name.out"
  status=${PIPESTATUS[0]}
  set -e
}
says() { grep -qF -- "$2" "$work/$1.out"; }

# --- compare-dists.sh
a=$work/dists/first
b=$work/dists/second
mkdir -p "$a" "$b"
for f in 'with space.txt' smfexpand.tar.gz; do
  printf 'the same %s\n' "$f" >"$a/$f"
  cp "$a/$f" "$b/$f"
done
(cd "$a" && sha256sum -- * >SHA256SUMS)
cp "$a/SHA256SUMS" "$b/"
run same 60 "$root/packaging/compare-dists.sh" "$a" "$b"
[ "$status" -eq 0 ] && says same 'reproducible: 3 files' &&
  pass "compare-dists: two equal dists" || fail "compare-dists on equal dists: $status $(cat "$work/same.out")"
printf 'another\n' >"$b/with space.txt"
(cd "$b" && sha256sum -- 'with space.txt' smfexpand.tar.gz >SHA256SUMS)
run differ 120 "$root/packaging/compare-dists.sh" "$a" "$b"
[ "$status" -ne 0 ] && says differ 'differs: with space.txt' && ! says differ 'differs: smfexpand.tar.gz' &&
  pass "compare-dists: names the file that differs" || fail "compare-dists on one changed file: $status $(cat "$work/differ.out")"
cp "$a/with space.txt" "$a/SHA256SUMS" "$b/"
printf 'extra\n' >"$b/SHA256SUMS.minisig"
run extra 60 "$root/packaging/compare-dists.sh" "$a" "$b"
[ "$status" -ne 0 ] && says extra "only in $b: SHA256SUMS.minisig" &&
  pass "compare-dists: names a file that one dist alone holds" || fail "compare-dists on an extra file: $status $(cat "$work/extra.out")"

# --- sign-sums.sh
sign=$root/packaging/sign-sums.sh
keys=$work/keys
mkdir -p "$keys"
run keygen 60 minisign -G -W -p "$keys/test.pub" -s "$keys/test.key"
[ "$status" -eq 0 ] || fail "minisign -G -W: $(cat "$work/keygen.out")"
run keygen-other 60 minisign -G -W -p "$keys/other.pub" -s "$keys/other.key"
fake_dist() {  # fake_dist DIR: a dist of two files with its SHA256SUMS
  rm -rf "$1"
  mkdir -p "$1"
  printf 'program\n' >"$1/smfexpand-9.9.9.tar.gz"
  printf 'page\n' >"$1/smfexpand-9.9.9-web.html"
}
sums() { (cd "$1" && sha256sum -- * >SHA256SUMS); }

signed=$work/signed
fake_dist "$signed"
export SMFEXPAND_MINISIGN_KEY=$keys/test.key
run check 60 "$sign" check
[ "$status" -eq 0 ] && says check "public key $(sed -n '1s/.* //p' "$keys/test.pub")" &&
  pass "sign-sums: a key without a password" || fail "sign-sums check: $(cat "$work/check.out")"
run public 60 "$sign" public-key "$signed"
sums "$signed"
run sign 60 "$sign" sign "$signed" 9.9.9
[ "$status" -eq 0 ] && cmp -s "$signed/smfexpand.pub" "$keys/test.pub" || fail "sign-sums sign: $(cat "$work/sign.out")"
run verify 60 env -C "$signed" minisign -Vm SHA256SUMS -p smfexpand.pub
[ "$status" -eq 0 ] && says verify 'Trusted comment: smfexpand 9.9.9 SHA256SUMS' &&
  pass "the signature verifies as the README says" || fail "minisign -Vm: $(cat "$work/verify.out")"
cp "$signed/SHA256SUMS.minisig" "$work/first.minisig"
sleep 1.1  # a time in the signature would differ now
run sign-again 60 "$sign" sign "$signed" 9.9.9
cmp -s "$signed/SHA256SUMS.minisig" "$work/first.minisig" &&
  pass "two signatures of one SHA256SUMS are the same bytes" || fail "the signature differs from one run to the next"
changed=$work/changed
cp -r "$signed" "$changed"
sed -i '1s/^\(.\{10\}\)./\1x/' "$changed/SHA256SUMS"
run verify-changed 60 env -C "$changed" minisign -Vm SHA256SUMS -p smfexpand.pub
[ "$status" -ne 0 ] && ! cmp -s "$signed/SHA256SUMS" "$changed/SHA256SUMS" &&
  pass "a changed SHA256SUMS does not verify" || fail "a changed SHA256SUMS verified: $(cat "$work/verify-changed.out")"

SMFEXPAND_MINISIGN_PUB=$keys/other.pub run wrong-pub 60 "$sign" check
[ "$status" -ne 0 ] && says wrong-pub 'is not the public key of' &&
  pass "sign-sums: refuses a public key of another key" || fail "a wrong public key: $(cat "$work/wrong-pub.out")"

SMFEXPAND_MINISIGN_KEY= run no-key 60 "$sign" sign "$(fake_dist "$work/unsigned"; sums "$work/unsigned"; echo "$work/unsigned")" 9.9.9
[ "$status" -eq 0 ] && says no-key 'made no signature' && [ ! -e "$work/unsigned/SHA256SUMS.minisig" ] &&
  [ ! -e "$work/unsigned/smfexpand.pub" ] &&
  pass "sign-sums: without a key, says it made no signature" || fail "without a key: $(cat "$work/no-key.out")"

repo=$work/repo
git init -q "$repo"
cp "$keys/test.key" "$repo/release.key"
git -C "$repo" add -f release.key
SMFEXPAND_MINISIGN_KEY=$repo/release.key run tracked 60 "$sign" check
[ "$status" -ne 0 ] && says tracked 'is tracked by git' &&
  pass "sign-sums: refuses a key that git tracks" || fail "a tracked key: $(cat "$work/tracked.out")"

# A key with a password: minisign reads it from the terminal, which flushes
# what was typed before it asked, so the password is typed until it is read.
run keygen-protected 60 bash -c "printf 'secret\nsecret\n' |
  minisign -G -p '$keys/protected.pub' -s '$keys/protected.key'"
export SMFEXPAND_MINISIGN_KEY=$keys/protected.key
run protected-no-pub 60 "$sign" check </dev/null
[ "$status" -ne 0 ] && says protected-no-pub 'give its public key too' &&
  pass "sign-sums: a key with a password needs its public key" || fail "$(cat "$work/protected-no-pub.out")"
export SMFEXPAND_MINISIGN_PUB=$keys/protected.pub
run protected-no-tty 60 "$sign" check </dev/null
[ "$status" -ne 0 ] && says protected-no-tty 'run release.sh from one' &&
  pass "sign-sums: a key with a password needs a terminal" || fail "$(cat "$work/protected-no-tty.out")"
protected=$work/protected
fake_dist "$protected"
run protected-public 60 "$sign" public-key "$protected"
sums "$protected"
run protected-sign 60 bash -c "(for _ in \$(seq 40); do sleep 0.5; printf 'secret\n'; done) |
  script -qec \"'$sign' check && '$sign' sign '$protected' 9.9.9\" /dev/null"
run protected-verify 60 env -C "$protected" minisign -Vm SHA256SUMS -p smfexpand.pub
[ "$status" -eq 0 ] && says protected-sign 'signed: SHA256SUMS.minisig' &&
  pass "sign-sums: a key with a password signs through a terminal" || fail "$(cat "$work/protected-sign.out" "$work/protected-verify.out")"
unset SMFEXPAND_MINISIGN_KEY SMFEXPAND_MINISIGN_PUB

# --- zip_without_owner.pl, on ZIPs that libarchive writes (as CPack does).
# grep reads all of zipinfo's output (no -q): with pipefail, a grep that
# stops at the first match can fail the pipe when zipinfo gets SIGPIPE.
files=$work/zip/smfexpand-9.9.9-win64
mkdir -p "$files/examples"
printf 'text\r\n' >"$files/README.txt"
head -c 5000 /dev/urandom >"$files/examples/data.mid"
(cd "$work/zip" && touch -d @1700000000 smfexpand-9.9.9-win64 smfexpand-9.9.9-win64/* smfexpand-9.9.9-win64/examples/* &&
  chown -R 0:0 smfexpand-9.9.9-win64 && SOURCE_DATE_EPOCH=1700000000 cmake -E tar cf root.zip --format=zip smfexpand-9.9.9-win64 &&
  chown -R 4321:8765 smfexpand-9.9.9-win64 && SOURCE_DATE_EPOCH=1700000000 cmake -E tar cf other.zip --format=zip smfexpand-9.9.9-win64)
if cmp -s "$work/zip/root.zip" "$work/zip/other.zip"; then
  fail "two users' ZIPs are the same before the rewrite: the test shows nothing"
fi
zipinfo -v "$work/zip/other.zip" | grep 'ID 0x7875' >/dev/null || fail "libarchive wrote no 0x7875 field: the test shows nothing"
for z in root other; do
  run "strip-$z" 60 perl "$root/cmake/zip_without_owner.pl" "$work/zip/$z.zip"
  [ "$status" -eq 0 ] || fail "zip_without_owner.pl on $z.zip: $(cat "$work/strip-$z.out")"
done
run unzip-test 60 unzip -t "$work/zip/other.zip"
mkdir -p "$work/zip/out"
unzip -q "$work/zip/other.zip" -d "$work/zip/out"
if cmp -s "$work/zip/root.zip" "$work/zip/other.zip" && [ "$status" -eq 0 ] &&
  ! zipinfo -v "$work/zip/other.zip" | grep 'ID 0x7[58]75' >/dev/null &&
  zipinfo -v "$work/zip/other.zip" | grep 'ID 0x5455' >/dev/null &&
  diff -r "$files" "$work/zip/out/smfexpand-9.9.9-win64" >/dev/null; then
  pass "zip_without_owner.pl: two users' ZIPs become one, without owner fields, the same files inside"
else
  fail "zip_without_owner.pl: $(cat "$work/unzip-test.out")"
fi

# --- archive_post_build.cmake and check-archive-layout.sh, on a small
# project laid out by install rules (two texts and a program), packed by
# cpack as a tarball.
small=$work/small
mkdir -p "$small/src"
printf 'read me\n' >"$small/src/README.md"
printf 'example\n' >"$small/src/example.mid"
printf '#!/bin/sh\n' >"$small/src/tool"
cat >"$small/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.18)
project(small VERSION 9.9.9 LANGUAGES NONE)
install(PROGRAMS tool DESTINATION .)
install(FILES README.md DESTINATION .)
install(FILES example.mid DESTINATION examples)
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_FILE_NAME small-9.9.9-arch-linux)
set(CPACK_SMFEXPAND_TAR tar)
set(CPACK_SMFEXPAND_GZIP gzip)
set(CPACK_POST_BUILD_SCRIPTS "$root/cmake/archive_post_build.cmake")
include(CPack)
CMAKE
small_pack() {  # small_pack NAME UMASK: cpack's tarball, as $small/NAME.tar.gz
  rm -rf "$small/build"
  (umask "$2" && touch -d "@$((1700000000 + 10#$2))" "$small/src/"* &&
    cmake -S "$small/src" -B "$small/build" >/dev/null &&
    cd "$small/build" && SOURCE_DATE_EPOCH=1700000000 timeout 120 cpack >/dev/null) &&
    cp "$small/build/small-9.9.9-arch-linux.tar.gz" "$small/$1.tar.gz"
}
if small_pack second 077 && small_pack first 022; then
  listing=$(TZ=UTC tar -tvzf "$small/first.tar.gz" --full-time | awk '{ print $1, $2, $4, $5, $6 }')
  expected="drwxr-xr-x 0/0 2023-11-14 22:13:20 small-9.9.9-arch-linux/
-rw-r--r-- 0/0 2023-11-14 22:13:20 small-9.9.9-arch-linux/README.md
drwxr-xr-x 0/0 2023-11-14 22:13:20 small-9.9.9-arch-linux/examples/
-rw-r--r-- 0/0 2023-11-14 22:13:20 small-9.9.9-arch-linux/examples/example.mid
-rwxr-xr-x 0/0 2023-11-14 22:13:20 small-9.9.9-arch-linux/tool"
  if cmp -s "$small/first.tar.gz" "$small/second.tar.gz" && [ "$listing" = "$expected" ]; then
    pass "archive_post_build.cmake: one tarball under two umasks and file times; owner 0, plain modes, the release's time"
  else
    fail "archive_post_build.cmake: the two tarballs differ, or list as: $listing"
  fi
  run layout-same 60 "$root/packaging/check-archive-layout.sh" "$small/first.tar.gz" "$small/build"
  [ "$status" -eq 0 ] && says layout-same 'the 3 files its install rules lay out' &&
    pass "check-archive-layout: passes the tarball cpack made" ||
    fail "check-archive-layout on cpack's tarball: $status $(cat "$work/layout-same.out")"
  mkdir -p "$small/planted"
  tar -xzf "$small/first.tar.gz" -C "$small/planted"
  printf 'stray\n' >"$small/planted/small-9.9.9-arch-linux/stray.txt"
  tar -czf "$small/extra.tar.gz" -C "$small/planted" small-9.9.9-arch-linux
  rm "$small/planted/small-9.9.9-arch-linux/stray.txt" "$small/planted/small-9.9.9-arch-linux/examples/example.mid"
  tar -czf "$small/missing.tar.gz" -C "$small/planted" small-9.9.9-arch-linux
  run layout-extra 60 "$root/packaging/check-archive-layout.sh" "$small/extra.tar.gz" "$small/build"
  [ "$status" -ne 0 ] && says layout-extra 'archive only: stray.txt' &&
    pass "check-archive-layout: names a file no install rule lays out" ||
    fail "check-archive-layout on an extra file: $status $(cat "$work/layout-extra.out")"
  run layout-missing 60 "$root/packaging/check-archive-layout.sh" "$small/missing.tar.gz" "$small/build"
  [ "$status" -ne 0 ] && says layout-missing 'installed only: examples/example.mid' &&
    pass "check-archive-layout: names a file the archive lacks" ||
    fail "check-archive-layout on a missing file: $status $(cat "$work/layout-missing.out")"
else
  fail "cpack could not pack the small project"
fi

# --- release.sh SMFEXPAND_PUBLISH=1: refused before anything is built
mkdir -p "$root/dist"
sentinel=$root/dist/.test-release-scripts
touch "$sentinel"
publish() {  # publish NAME EXPECTED [VAR=VALUE]...
  local name=$1 expected=$2
  shift 2
  run "publish-$name" 60 env -u SMFEXPAND_HOMEPAGE -u SMFEXPAND_CONTACT -u SMFEXPAND_MINISIGN_KEY \
    -u SMFEXPAND_DOWNLOAD_URL \
    -u SMFEXPAND_MINISIGN_PUB SMFEXPAND_PUBLISH=1 "$@" "$root/packaging/release.sh"
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && says "publish-$name" "$expected" && [ -e "$sentinel" ]; then
    pass "release.sh SMFEXPAND_PUBLISH=1 $*: refused, naming $expected"
  else
    fail "release.sh SMFEXPAND_PUBLISH=1 $*: $status $(cat "$work/publish-$name.out")"
  fi
}
publish placeholders "SMFEXPAND_HOMEPAGE is still a placeholder"
publish contact "SMFEXPAND_CONTACT is still a placeholder" SMFEXPAND_HOMEPAGE=https://smfexpand.test/
publish reserved "SMFEXPAND_HOMEPAGE is still a placeholder" SMFEXPAND_HOMEPAGE=https://www.example.com/smfexpand \
  SMFEXPAND_CONTACT=security@smfexpand.test
publish download "SMFEXPAND_DOWNLOAD_URL is still a placeholder" SMFEXPAND_HOMEPAGE=https://smfexpand.test/ \
  SMFEXPAND_CONTACT=security@smfexpand.test
publish download-http "SMFEXPAND_DOWNLOAD_URL is not an https:// address" SMFEXPAND_HOMEPAGE=https://smfexpand.test/ \
  SMFEXPAND_CONTACT=security@smfexpand.test SMFEXPAND_DOWNLOAD_URL=http://smfexpand.test/download/
publish no-key "SMFEXPAND_MINISIGN_KEY is not set" SMFEXPAND_HOMEPAGE=https://smfexpand.test/ \
  SMFEXPAND_CONTACT=security@smfexpand.test SMFEXPAND_DOWNLOAD_URL=https://smfexpand.test/download/
publish not-a-key "is not a minisign secret key" SMFEXPAND_HOMEPAGE=https://smfexpand.test/ \
  SMFEXPAND_CONTACT=security@smfexpand.test SMFEXPAND_DOWNLOAD_URL=https://smfexpand.test/download/ \
  "SMFEXPAND_MINISIGN_KEY=$keys/test.pub"
rm -f "$sentinel"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
