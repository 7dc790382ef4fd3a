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
# The builds that make packages, their architectures and their wheels'
# platform tags are the table packaging/dists.tsv; cpack makes each one's
# packages by its preset's generators (CPACK_GENERATOR) and the install
# rules' layout (cmake/package.cmake), and release.sh takes the files cpack
# says it made, recording them in build/dist/packages.tsv for the checks.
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
#   SMFEXPAND_DOWNLOAD_URL  the folder where the release's files will be,
#       which the package managers' manifests (dist/manifests/) name; a
#       placeholder where unset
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
for name in SMFEXPAND_HOMEPAGE SMFEXPAND_CONTACT SMFEXPAND_DOWNLOAD_URL; do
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
  echo "a release for publishing: home $SMFEXPAND_HOMEPAGE, contact $SMFEXPAND_CONTACT, downloads $SMFEXPAND_DOWNLOAD_URL"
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
# The public key first, as the archives' READMEs name it (none: unsigned).
packaging/sign-sums.sh public-key "$dist"
key_id= key_line=
if [ -f "$dist/smfexpand.pub" ]; then
  key_id=$(sed -n '1s/^untrusted comment: minisign public key \([0-9A-F]*\)$/\1/p' "$dist/smfexpand.pub")
  key_line=$(sed -n 2p "$dist/smfexpand.pub")
fi
settings+=("-DSMFEXPAND_SIGNING_KEY_ID=$key_id" "-DSMFEXPAND_SIGNING_KEY=$key_line")
# Each file of dist/ that holds programs, each program and its link map (or
# trace), for the SBOM and the checks: "FILE<TAB>PROGRAM<TAB>LINK" lines.
links=$work/links.txt
: >"$links"

say() { printf '\n-- %s\n' "$*"; }

# Configures and builds the preset, its log in build/dist/PRESET.log.
build() {
  cmake --preset "$1" "${settings[@]}" >"$work/$1.log"
  cmake --build --preset "$1" -j "$jobs" >>"$work/$1.log"
}

# The preset's test of the example, run on PROGRAM (what a package holds);
# with BATCH, smfexpand-batch's too, on BATCH.
check_example() {
  if ! SMFEXPAND_PROGRAM=$2 ctest --preset "$1" -R '^runs_the_example$' \
    --output-on-failure --no-tests=error >>"$work/$1.log" 2>&1; then
    tail -n 20 "$work/$1.log"
    exit 1
  fi
  echo "runs the example: $2"
  [ -n "${3:-}" ] || return 0
  if ! SMFEXPAND_BATCH_PROGRAM=$3 ctest --preset "$1" -R '^batch_runs_the_example$' \
    --output-on-failure --no-tests=error >>"$work/$1.log" 2>&1; then
    tail -n 20 "$work/$1.log"
    exit 1
  fi
  echo "batch runs the example: $3"
}

# Sets the folder's files to the commit's time and plain modes.
normalise() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -exec chmod 0644 {} +
  find "$1" \( -name smfexpand -o -name smfexpand-batch \) -type f -exec chmod 0755 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# The release's builds and what each makes: packaging/dists.tsv, read on
# its own descriptor (3), as the builds may read their standard input.
builds() { grep -v '^#' "$root/packaging/dists.tsv"; }
# What cpack made, by preset: "PRESET<TAB>ARCH<TAB>FILE" lines, for
# check-dist.sh and check-wheels.sh.
record=$work/packages.tsv
: >"$record"
# programs_of PRESET: the programs its build makes and packages, a line
# each (smfexpand, and smfexpand-batch where the build makes it).
programs_of() { cat "$work/$1/programs.txt"; }
# made PRESET ARCH FILE: FILE of dist/ came of PRESET's build; its
# programs' link maps are the build's, for the SBOM.
made() {
  local p
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$record"
  for p in $(programs_of "$1"); do
    printf '%s\t%s\t%s\n' "$3" "$p" "$work/$1/$p.map" >>"$links"
  done
}

