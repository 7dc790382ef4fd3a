#!/usr/bin/env bash
# Writes dist/ for the version in project(): the static Linux programs for
# x86-64, arm64 and armhf as tarballs, the Debian packages for amd64, arm64
# and armhf, the RPM, the Windows ZIP, the web page, the source tarball, and
# SHA256SUMS over them; lints every package and runs every program on the
# example, under its emulator where it needs one.
#
# Reproducible: every time stamp is the commit's (SOURCE_DATE_EPOCH), build
# paths stay out of the programs, archives have sorted names and fixed
# owners and modes, so two runs from two clones give the same bytes.
#
# Needs what the presets need (g++ and the cross compilers, mingw-w64,
# emscripten, Node.js) and dpkg-dev, lintian, rpm, rpmlint, qemu-user,
# wine64. Build trees go to build/dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

version=$(sed -n 's/^project(smfexpand VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ]
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
unset LANG LANGUAGE
umask 022
jobs=$(nproc)
dist=$root/dist
work=$root/build/dist
rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"

say() { printf '\n-- %s\n' "$*"; }

# configure_and_build NAME [CMAKE ARGUMENTS...]
configure_and_build() {
  local name=$1
  shift
  cmake -S "$root" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF "$@" >"$work/$name.log"
  cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log"
}

# The example, expanded by a program (with its emulator's words before it).
check_example() {
  local out
  out=$(mktemp "$work/example.XXXXXX")
  "$@" "$root/examples/scale.mid" "$out"
  cmp "$out" "$root/examples/scale-expanded.mid"
  rm -f "$out"
  echo "runs the example: $*"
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

declare -A toolchain=([x86_64]="" [aarch64]=linux-arm64 [armhf]=linux-armhf)
declare -A deb_arch=([x86_64]=amd64 [aarch64]=arm64 [armhf]=armhf)
declare -A emulator=([x86_64]="" [aarch64]=qemu-aarch64 [armhf]=qemu-arm)
declare -A sysroot=([x86_64]="" [aarch64]=/usr/aarch64-linux-gnu [armhf]=/usr/arm-linux-gnueabihf)

for arch in x86_64 aarch64 armhf; do
  chain=()
  [ -z "${toolchain[$arch]}" ] || chain=(--toolchain "$root/cmake/${toolchain[$arch]}.cmake")
  run=()
  [ -z "${emulator[$arch]}" ] || run=("${emulator[$arch]}")

  say "$arch: static program"
  configure_and_build "static-$arch" "${chain[@]}" -DSMFEXPAND_STATIC=ON
  stage=$work/stage-$arch
  top=smfexpand-$version-$arch-linux
  cmake --install "$work/static-$arch" --prefix "$stage/usr" --strip >/dev/null
  mkdir -p "$work/tar-$arch/$top"
  cp "$stage/usr/bin/smfexpand" "$stage/usr/share/man/man1/smfexpand.1.gz" \
    README.md LICENSE CHANGELOG.md "$work/tar-$arch/$top/"
  normalise "$work/tar-$arch/$top"
  (cd "$work/tar-$arch" && tar_gz "$dist/$top.tar.gz" "$top")
  file "$work/tar-$arch/$top/smfexpand"
  if readelf -d "$work/tar-$arch/$top/smfexpand" | grep -q NEEDED; then
    echo "$arch: the static program needs shared libraries" >&2
    exit 1
  fi
  check_example "${run[@]}" "$work/tar-$arch/$top/smfexpand"

  say "$arch: Debian package"
  configure_and_build "deb-$arch" "${chain[@]}"
  (cd "$work/deb-$arch" && cpack -G DEB >/dev/null)
  deb=smfexpand_${version}_${deb_arch[$arch]}.deb
  cp "$work/deb-$arch/$deb" "$dist/"
  dpkg-deb -I "$dist/$deb" | grep -E 'Architecture|Depends'
  dpkg-deb -x "$dist/$deb" "$work/unpacked-$arch"
  if [ -n "${sysroot[$arch]}" ]; then
    check_example "${run[@]}" -L "${sysroot[$arch]}" "$work/unpacked-$arch/usr/bin/smfexpand"
  else
    check_example "$work/unpacked-$arch/usr/bin/smfexpand"
  fi
done

say "RPM (x86_64)"
(cd "$work/deb-x86_64" && cpack -G RPM >/dev/null)
rpm_file=smfexpand-$version-1.x86_64.rpm
cp "$work/deb-x86_64/$rpm_file" "$dist/"
rpm -qlp "$dist/$rpm_file"

say "Windows ZIP"
configure_and_build windows --toolchain "$root/cmake/mingw-w64-x86_64.cmake"
(cd "$work/windows" && cpack -G ZIP >/dev/null)
cp "$work/windows/smfexpand-$version-win64.zip" "$dist/"
unzip -Z1 "$dist/smfexpand-$version-win64.zip"
WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
  check_example "$(command -v wine64 || echo /usr/lib/wine/wine64)" "$work/windows/smfexpand.exe"

say "web page"
cmake -S "$root" -B "$work/web" --toolchain "$root/cmake/emscripten.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$work/web.log"
cmake --build "$work/web" >>"$work/web.log"
cp "$work/web/index.html" "$dist/smfexpand-$version-web.html"

say "source"
git archive --format=tar --prefix="smfexpand-$version/" HEAD |
  gzip -n9 >"$dist/smfexpand-$version.tar.gz"

say "checks"
"$root/packaging/lint-debian.sh" "$dist"/*.deb
rpmlint -c "$root/packaging/rpmlint.toml" "$dist/$rpm_file" |
  tee "$work/rpmlint.log"
grep -q ' 0 errors, 0 warnings' "$work/rpmlint.log"

(cd "$dist" && sha256sum -- * >SHA256SUMS && sha256sum -c --quiet SHA256SUMS)
say "dist/"
cat "$dist/SHA256SUMS"
