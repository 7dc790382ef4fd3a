#!/usr/bin/env bash
# Writes dist/ for the version in project(): the static Linux programs for
# x86-64, arm64 and 32-bit ARM (ARMv6 and later) as tarballs, the Debian
# packages for amd64, arm64 and armhf, the RPM, the Windows ZIP, the web
# page, the source tarball, and SHA256SUMS over them; lints every package and runs every program on the
# example, under its emulator where it needs one. Each file of dist/ gets
# a FILE.sha256 beside it.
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

# Sets chain to the configure arguments for the toolchain file NAME (none
# for "", the native build).
toolchain_for() {
  chain=()
  [ -z "$1" ] || chain=(--toolchain "$root/cmake/$1.cmake")
}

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

# The static programs, one tarball each: any Linux of the architecture.
# 32-bit ARM is built for ARMv6 (armel), so that the Pi 1 and Zero run it
# too, and checked on an emulated ARM1176.
declare -A static_toolchain=([x86_64]="" [aarch64]=linux-arm64 [armv6]=linux-armel)
declare -A static_emulator=([x86_64]="" [aarch64]=qemu-aarch64 [armv6]="qemu-arm -cpu arm1176")
for arch in x86_64 aarch64 armv6; do
  toolchain_for "${static_toolchain[$arch]}"
  read -r -a run <<<"${static_emulator[$arch]}"

  say "$arch: static program"
  configure_and_build "static-$arch" "${chain[@]}" -DSMFEXPAND_STATIC=ON
  stage=$work/stage-$arch
  top=smfexpand-$version-$arch-linux
  cmake --install "$work/static-$arch" --prefix "$stage/usr" --strip >/dev/null
  mkdir -p "$work/tar-$arch/$top/examples"
  cp "$stage/usr/bin/smfexpand" "$stage/usr/share/man/man1/smfexpand.1.gz" \
    "$work/static-$arch/archive/README.md" LICENSE CHANGELOG.md "$work/tar-$arch/$top/"
  cp examples/README.md examples/scale.mid examples/scale-expanded.mid \
    "$work/tar-$arch/$top/examples/"
  normalise "$work/tar-$arch/$top"
  (cd "$work/tar-$arch" && tar_gz "$dist/$top.tar.gz" "$top")
  file "$work/tar-$arch/$top/smfexpand"
  if readelf -d "$work/tar-$arch/$top/smfexpand" | grep -q NEEDED; then
    echo "$arch: the static program needs shared libraries" >&2
    exit 1
  fi
  check_example "${run[@]}" "$work/tar-$arch/$top/smfexpand"
done

# The Debian packages, for Debian's own architectures (armhf is ARMv7).
declare -A deb_toolchain=([amd64]="" [arm64]=linux-arm64 [armhf]=linux-armhf)
declare -A deb_emulator=([amd64]="" [arm64]=qemu-aarch64 [armhf]=qemu-arm)
declare -A deb_sysroot=([amd64]="" [arm64]=/usr/aarch64-linux-gnu [armhf]=/usr/arm-linux-gnueabihf)
for arch in amd64 arm64 armhf; do
  toolchain_for "${deb_toolchain[$arch]}"
  run=()
  [ -z "${deb_emulator[$arch]}" ] || run=("${deb_emulator[$arch]}" -L "${deb_sysroot[$arch]}")

  say "$arch: Debian package"
  configure_and_build "deb-$arch" "${chain[@]}"
  (cd "$work/deb-$arch" && cpack -G DEB >/dev/null)
  deb=smfexpand_${version}_$arch.deb
  cp "$work/deb-$arch/$deb" "$dist/"
  dpkg-deb -I "$dist/$deb" | grep -E 'Architecture|Depends'
  dpkg-deb -x "$dist/$deb" "$work/unpacked-$arch"
  check_example "${run[@]}" "$work/unpacked-$arch/usr/bin/smfexpand"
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
(cd "$work/deb-amd64" && cpack -G RPM -B "$rpm_dir" >/dev/null)
rpm_file=smfexpand-$version-1.x86_64.rpm
cp "$rpm_dir/$rpm_file" "$dist/"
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

# One list of all, and beside each file its own (FILE.sha256), which any
# sha256sum checks, BusyBox's too.
(
  cd "$dist"
  files=(*)
  sha256sum -- "${files[@]}" >SHA256SUMS
  for f in "${files[@]}"; do
    sha256sum -- "$f" >"$f.sha256"
    sha256sum -c --quiet "$f.sha256"
  done
)
say "dist/"
cat "$dist/SHA256SUMS"
