#!/usr/bin/env bash
# Checks what a user meets in dist/ (written by release.sh), file by file:
#   packaging/check-dist.sh DIST
# - every FILE.sha256 checks with BusyBox's sha256sum, as on Alpine;
# - every README inside a tarball or the ZIP links only to files it holds;
# - the ZIP's text files end their lines with CR LF, and its manual is ASCII;
# - the Windows program declares itself long-path aware;
# - the ZIP's entries record no user or group id (extra fields 0x7875,
#   0x7855, 0x5855) and no time but the release's (0x5455);
# - the RPM carries the project's changelog and marks its licence, which an
#   install with --excludedocs keeps;
# - each Debian package depends on what its program needs.
set -euo pipefail
dist=$(cd "$1" && pwd)
# The version, as CMake wrote it when release.sh configured its builds.
version=$(cat "$(dirname "$0")/../build/dist/dist-static-x86_64/version.txt")
mkdir -p "$dist/../build"
scratch=$(mktemp -d "$dist/../build/check-dist.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-dist: $*" >&2; exit 1; }

(
  cd "$dist"
  for sum in *.sha256; do
    busybox sha256sum -c "$sum" >/dev/null || fail "$sum does not check with BusyBox"
  done
  echo "every FILE.sha256 checks with BusyBox ($(ls *.sha256 | wc -l) files)"
)

# links_resolve FOLDER README: every relative Markdown link of README names
# a file in FOLDER.
links_resolve() {
  local target
  grep -o '\](\([^)]*\))' "$1/$2" | sed 's/^](//; s/)$//' | tr -d '\r' |
    while read -r target; do
      case $target in http*://* | \#*) continue ;; esac
      [ -e "$1/$target" ] || fail "$2 links to $target, which the archive does not hold"
    done
}

for arch in x86_64 aarch64 armv6; do
  top=smfexpand-$version-$arch-linux
  tar -xzf "$dist/$top.tar.gz" -C "$scratch"
  links_resolve "$scratch/$top" README.md
done
echo "the tarballs' READMEs link only to what they hold"

zip_top=smfexpand-$version-win64
unzip -q "$dist/$zip_top.zip" -d "$scratch"
links_resolve "$scratch/$zip_top" README.txt
for f in README.txt LICENSE.txt CHANGELOG.txt smfexpand-manual.txt examples/README.txt; do
  [ -f "$scratch/$zip_top/$f" ] || fail "the ZIP has no $f"
  if grep -q $'[^\r]$' "$scratch/$zip_top/$f" || grep -qx '' "$scratch/$zip_top/$f"; then
    fail "$f in the ZIP has a line that does not end in CR LF"
  fi
done
LC_ALL=C grep -q '[^ -~'$'\r\t'']' "$scratch/$zip_top/smfexpand-manual.txt" &&
  fail "the ZIP's manual is not plain ASCII"
grep -q longPathAware "$scratch/$zip_top/smfexpand.exe" ||
  fail "smfexpand.exe does not declare itself long-path aware"
echo "the ZIP: its README links only to what it holds; text with CR LF; an ASCII manual; long paths"

# What the ZIP's entries say of who made them and when: no user or group
# id, and no time but the release's own (SOURCE_DATE_EPOCH, the commit's,
# which git archive gave the source tarball's entries).
epoch=$(TZ=UTC tar -tvzf "$dist/smfexpand-$version.tar.gz" --full-time | head -n 1 |
  awk '{ print $4 " " $5 }')
epoch=$(TZ=UTC date -d "$epoch" +%s)
extras=$(perl "$(dirname "$0")/../cmake/zip_without_owner.pl" --list "$dist/$zip_top.zip")
[ -n "$extras" ] || fail "zip_without_owner.pl --list read no extra field of the ZIP"
while IFS=$'\t' read -r name where id data; do
  case $id in
    0x7875 | 0x7855 | 0x5855)
      fail "the ZIP's $name records its builder's user and group ($where field $id: $data)" ;;
    0x5455)
      for t in $data; do
        [ "$t" = "$epoch" ] || fail "the ZIP's $name has the time $t, not the release's $epoch ($where field 0x5455)"
      done ;;
  esac
done <<<"$extras"
echo "the ZIP: no user or group ids; every time the release's ($epoch)"

rpm_file=$dist/smfexpand-$version-1.x86_64.rpm
changelog=$(rpm -qp --changelog "$rpm_file")
echo "$changelog" | grep -q "^\* .* - $version-1$" || fail "the RPM's changelog: $changelog"
echo "$changelog" | grep -qi cpack && fail "the RPM's changelog is CPack's placeholder"
[ -n "$(rpm -qLp "$rpm_file")" ] || fail "the RPM marks no licence"
# Installed without documentation, as containers install, it keeps it.
rpm --root "$scratch/rpm-root" --initdb
rpm --root "$scratch/rpm-root" -i --nodeps --noscripts --excludedocs "$rpm_file" 2>/dev/null
for f in $(rpm -qLp "$rpm_file"); do
  [ -f "$scratch/rpm-root$f" ] || fail "an install with --excludedocs drops the licence $f"
done
echo "the RPM: the project's changelog; licence $(rpm -qLp "$rpm_file"), kept by --excludedocs"

for arch in amd64 arm64 armhf; do
  deb=$dist/smfexpand_${version}_$arch.deb
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "$depends" | grep -q 'libc6 (>= ' || fail "$arch: Depends: $depends"
  dpkg-deb -x "$deb" "$scratch/deb-$arch"
  if readelf -d "$scratch/deb-$arch/usr/bin/smfexpand" | grep -q 'NEEDED.*libgcc_s'; then
    echo "$depends" | grep -q libgcc-s1 || fail "$arch needs libgcc_s.so.1; Depends: $depends"
  fi
  echo "$arch: Depends: $depends"
done
