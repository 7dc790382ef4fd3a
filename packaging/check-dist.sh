#!/usr/bin/env bash
# Checks what a user meets in dist/ (written by release.sh), file by file:
#   packaging/check-dist.sh DIST
# - every FILE.sha256 checks with BusyBox's sha256sum, as on Alpine;
# - every README inside a tarball or the ZIP links only to files it holds;
# - the ZIP's text files end their lines with CR LF, and its manual is ASCII;
# - the Windows program declares itself long-path aware, and has the
#   version resource of project() (check-version-resource.sh);
# - the ZIP's entries record no user or group id (extra fields 0x7875,
#   0x7855, 0x5855) and no time but the release's (0x5455);
# - the RPM carries the project's changelog and marks its licence, which an
#   install with --excludedocs keeps;
# - each Debian package depends on what its program needs;
# - the project's home and contact, as told (SMFEXPAND_HOMEPAGE and
#   SMFEXPAND_CONTACT in the environment; else the release's build
#   settings), are what the .debs, the RPM, their copyright and changelog,
#   and the page's footer name;
# - SHA256SUMS.minisig, where there is one, verifies with smfexpand.pub as
#   the README says, and a changed SHA256SUMS does not; no minisign secret
#   key is in dist/ or in the source;
# - with SMFEXPAND_PUBLISH=1, as release.sh was run: the release is signed
#   and names no placeholder.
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
  # SHA256SUMS, which the signature covers, lists every file but the
  # checksums and the signature, and they check.
  listed=$(sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | LC_ALL=C sort)
  present=$(ls | grep -vxE 'SHA256SUMS|SHA256SUMS\.minisig|.*\.sha256' | LC_ALL=C sort)
  [ "$listed" = "$present" ] || fail "SHA256SUMS lists $(echo $listed), dist/ holds $(echo $present)"
  sha256sum -c --quiet SHA256SUMS || fail "SHA256SUMS does not check"
  echo "SHA256SUMS lists and checks every file ($(wc -l <SHA256SUMS))"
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
"$(dirname "$0")/check-version-resource.sh" "$scratch/$zip_top/smfexpand.exe" "$version"
echo "the ZIP: its README links only to what it holds; text with CR LF; an ASCII manual; long paths"

# What the ZIP's entries say of who made them and when: no user or group
# id, and no time but the release's own (SOURCE_DATE_EPOCH, the commit's,
# which git archive gave the source tarball's entries).
epoch=$(TZ=UTC tar -tvzf "$dist/smfexpand-$version.tar.gz" --full-time |
  awk 'NR == 1 { print $4 " " $5 }')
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

# The home and contact: as told, or as the release's builds were set.
cache=$(dirname "$0")/../build/dist/dist-deb-amd64/CMakeCache.txt
homepage=${SMFEXPAND_HOMEPAGE:-$(sed -n 's/^SMFEXPAND_HOMEPAGE:STRING=//p' "$cache")}
contact=${SMFEXPAND_CONTACT:-$(sed -n 's/^SMFEXPAND_CONTACT:STRING=//p' "$cache")}
[ -n "$homepage" ] && [ -n "$contact" ] || fail "no home or contact to check (SMFEXPAND_HOMEPAGE, SMFEXPAND_CONTACT)"
maintainer="smfexpand developers <$contact>"
for arch in amd64 arm64 armhf; do
  deb=$dist/smfexpand_${version}_$arch.deb
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
    fail "$arch: Maintainer: $(dpkg-deb -f "$deb" Maintainer), not $maintainer"
  [ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] ||
    fail "$arch: Homepage: $(dpkg-deb -f "$deb" Homepage), not $homepage"
  doc=$scratch/deb-$arch/usr/share/doc/smfexpand
  grep -qxF "Upstream-Contact: $maintainer" "$doc/copyright" ||
    fail "$arch: the copyright's $(grep Upstream-Contact "$doc/copyright")"
  zcat "$doc/changelog.gz" | grep -q "^ -- $maintainer  " ||
    fail "$arch: the changelog's last entry is not signed by $maintainer"
done
[ "$(rpm -qp --qf '%{URL}' "$rpm_file")" = "$homepage" ] ||
  fail "the RPM's URL: $(rpm -qp --qf '%{URL}' "$rpm_file"), not $homepage"
[ "$(rpm -qp --qf '%{PACKAGER}' "$rpm_file")" = "$maintainer" ] ||
  fail "the RPM's Packager: $(rpm -qp --qf '%{PACKAGER}' "$rpm_file"), not $maintainer"
