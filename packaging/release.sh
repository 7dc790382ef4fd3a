#!/usr/bin/env bash
# Writes dist/ for the version in project(): the static Linux programs for
# x86-64, arm64 and 32-bit ARM (ARMv6 and later) as tarballs, the Debian
# packages for amd64, arm64 and armhf, the RPM, the Windows ZIP, the web
# page, the npm package (smfexpand-VERSION.tgz), the source tarball, the
# SBOM naming every file and what is linked into each, the public key
# where there is a signing key (smfexpand.pub), and SHA256SUMS over them, signed with that key (SHA256SUMS.minisig);
# lints every package and runs every packaged program on the example. Each
# file of dist/ but SHA256SUMS and its signature gets a FILE.sha256 beside
# it.
#
# Each build is a dist-* preset of CMakePresets.json, in build/dist/PRESET:
# CMake knows the compilers, and the emulator (qemu-user, Wine) through
# which the preset's one test, runs_the_example, runs the packaged program.
#
# Reproducible: every time stamp is the commit's (SOURCE_DATE_EPOCH), build
# paths stay out of the programs, archives have sorted names and fixed
# owners and modes, so two runs from two clones give the same bytes.
#
# Needs what the presets need (g++ and the cross compilers, musl-dev for
# amd64, arm64 and armel, mingw-w64, emscripten, Node.js, qemu-user,
# wine64) and dpkg-dev, lintian, rpm, rpmlint, and minisign to sign: it
# checks for its tools first, and names what is missing (the musl
# toolchain files name a missing musl-dev).
#
# Settings, from the environment:
#   SMFEXPAND_HOMEPAGE, SMFEXPAND_CONTACT  the project's home page and the
#       address for reports, passed on to every build (cmake/settings.cmake);
#       placeholders where unset
#   SMFEXPAND_MINISIGN_KEY=FILE  sign SHA256SUMS (SHA256SUMS.minisig), and
#       publish the public key, smfexpand.pub (packaging/sign-sums.sh);
#       SMFEXPAND_MINISIGN_PUB=FILE gives that key, which a key with a
#       password needs. Without a key the release is not signed, and says so.
#   SMFEXPAND_PUBLISH=1  a release meant for publishing: refused at once
#       while the home or the contact is a placeholder, or there is no key.
set -euo pipefail
. "$(dirname "$0")/need.sh"
need cmake git gzip tar unzip file readelf:binutils sha256sum:coreutils \
  dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian rpm rpmbuild:rpm rpmlint \
  groff:groff-base g++ aarch64-linux-gnu-g++:g++-aarch64-linux-gnu \
  arm-linux-gnueabi-g++:g++-arm-linux-gnueabi \
  arm-linux-gnueabihf-g++:g++-arm-linux-gnueabihf \
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64 emcc:emscripten \
  node:nodejs npm qemu-aarch64:qemu-user qemu-arm:qemu-user perl python3
cd "$(dirname "$0")/.."
root=$PWD

# The settings, checked before anything is built or removed.
settings=()
for name in SMFEXPAND_HOMEPAGE SMFEXPAND_CONTACT; do
  if [ -n "${!name+set}" ]; then
    settings+=("-D$name=${!name}")
  fi
done
case ${SMFEXPAND_PUBLISH:-} in
  "" | 0) publish=0 ;;
  1) publish=1 ;;
  *) echo "release.sh: SMFEXPAND_PUBLISH is 1 (a release for publishing) or unset, not $SMFEXPAND_PUBLISH" >&2
    exit 1 ;;
esac
cmake "${settings[@]}" -DSMFEXPAND_PUBLISH=$publish -P cmake/settings.cmake
if ((publish)) && [ -z "${SMFEXPAND_MINISIGN_KEY:-}" ]; then
  echo "release.sh: SMFEXPAND_MINISIGN_KEY is not set: a release for publishing is signed" >&2
  exit 1
fi
packaging/sign-sums.sh check
if ((publish)); then
  echo "a release for publishing: home $SMFEXPAND_HOMEPAGE, contact $SMFEXPAND_CONTACT"
fi

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
unset LANG LANGUAGE
umask 022
jobs=$(nproc)
dist=$root/dist
work=$root/build/dist
rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"
# Each file of dist/ that holds a program, and its link map (or trace), for
# the SBOM: "FILE<TAB>LINK" lines.
links=$work/links.txt
: >"$links"

say() { printf '\n-- %s\n' "$*"; }

# Configures and builds the preset, its log in build/dist/PRESET.log.
build() {
  cmake --preset "$1" "${settings[@]}" >"$work/$1.log"
  cmake --build --preset "$1" -j "$jobs" >>"$work/$1.log"
}