# cpack makes each build's packages, by the generators of its preset
# (CPACK_GENERATOR) and the layout of its install rules (cmake/package.cmake),
# in build/dist/packages/PRESET; release.sh takes the files cpack says it
# made, by their names. rpmbuild takes no path with white space in it:
# where the build tree's has some, the packages are made in a folder of
# their own elsewhere.
packages=$work/packages
if [[ $packages =~ [[:space:]] ]]; then
  packages=$(mktemp -d "${TMPDIR:-/tmp}/smfexpand-packages.XXXXXX")
  [[ ! $packages =~ [[:space:]] ]]
  trap 'rm -rf "$packages"' EXIT
fi
cpack_preset() {  # cpack_preset PRESET: the packages' paths, a line each
  if ! cpack --config "$work/$1/CPackConfig.cmake" -B "$packages/$1" \
    >"$work/$1.cpack.log" 2>&1; then
    tail -n 20 "$work/$1.cpack.log" >&2
    exit 1
  fi
  sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$work/$1.cpack.log"
}

# Each build, then its packages, each unpacked as a user would, and the
# example run on the program unpacked:
# - the static programs (dist-static-*), a tarball each: any Linux of the
#   architecture, linked with musl (MIT), not glibc. 32-bit ARM is built
#   for ARMv6 (armel), so that the Pi 1 and Zero run it too, and checked
#   on an emulated ARM1176;
# - the Debian packages (dist-deb-*), for Debian's own architectures, and
#   the RPM beside amd64's. armhf holds the static ARMv6 program
#   (dist-deb-armhf is dist-static-armv6 packaged): Raspberry Pi OS 32-bit
#   calls the Pi 1 and Zero armhf too, and Debian's armhf libraries are
#   ARMv7 code. Its example runs on an emulated ARM1176;
# - the Windows ZIP (dist-windows), its example under Wine.
declare -A program batch
debs=() rpms=()
while IFS=$'\t' read -r -u 3 preset arch wheel; do
  say "$preset ($arch)"
  build "$preset"
  version=$(cat "$work/$preset/version.txt")
  files=$(cpack_preset "$preset")
  [ -n "$files" ] || { echo "release.sh: cpack made no package of $preset" >&2; exit 1; }
  while read -r -u 4 path; do
    file=${path##*/}
    cp "$path" "$dist/"
    made "$preset" "$arch" "$file"
    unpacked=$work/unpacked/$file
    mkdir -p "$unpacked"
    case $file in
      *.tar.gz)
        tar -xzf "$dist/$file" -C "$unpacked"
        program[$preset]=$unpacked/${file%.tar.gz}/smfexpand
        batch[$preset]=$unpacked/${file%.tar.gz}/smfexpand-batch
        for p in "${program[$preset]}" "${batch[$preset]}"; do
          [ -e "$p" ] || continue
          file "$p"
          # (Read whole first: piped, readelf could end on SIGPIPE.)
          if grep -q NEEDED <<<"$(readelf -d "$p")"; then
            echo "$arch: the static program ${p##*/} needs shared libraries" >&2
            exit 1
          fi
        done ;;
      *.deb)
        debs+=("$dist/$file")
        dpkg-deb -I "$dist/$file" | grep -E 'Architecture|Depends'
        dpkg-deb -x "$dist/$file" "$unpacked"
        program[$preset]=$unpacked/usr/bin/smfexpand
        batch[$preset]=$unpacked/usr/bin/smfexpand-batch ;;
      *.rpm)
        rpms+=("$dist/$file")
        rpm -qlp "$dist/$file" ;;
      *.zip)
        unzip -Z1 "$dist/$file"
        unzip -q "$dist/$file" -d "$unpacked"
        program[$preset]=$unpacked/${file%.zip}/smfexpand.exe
        batch[$preset]=$unpacked/${file%.zip}/smfexpand-batch.exe ;;
      *) echo "release.sh: cpack made $file of $preset, which release.sh does not know" >&2
        exit 1 ;;
    esac
  done 4<<<"$files"
  [ -n "${program[$preset]:-}" ] || { echo "release.sh: $preset packaged no program" >&2; exit 1; }
  # smfexpand-batch, where the build makes it, is in its package too.
  if grep -qx smfexpand-batch <(programs_of "$preset"); then
    [ -f "${batch[$preset]:-}" ] ||
      { echo "release.sh: $preset makes smfexpand-batch, but its package lacks it" >&2; exit 1; }
  else
    batch[$preset]=
  fi
  check_example "$preset" "${program[$preset]}" "${batch[$preset]}"