echo "$changelog" | grep -q "^\* .* $maintainer - $version-1$" ||
  fail "the RPM's changelog is not signed by $maintainer"
page=$dist/smfexpand-$version-web.html
footer=$(sed -n '/<footer>/,/<\/footer>/p' "$page" | sed '/<details>/,$d')
grep -qF "<a href=\"$homepage\">" <<<"$footer" || fail "the page's footer does not link to $homepage: $footer"
grep -qF "<a href=\"mailto:$contact\">" <<<"$footer" || fail "the page's footer does not name $contact: $footer"
echo "home $homepage and contact $contact: in the .debs (Maintainer, Homepage, copyright, changelog), the RPM (URL, Packager, changelog) and the page's footer"

# The signature, checked as the README tells users to.
if [ -f "$dist/SHA256SUMS.minisig" ]; then
  [ -f "$dist/smfexpand.pub" ] || fail "SHA256SUMS.minisig, but no smfexpand.pub"
  verified=$(cd "$dist" && minisign -Vm SHA256SUMS -p smfexpand.pub) ||
    fail "SHA256SUMS.minisig does not verify with smfexpand.pub"
  grep -qxF "Trusted comment: smfexpand $version SHA256SUMS" <<<"$verified" ||
    fail "the signature's trusted comment does not name smfexpand $version: $verified"
  # One byte changed: the same signature must fail.
  mkdir "$scratch/changed"
  cp "$dist/SHA256SUMS" "$dist/SHA256SUMS.minisig" "$dist/smfexpand.pub" "$scratch/changed/"
  sed -i '1s/^./x/' "$scratch/changed/SHA256SUMS"
  cmp -s "$dist/SHA256SUMS" "$scratch/changed/SHA256SUMS" && fail "could not change a copy of SHA256SUMS"
  if (cd "$scratch/changed" && minisign -Vm SHA256SUMS -p smfexpand.pub >/dev/null 2>&1); then
    fail "a changed SHA256SUMS verifies with the release's signature"
  fi
  grep -q ' smfexpand\.pub$' "$dist/SHA256SUMS" || fail "SHA256SUMS does not list smfexpand.pub"
  echo "SHA256SUMS.minisig verifies with smfexpand.pub ($(head -n 1 "$dist/smfexpand.pub" | sed 's/.* //')); a changed SHA256SUMS does not"
else
  [ ! -e "$dist/smfexpand.pub" ] || fail "smfexpand.pub, but no SHA256SUMS.minisig"
  [ "${SMFEXPAND_PUBLISH:-}" != 1 ] || fail "a release for publishing, but SHA256SUMS is not signed"
  echo "not signed: dist/ has no SHA256SUMS.minisig"
fi

# No secret key anywhere: a minisign secret key's second line begins with
# "Ed", the key derivation (scrypt or none) and "B2", in base64.
tar -xzf "$dist/smfexpand-$version.tar.gz" -C "$scratch"
secret='^(RWRTY0Iy|RWQAAEIy)'
if keys=$(grep -rlE "$secret" "$dist" "$scratch"); then
  fail "a minisign secret key: $keys"
fi
echo "no minisign secret key in dist/, its archives or the source"

if [ "${SMFEXPAND_PUBLISH:-}" = 1 ]; then
  placeholders=$(sed -n 's/^set(SMFEXPAND_PLACEHOLDER_[A-Z]* "\(.*\)")$/\1/p' \
    "$(dirname "$0")/../cmake/settings.cmake")
  [ "$(wc -l <<<"$placeholders")" -eq 2 ] || fail "cmake/settings.cmake names no placeholders"
  while read -r placeholder; do
    if found=$(grep -rlF "$placeholder" "$scratch"/deb-* "$scratch/rpm-root" "$page"); then
      fail "a release for publishing names the placeholder $placeholder: $found"
    fi
    for arch in amd64 arm64 armhf; do
      dpkg-deb -I "$dist/smfexpand_${version}_$arch.deb" | grep -qF "$placeholder" &&
        fail "$arch: the package's control names the placeholder $placeholder"
    done
    rpm -qip --changelog "$rpm_file" | grep -qF "$placeholder" &&
      fail "the RPM names the placeholder $placeholder"
  done <<<"$placeholders"
  echo "a release for publishing: signed, and no placeholder in the packages or the page"
fi