# The preset's test of the example, run on PROGRAM (what a package holds).
check_example() {
  if ! SMFEXPAND_PROGRAM=$2 ctest --preset "$1" -R '^runs_the_example$' \
    --output-on-failure >>"$work/$1.log" 2>&1; then
    tail -n 20 "$work/$1.log"
    exit 1
  fi
  echo "runs the example: $2"
}

# Sets the archive's files to the commit's time and plain modes.
normalise() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -exec chmod 0644 {} +
  find "$1" -name smfexpand -type f -exec chmod 0755 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

tar_gz() {  # tar_gz OUT DIR (DIR relative to the current folder)
  tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$2" | gzip -n9 >"$1"
}

# The static programs, one tarball each: any Linux of the architecture,
# linked with musl (MIT), not glibc. 32-bit ARM is built for ARMv6 (armel),
# so that the Pi 1 and Zero run it too, and checked on an emulated ARM1176.
for arch in x86_64 aarch64 armv6; do
  preset=dist-static-$arch
  say "$arch: static program"
  build "$preset"
  version=$(cat "$work/$preset/version.txt")
  stage=$work/stage-$arch
  top=smfexpand-$version-$arch-linux
  cmake --install "$work/$preset" --prefix "$stage/usr" --strip >/dev/null
  mkdir -p "$work/tar-$arch/$top/examples"
  cp "$stage/usr/bin/smfexpand" "$stage/usr/share/man/man1/smfexpand.1.gz" \
    "$work/$preset/archive/README.md" LICENSE CHANGELOG.md "$work/tar-$arch/$top/"
  cp examples/README.md examples/scale.mid examples/scale-expanded.mid \
    "$work/tar-$arch/$top/examples/"
  # The notices of what the link took in (notices/components.json).
  mkdir -p "$work/tar-$arch/$top/notices"
  for notice in $(node packaging/linked-notices.mjs "$work/$preset/smfexpand.map"); do
    cp "notices/$notice" "$work/tar-$arch/$top/notices/"
  done
  printf '%s\t%s\n' "$top.tar.gz" "$work/$preset/smfexpand.map" >>"$links"
  normalise "$work/tar-$arch/$top"
  (cd "$work/tar-$arch" && tar_gz "$dist/$top.tar.gz" "$top")
  file "$work/tar-$arch/$top/smfexpand"
  if readelf -d "$work/tar-$arch/$top/smfexpand" | grep -q NEEDED; then
    echo "$arch: the static program needs shared libraries" >&2
    exit 1
  fi
  check_example "$preset" "$work/tar-$arch/$top/smfexpand"
done

# The Debian packages, for Debian's own architectures. armhf holds the
# static ARMv6 program (dist-deb-armhf is dist-static-armv6 packaged):
# Raspberry Pi OS 32-bit calls the Pi 1 and Zero armhf too, and Debian's
# armhf libraries are ARMv7 code. Its example runs on an emulated ARM1176.
for arch in amd64 arm64 armhf; do
  preset=dist-deb-$arch
  say "$arch: Debian package"
  build "$preset"
  (cd "$work/$preset" && cpack -G DEB >/dev/null)
  deb=smfexpand_${version}_$arch.deb
  cp "$work/$preset/$deb" "$dist/"
  printf '%s\t%s\n' "$deb" "$work/$preset/smfexpand.map" >>"$links"
  dpkg-deb -I "$dist/$deb" | grep -E 'Architecture|Depends'
  dpkg-deb -x "$dist/$deb" "$work/unpacked-$arch"
  check_example "$preset" "$work/unpacked-$arch/usr/bin/smfexpand"
done

say "RPM (x86_64)"
# rpmbuild takes no path with white space in it: where the build tree's
# has some, the RPM is made in a folder of its own elsewhere.
rpm_dir=$work/rpm
if [[ $rpm_dir =~ [[:space:]] ]]; then
  rpm_dir=$(mktemp -d "${TMPDIR:-/tmp}/smfexpand-rpm.XXXXXX")
  [[ ! $rpm_dir =~ [[:space:]] ]]
  trap 'rm -rf "$rpm_dir"' EXIT
fi
(cd "$work/dist-deb-amd64" && cpack -G RPM -B "$rpm_dir" >/dev/null)
rpm_file=smfexpand-$version-1.x86_64.rpm
cp "$rpm_dir/$rpm_file" "$dist/"
printf '%s\t%s\n' "$rpm_file" "$work/dist-deb-amd64/smfexpand.map" >>"$links"
rpm -qlp "$dist/$rpm_file"