done 3< <(builds)

say "Python wheels"
# One wheel per platform, holding the program of its tarball or ZIP as the
# script pip puts on PATH (packaging/wheel.py), with the platform tags of
# packaging/dists.tsv. The static programs need no libc: x86-64 takes the
# lowest manylinux tag, aarch64 the lowest its glibc has (2.17), both
# musllinux_1_1; 32-bit ARM the tags of Raspberry Pi OS's pip, on ARMv6
# (Pi 1, Zero) and on ARMv7 or a 64-bit kernel (armv7l).
cache=$work/dist-deb-amd64/CMakeCache.txt
while IFS=$'\t' read -r -u 3 preset arch tags; do
  [ "$tags" != - ] || continue
  notices=() maps=()
  for p in $(programs_of "$preset"); do maps+=("$work/$preset/$p.map"); done
  for notice in $(node packaging/linked-notices.mjs "${maps[@]}"); do
    notices+=(--notice "notices/$notice")
  done
  with_batch=()
  [ -z "${batch[$preset]}" ] || with_batch=(--batch-program "${batch[$preset]}")
  wheel=$(python3 packaging/wheel.py --version "$version" --platform "$tags" \
    --program "${program[$preset]}" "${with_batch[@]}" --out "$dist" "${notices[@]}" \
    --homepage "$(sed -n 's/^SMFEXPAND_HOMEPAGE:STRING=//p' "$cache")" \
    --contact "$(sed -n 's/^SMFEXPAND_CONTACT:STRING=//p' "$cache")")
  made "$preset" "$arch" "$wheel"
  unzip -Z1 "$dist/$wheel" | sed "s|^|$wheel: |"
done 3< <(builds)

say "web page"
build dist-web
cp "$work/dist-web/index.html" "$dist/smfexpand-$version-web.html"
printf '%s\t%s\t%s\n' "smfexpand-$version-web.html" smfexpand "$work/dist-web/smfexpand_web.trace" >>"$links"

say "npm package"
# The web build's npm-package/ folder, packed by npm (which gives every
# entry a fixed time and owner); its modes set here, as the build's umask
# left them.
package=$work/dist-web/npm-package
normalise "$package"
chmod 0755 "$package/bin/smfexpand.js"
(cd "$package" && npm pack --loglevel=warn --pack-destination "$dist" >/dev/null)
printf '%s\t%s\t%s\n' "smfexpand-$version.tgz" smfexpand "$work/dist-web/npm-package.trace" >>"$links"
tar -tzf "$dist/smfexpand-$version.tgz"

say "source"
# Plain modes, 0644 and 0755, as every other archive has (git's own
# tar.umask, 002, leaves entries writable by the group).
git -c tar.umask=022 archive --format=tar --prefix="smfexpand-$version/" HEAD |
  gzip -n9 >"$dist/smfexpand-$version.tar.gz"

say "manifests"
# winget's and Scoop's, of the ZIP, in dist/manifests/ (packaging/manifests.mjs).
setting() { sed -n "s/^$1:STRING=//p" "$work/dist-windows/CMakeCache.txt"; }
node packaging/manifests.mjs "$dist" "$version" "$(setting SMFEXPAND_HOMEPAGE)" \
  "$(setting SMFEXPAND_DOWNLOAD_URL)" "$work/dist-windows/programs.txt"
find "$dist/manifests" -type f | LC_ALL=C sort | sed "s|^$dist/||"

say "checks"
"$root/packaging/lint-debian.sh" "${debs[@]}"
rpmlint -c "$root/packaging/rpmlint.toml" "${rpms[@]}" |
  tee "$work/rpmlint.log"
grep -q ' 0 errors, 0 warnings' "$work/rpmlint.log"

say "SBOM"
# Every file of dist/ and what is inside each, as CycloneDX.
node packaging/sbom.mjs "$dist" "$links" "$version"

# One list of all, and beside each file its own (FILE.sha256), which any
# sha256sum checks, BusyBox's too; the list signed, where there is a key.
# The manifests (a folder) are left out: they describe the files, as the
# list does, each naming the hash of the file it installs.
packaging/sign-sums.sh public-key "$dist"
(
  cd "$dist"
  files=()
  for f in *; do [ -f "$f" ] && files+=("$f"); done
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
