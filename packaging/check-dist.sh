#!/usr/bin/env bash
# Checks what a user meets in dist/ (written by release.sh), file by file:
#   packaging/check-dist.sh DIST
# - every FILE.sha256 checks with BusyBox's sha256sum, as on Alpine;
# - every README inside a tarball or the ZIP links only to files it holds;
# - the ZIP's text files end their lines with CR LF, and its manual is ASCII;
# - the Windows program declares itself long-path aware;
# - the RPM carries the project's changelog and marks its licence, which an
#   install with --excludedocs keeps;
# - each Debian package depends on what its program needs;
# - every archive carries the notices of what its program links, by the
#   build's link map (check-notices.mjs and notices/components.json);
# - the SBOM is valid CycloneDX and names every file, with what is linked
#   into each (check-sbom.mjs, with the validator pinned in
#   packaging/sbom-validator).
set -euo pipefail
dist=$(cd "$1" && pwd)
# The version, as CMake wrote it when release.sh configured its builds.
here=$(cd "$(dirname "$0")" && pwd)
builds=$here/../build/dist
version=$(cat "$builds/dist-static-x86_64/version.txt")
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
for f in README.txt LICENSE.txt CHANGELOG.txt smfexpand-manual.txt examples/README.txt \
  $(cd "$scratch/$zip_top" && ls notices/*.txt); do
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

# The notices of what each program links, by the link map of the build that
# made it (release.sh's list, build/dist/links.txt): every archive is
# checked, and the failures told together at the end.
unmet=()
while IFS=$'\t' read -r file link; do
  case $file in
    *-linux.tar.gz) notices=$scratch/${file%.tar.gz}/notices ;;
    *.deb) arch=${file%.deb} && notices=$scratch/deb-${arch##*_}/usr/share/doc/smfexpand/notices ;;
    *.rpm) notices=$scratch/rpm-root/usr/share/doc/smfexpand/notices ;;
    *.zip) notices=$scratch/${file%.zip}/notices ;;
    *.html) notices=$dist/$file ;;
    *) fail "release.sh lists $file, whose notices this check cannot find" ;;
  esac
  node "$here/check-notices.mjs" "$file" "$link" "$notices" || unmet+=("$file")
done <"$builds/links.txt"
for file in "$dist"/*-linux.tar.gz "$dist"/*.deb "$dist"/*.rpm "$dist"/*.zip "$dist"/*.html; do
  grep -q "^${file##*/}"$'\t' "$builds/links.txt" ||
    fail "${file##*/} holds a program, but release.sh named no link map for it"
done

# The SBOM, by the pinned validator, installed in the build tree.
validator=$here/../build/sbom-validator
mkdir -p "$validator"
cp "$here/sbom-validator/package.json" "$here/sbom-validator/package-lock.json" "$validator/"
npm ci --no-audit --no-fund --silent --prefix "$validator" >/dev/null
node "$here/check-sbom.mjs" "$dist" "$version" "$validator"

# Both checks fail where they must, on faults planted in copies: a notice
# taken out of the ZIP, an input no rule knows, an SBOM component without a
# version, and a file of dist/ that the SBOM does not name.
must_fail() {  # must_fail WHAT EXPECTED COMMAND...: fails, saying EXPECTED
  local what=$1 expected=$2 out
  shift 2
  if out=$("$@" 2>&1); then fail "a check passed $what"; fi
  grep -qF -- "$expected" <<<"$out" || fail "a check failed $what without saying \"$expected\": $out"
}
planted=$scratch/planted
mkdir -p "$planted/notices" "$planted/dist"
cp "$scratch/$zip_top"/notices/* "$planted/notices/"
rm "$planted/notices/mingw-w64.txt"
must_fail "with no mingw-w64 notice in the ZIP" "mingw-w64 runtime" \
  node "$here/check-notices.mjs" ZIP "$builds/dist-windows/smfexpand.map" "$planted/notices"
{ cat "$builds/dist-windows/smfexpand.map"; echo "LOAD /opt/else/lib/crtx.o"; } >"$planted/unknown.map"
must_fail "on an unknown input" "/opt/else/lib/crtx.o" \
  node "$here/check-notices.mjs" ZIP "$planted/unknown.map" "$scratch/$zip_top/notices"
sbom=smfexpand-$version.cdx.json
cp -l "$dist"/* "$planted/dist/"
rm "$planted/dist/$sbom"
node -e 'const fs = require("fs"); const [from, to] = process.argv.slice(1);
  const bom = JSON.parse(fs.readFileSync(from, "utf8"));
  delete bom.components[0].components.at(-1).version;
  fs.writeFileSync(to, JSON.stringify(bom));' "$dist/$sbom" "$planted/dist/$sbom"
must_fail "on a component without a version" "has no version" \
  node "$here/check-sbom.mjs" "$planted/dist" "$version" "$validator"
cp "$dist/$sbom" "$planted/dist/$sbom"
echo extra >"$planted/dist/smfexpand-$version-extra.txt"
must_fail "on a file the SBOM does not name" "names no smfexpand-$version-extra.txt" \
  node "$here/check-sbom.mjs" "$planted/dist" "$version" "$validator"
echo "the checks of notices and of the SBOM fail on the faults planted"

((${#unmet[@]} == 0)) || fail "the notices of what is linked: ${unmet[*]} (above)"