say "Windows ZIP"
build dist-windows
(cd "$work/dist-windows" && cpack -G ZIP >/dev/null)
zip=smfexpand-$version-win64.zip
cp "$work/dist-windows/$zip" "$dist/"
printf '%s\t%s\n' "$zip" "$work/dist-windows/smfexpand.map" >>"$links"
unzip -Z1 "$dist/$zip"
unzip -q "$dist/$zip" -d "$work/unzipped"
check_example dist-windows "$work/unzipped/smfexpand-$version-win64/smfexpand.exe"

say "Python wheels"
# One wheel per platform, holding the program of its tarball or ZIP as the
# script pip puts on PATH (packaging/wheel.py). The static programs need no
# libc: x86-64 takes the lowest manylinux tag, aarch64 the lowest its glibc
# has (2.17), both musllinux_1_1; 32-bit ARM the tags of Raspberry Pi OS's
# pip, on ARMv6 (Pi 1, Zero) and on ARMv7 or a 64-bit kernel (armv7l).
cache=$work/dist-deb-amd64/CMakeCache.txt
for pair in \
  x86_64:manylinux_2_5_x86_64.manylinux1_x86_64.musllinux_1_1_x86_64 \
  aarch64:manylinux_2_17_aarch64.manylinux2014_aarch64.musllinux_1_1_aarch64 \
  armv6:linux_armv6l.linux_armv7l win64:win_amd64; do
  arch=${pair%%:*}
  if [ "$arch" = win64 ]; then
    program=$work/unzipped/smfexpand-$version-win64/smfexpand.exe
    map=$work/dist-windows/smfexpand.map
  else
    program=$work/tar-$arch/smfexpand-$version-$arch-linux/smfexpand
    map=$work/dist-static-$arch/smfexpand.map
  fi
  notices=()
  for notice in $(node packaging/linked-notices.mjs "$map"); do
    notices+=(--notice "notices/$notice")
  done
  wheel=$(python3 packaging/wheel.py --version "$version" --platform "${pair#*:}" \
    --program "$program" --out "$dist" "${notices[@]}" \
    --homepage "$(sed -n 's/^SMFEXPAND_HOMEPAGE:STRING=//p' "$cache")" \
    --contact "$(sed -n 's/^SMFEXPAND_CONTACT:STRING=//p' "$cache")")
  printf '%s\t%s\n' "$wheel" "$map" >>"$links"
  unzip -Z1 "$dist/$wheel" | sed "s|^|$wheel: |"
done

say "web page"
build dist-web
cp "$work/dist-web/index.html" "$dist/smfexpand-$version-web.html"
printf '%s\t%s\n' "smfexpand-$version-web.html" "$work/dist-web/smfexpand_web.trace" >>"$links"

say "npm package"
# The web build's npm-package/ folder, packed by npm (which gives every
# entry a fixed time and owner); its modes set here, as the build's umask
# left them.
package=$work/dist-web/npm-package
normalise "$package"
chmod 0755 "$package/bin/smfexpand.js"
(cd "$package" && npm pack --loglevel=warn --pack-destination "$dist" >/dev/null)
printf '%s\t%s\n' "smfexpand-$version.tgz" "$work/dist-web/npm-package.trace" >>"$links"
tar -tzf "$dist/smfexpand-$version.tgz"

say "source"
git archive --format=tar --prefix="smfexpand-$version/" HEAD |
  gzip -n9 >"$dist/smfexpand-$version.tar.gz"

say "checks"
"$root/packaging/lint-debian.sh" "$dist"/*.deb
rpmlint -c "$root/packaging/rpmlint.toml" "$dist/$rpm_file" |
  tee "$work/rpmlint.log"
grep -q ' 0 errors, 0 warnings' "$work/rpmlint.log"

say "SBOM"
# Every file of dist/ and what is inside each, as CycloneDX.
node packaging/sbom.mjs "$dist" "$links" "$version"

# One list of all, and beside each file its own (FILE.sha256), which any
# sha256sum checks, BusyBox's too; the list signed, where there is a key.
packaging/sign-sums.sh public-key "$dist"
(
  cd "$dist"
  files=(*)
  sha256sum -- "${files[@]}" >SHA256SUMS
  for f in "${files[@]}"; do
    sha256sum -- "$f" >"$f.sha256"
    sha256sum -c --quiet "$f.sha256"
  done
)
signed=$(packaging/sign-sums.sh sign "$dist" "$version")
say "dist/"
cat "$dist/SHA256SUMS"
echo "$signed"
