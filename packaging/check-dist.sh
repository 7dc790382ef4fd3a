#!/usr/bin/env bash
# Checks what a user meets in dist/ (written by release.sh), file by file:
#   packaging/check-dist.sh DIST
# The packages are found by what release.sh took from cpack
# (build/dist/packages.tsv), for the builds of packaging/dists.tsv.
# - every FILE.sha256 checks with BusyBox's sha256sum, as on Alpine;
# - every build of packaging/dists.tsv made its files, and each tarball and
#   the ZIP hold what their build's install rules lay out, no more and no
#   less (check-archive-layout.sh);
# - every README inside a tarball or the ZIP links only to files it holds,
#   with link words that name them as held, names no release folder but
#   its own, and has no part on building from source or the developers'
#   files;
# - each tarball's README says the oldest Linux its program's ELF note
#   names, and the install, try and removal commands of the one of this
#   machine's architecture work as written, in an empty home and a fresh
#   /usr/local;
# - the ZIP's text files end their lines with CR LF and are ASCII alone;
#   its README tries the example in cmd and in PowerShell, and no question
#   of it gives a POSIX shell's exit status (255) for Windows' code (-1);
# - the Windows program declares itself long-path aware, has the version
#   resource of project() (check-version-resource.sh), and its PE time
#   stamp is the release's time (SOURCE_DATE_EPOCH);
# - the ZIP's entries record no user or group id (extra fields 0x7875,
#   0x7855, 0x5855) and no time but the release's (0x5455);
# - the README's loop over a tree, in a POSIX shell, run as written with
#   this machine's tarball's program, expands a tree and ends with 0, and
#   ends with 1 at a file that fails, naming it;
# - the source's README names the version only once, and writes no file
#   under /tmp; its CHANGELOG tells of every kind of file in dist/; its
#   entries have plain modes (0644, 0755), writable by their owner alone;
# - the RPM carries the project's changelog and marks its LICENSE (under
#   /usr/share/licenses/, no Debian copyright or changelog.gz, no Group but
#   rpm's value for none), which an
#   install with --excludedocs keeps;
# - each Debian package depends on what its programs need;
# - every package of a build that makes smfexpand-batch holds it and its
#   manual page (the build's programs.txt), and the amd64 package's and
#   the RPM's, as installed, print their version and expand the amd64
#   package's examples into a scratch folder as examples/scale-expanded.mid;
# - every static program (the tarballs', and that of each Debian package
#   whose build is static, armhf's, which must be the program of the
#   tarball built with the same toolchain file, ARMv6's) holds no glibc,
#   needs no shared library or loader, and the 32-bit ARM one is code for
#   ARMv6 and earlier;
# - the npm package holds exactly its files, with package.json's name,
#   version, licence, command and engines, and the project's LICENSE; it
#   passes publint --strict and attw --pack with no problem (an ES module
#   alone, as its README says: attw's esm-only profile), both pinned in
#   packaging/npm-lint;
# - every archive carries the notices of what each of its programs links,
#   by the build's link maps (check-notices.mjs and notices/components.json),
#   and every archive with a notices folder (the tarballs, .debs, RPM, ZIP,
#   wheels and npm package) exactly the notice files that
#   linked-notices.mjs names for its programs' links, no more, no fewer;
# - the Python wheels, by check-wheels.sh: sound, each holding its
#   platform's program, taken by pip on that platform alone, and, installed,
#   giving the native program's results as a command and as an API;
# - the SBOM is valid CycloneDX and names every file, with each program in
#   it and what is linked into each, the DLLs Windows gives its programs,
#   and the SHA-256 of each program as its archive holds it, which a wrong
#   one planted fails (check-sbom.mjs, with the validator
#   pinned in packaging/sbom-validator);
# - the package managers' manifests (dist/manifests/, left out of
#   SHA256SUMS and the SBOM, which they stand beside): winget's three files
#   valid by winget's schemas of 1.12.0 and Scoop's by its schema.json
#   (packaging/schemas/, with the validator pinned in
#   packaging/manifest-validator), with the ZIP's hash and address, and
#   every program of the Windows build installed by each, where Scoop's
#   extract_dir and bin find it in the ZIP unpacked (check-manifests.mjs);
#   a wrong hash, a missing bin and a field the schema forbids, planted in
#   copies, are each caught; the Homebrew formula parses (ruby -c), names
#   the source tarball's address and SHA-256 (a wrong one planted is
#   caught), and its install and test blocks, run as written on the source
#   tarball (brew-formula-run.rb), install the programs and pass;
# - the project's home and contact, as told (SMFEXPAND_HOMEPAGE and
#   SMFEXPAND_CONTACT in the environment; else the release's build
#   settings), are what the .debs, the RPM, their copyright and changelog,
#   the page's footer and the npm package's package.json name;
# - a signed release's archives' READMEs name its key's ID and public key,
#   smfexpand.pub's (an unsigned one's name none);
# - SHA256SUMS.minisig, where there is one, verifies with smfexpand.pub as
#   the README says, and a changed SHA256SUMS does not; the README's
#   commands that check the signature and then the file downloaded against
#   the list pass as written, with BusyBox's sha256sum, in a folder that
#   holds the list, its signature, the key and this machine's tarball
#   alone, and fail there on a changed tarball; no minisign secret
#   key is in dist/ or in the source;
# - with SMFEXPAND_PUBLISH=1, as release.sh was run: the release is signed
#   and names no placeholder.
set -euo pipefail
. "$(dirname "$0")/need.sh"
need busybox rpm dpkg-deb:dpkg readelf:binutils unzip tar gzip perl \
  x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 \
  x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64 node:nodejs npm minisign ruby
dist=$(cd "$1" && pwd)
# The version, as CMake wrote it when release.sh configured its builds.
here=$(cd "$(dirname "$0")" && pwd)
builds=$here/../build/dist
version=$(cat "$builds/dist-static-x86_64/version.txt")
mkdir -p "$dist/../build"
scratch=$(mktemp -d "$dist/../build/check-dist.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-dist: $*" >&2; exit 1; }
# A command's output that grep -q looks in is read whole first (<<<): piped,
# the command could end on SIGPIPE once grep has its match, which pipefail
# takes for a failure.

# The release's packages, as release.sh took them from cpack
# (build/dist/packages.tsv: PRESET, ARCH, FILE), by architecture; every
# build of the table packaging/dists.tsv must have made its files.
declare -A tarball deb
rpm_name= zip_file=
while IFS=$'\t' read -r preset arch file; do
  case $file in
    *.tar.gz) tarball[$arch]=$file ;;
    *.deb) deb[$arch]=$file ;;
    *.rpm) rpm_name=$file ;;
    *.zip) zip_file=$file ;;
    *.whl) ;;
    *) fail "release.sh took $file from $preset, which this check does not know" ;;
  esac
done <"$builds/packages.tsv"
while IFS=$'\t' read -r preset arch _; do
  grep -q "^$preset"$'\t'"$arch"$'\t' "$builds/packages.tsv" ||
    fail "packaging/dists.tsv's $preset ($arch) made no file of the release"
done < <(grep -v '^#' "$here/dists.tsv")
((${#tarball[@]})) && ((${#deb[@]})) && [ -n "$rpm_name" ] && [ -n "$zip_file" ] ||
  fail "the release lacks a kind of package: tarballs ${!tarball[*]}, .debs ${!deb[*]}, RPM $rpm_name, ZIP $zip_file"
readonly tarball deb rpm_name zip_file
# arch_of FILE, preset_of FILE: the architecture and the preset of the
# build that made FILE; toolchain_of PRESET: its build's toolchain file.
arch_of() { awk -F'\t' -v f="$1" '$3 == f { print $2 }' "$builds/packages.tsv"; }
preset_of() { awk -F'\t' -v f="$1" '$3 == f { print $1 }' "$builds/packages.tsv"; }
toolchain_of() { sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$builds/$1/CMakeCache.txt"; }

(
  cd "$dist"
  for sum in *.sha256; do
    busybox sha256sum -c "$sum" >/dev/null || fail "$sum does not check with BusyBox"
  done
  echo "every FILE.sha256 checks with BusyBox ($(ls *.sha256 | wc -l) files)"
  # SHA256SUMS, which the signature covers, lists every file but the
  # checksums and the signature, and they check.
  listed=$(sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | LC_ALL=C sort)
  present=$(find . -maxdepth 1 -type f | sed 's|^\./||' | grep -vxE 'SHA256SUMS|SHA256SUMS\.minisig|.*\.sha256' | LC_ALL=C sort)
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

# readme_fits FOLDER README: README speaks of its own archive, FOLDER:
# the words of a link to a file (a name, not a phrase) are its name there,
# the one release folder it names is FOLDER, and it has no part on
# building from source nor mentions the files only the source holds.
readme_fits() {
  local text top label target
  text=$(tr -d '\r' <"$1/$2")
  top=$(basename "$1")
  grep -o '\[[^]]*\]([^)]*)' <<<"$text" | sed 's/^\[\(.*\)\](\(.*\))$/\1 \2/' |
    while read -r label target; do
      case $label in *[!A-Za-z0-9_./-]*) continue ;; esac
      [ "$label" = "$target" ] || fail "$top/$2: the link $label points at $target"
    done
  local folders
  folders=$(grep -oE 'smfexpand-[A-Za-z0-9._-]+-(linux|win64)' <<<"$text" | sort -u | tr '\n' ' ') || true
  [ "$folders" = "$top " ] || fail "$top/$2 names the folders $folders"
  if grep -qiE '^#+ *build' <<<"$text"; then
    fail "$top/$2 has a part on building from source"
  fi
  local mention
  mention=$(grep -oE 'HACKING|SECURITY\.md|docs/|CMakePresets|cmake --' <<<"$text" | head -n 1) || true
  [ -z "$mention" ] || fail "$top/$2 mentions $mention, which only the source holds"
}

# kernel_said FOLDER: the README says, for the folder's architecture, the
# oldest Linux that its program's ELF note names ("3.2 or later for x86_64
# and armv6"), and claims none where the program carries no note.
kernel_said() {
  local arch note claims claim said=
  arch=$(basename "$1" | sed 's/^smfexpand-[^-]*-//; s/-linux$//')
  note=$(readelf -n "$1/smfexpand" | sed -n 's/.*OS: Linux, ABI: \([0-9]*\.[0-9]*\).*/\1/p')
  claims=$(tr '\n' ' ' <"$1/README.md" |
    grep -oE '[0-9]+\.[0-9]+ or later for [a-z0-9_]+( and [a-z0-9_]+)*') || true
  while read -r claim; do
    [[ " $claim " == *" $arch "* ]] || continue
    [ -n "$note" ] || fail "$arch: the README says Linux ${claim%% *}, but the program has no ELF note"
    [ "${claim%% *}" = "$note" ] || fail "$arch: the README says Linux ${claim%% *}, the ELF note $note"
    said=$note
  done <<<"$claims"
  [ -z "$note" ] || [ -n "$said" ] || fail "$arch: the README does not say Linux $note, which the ELF note names"
  echo "$arch: needs Linux ${said:-(no ELF note)}, as its README says"
}

# readme_commands_work FOLDER: the shell commands of the README's Install
# part, run as written from the folder that holds the tarball, for a user
# with an empty home and, with /usr/local in that home, for all users: they
# try the example, install both programs and their manual pages, and
# remove them. A command that names any other absolute path is not run.
readme_commands_work() {
  local top run commands f
  top=$(basename "$1")
  run=$scratch/readme-run
  mkdir -p "$run/home"
  cp "$dist/$top.tar.gz" "$run/"
  commands=$(sed -n '/^## Install$/,/^## Usage$/p' "$1/README.md" |
    awk '/^```sh$/ { on = 1; next } /^```$/ { on = 0 } on' |
    sed 's|/usr/local/|~/all-users/usr/local/|g')
  if grep -E '(^|[[:space:]=])/' <<<"$commands"; then
    fail "$top/README.md's install commands name a path outside the home (above)"
    return 1
  fi
  local installed=("$run/home/.local/bin/smfexpand"
    "$run/home/.local/share/man/man1/smfexpand.1.gz"
    "$run/home/all-users/usr/local/bin/smfexpand"
    "$run/home/all-users/usr/local/share/man/man1/smfexpand.1.gz"
    "$run/home/.local/bin/smfexpand-batch"
    "$run/home/.local/share/man/man1/smfexpand-batch.1.gz"
    "$run/home/all-users/usr/local/bin/smfexpand-batch"
    "$run/home/all-users/usr/local/share/man/man1/smfexpand-batch.1.gz")
  # The commands up to the first removal, then the removal.
  (cd "$run" && HOME=$run/home sh -e -c "$(sed '/^rm /,$d' <<<"$commands")") >"$run/out" 2>&1 ||
    fail "$top/README.md's install commands fail: $(cat "$run/out")"
  grep -qx 'expanded as expected' "$run/out" || fail "$top/README.md's commands do not try the example"
  for f in "${installed[@]}"; do
    [ -f "$f" ] || fail "$top/README.md's commands do not install ${f#$run/}"
  done
  [ -x "${installed[0]}" ] && [ -x "${installed[2]}" ] ||
    fail "$top/README.md's commands install a program that cannot run"
  (cd "$run/$top" && HOME=$run/home sh -e -c "$(sed -n '/^rm /,$p' <<<"$commands")") >"$run/out" 2>&1 ||
    fail "$top/README.md's removal fails: $(cat "$run/out")"
  for f in "${installed[@]}"; do
    [ ! -e "$f" ] || fail "$top/README.md's removal leaves ${f#$run/}"
  done
  echo "$top/README.md: its commands try the example, install for one user and for all, and remove"
}

for arch in "${!tarball[@]}"; do
  top=${tarball[$arch]%.tar.gz}
  tar -xzf "$dist/$top.tar.gz" -C "$scratch"
  "$here/check-archive-layout.sh" "$dist/$top.tar.gz" "$builds/$(preset_of "$top.tar.gz")"
  links_resolve "$scratch/$top" README.md
  readme_fits "$scratch/$top" README.md
  kernel_said "$scratch/$top"
done
# The commands run from the tarball of this machine's architecture.
native=${tarball[$(uname -m)]:-}
[ -n "$native" ] || fail "no tarball for this machine's architecture, $(uname -m), whose README's commands to run"
readme_commands_work "$scratch/${native%.tar.gz}"
echo "the tarballs' READMEs speak of their own folder and link only to what they hold"

# static_musl NAME PROGRAM: PROGRAM is static and holds no glibc (whose
# messages name it), which is LGPL: the static programs are linked with
# musl. readelf -A: 32-bit ARM's code is for ARMv6 and earlier.
static_musl() {
  local headers glibc arch
  headers=$(readelf -h -l -d "$2") || fail "$1: readelf cannot read $2"
  if grep -qE 'INTERP|NEEDED' <<<"$headers"; then
    fail "$1: the static program wants a loader or shared libraries"
  fi
  glibc=$(strings -a "$2" | grep -iE 'glibc|GNU C Library' || true)
  [ -z "$glibc" ] || fail "$1: the static program holds glibc: ${glibc%%$'\n'*}"
  if grep -q 'Machine: *ARM$' <<<"$headers"; then
    arch=$(readelf -A "$2" | grep 'Tag_CPU_arch:' || true)
    grep -qE 'Tag_CPU_arch: v(4|4T|5T|5TE|5TEJ|6|6KZ|6K)$' <<<"$arch" ||
      fail "$1: the 32-bit ARM program is not ARMv6 code: $arch"
  fi
}
for arch in "${!tarball[@]}"; do
  static_musl "$arch" "$scratch/${tarball[$arch]%.tar.gz}/smfexpand"
done
echo "the tarballs' programs: static, no glibc inside; 32-bit ARM for ARMv6"

zip_top=${zip_file%.zip}
unzip -q "$dist/$zip_top.zip" -d "$scratch"
"$here/check-archive-layout.sh" "$dist/$zip_file" "$builds/dist-windows"
links_resolve "$scratch/$zip_top" README.txt
readme_fits "$scratch/$zip_top" README.txt
# Every text file of the ZIP, which holds what its install rules lay out.
for f in $(cd "$scratch/$zip_top" && find . -name '*.txt' | sed 's|^\./||' | LC_ALL=C sort); do
  if grep -q $'[^\r]$' "$scratch/$zip_top/$f" || grep -qx '' "$scratch/$zip_top/$f"; then
    fail "$f in the ZIP has a line that does not end in CR LF"
  fi
  # cmd's type and Windows PowerShell 5.1 read UTF-8 without a BOM as the
  # system's code page.
  beyond=$(LC_ALL=C grep -n '[^ -~'$'\r\t'']' "$scratch/$zip_top/$f" | head -n 1) || true
  [ -z "$beyond" ] || fail "$f in the ZIP is not ASCII alone: line $beyond"
done
# The example tried in cmd and in PowerShell, on the files the ZIP holds.
for command in 'smfexpand.exe examples\scale.mid scale.mid && fc /b scale.mid examples\scale-expanded.mid' \
  '.\smfexpand.exe examples\scale.mid scale.mid' \
  '(Get-FileHash scale.mid).Hash -eq (Get-FileHash examples\scale-expanded.mid).Hash'; do
  grep -qF "$command" "$scratch/$zip_top/README.txt" || fail "README.txt does not give: $command"
done
zip_programs=$(cat "$builds/dist-windows/programs.txt")
grep -qx smfexpand-batch <<<"$zip_programs" || fail "the Windows build makes no smfexpand-batch"
for p in $zip_programs; do
  grep -q longPathAware "$scratch/$zip_top/$p.exe" ||
    fail "$p.exe does not declare itself long-path aware"
done
# The release's time (SOURCE_DATE_EPOCH), as every file of a tarball has it.
release_time=$(TZ=UTC tar --full-time -tvzf "$dist/$native" |
  awk 'NR == 1 { print $4 " " $5 }')
release_time=$(date -u -d "$release_time UTC" '+%a %b %e %H:%M:%S %Y')
for p in $zip_programs; do
  stamp=$(TZ=UTC x86_64-w64-mingw32-objdump -p "$scratch/$zip_top/$p.exe" |
    sed -n 's/^Time\/Date\s*//p')
  [ "$stamp" = "$release_time" ] ||
    fail "$p.exe's PE time stamp is $stamp, not the release's time, $release_time"
  "$(dirname "$0")/check-version-resource.sh" "$scratch/$zip_top/$p.exe" "$version"
done
if grep -nE '^\*\*.*\b255\b' "$scratch/$zip_top/README.txt"; then
  fail "README.txt asks of a POSIX shell's exit status on Windows (above)"
fi
echo "the ZIP: its README fits it and tries the example in cmd and PowerShell; ASCII text with CR LF; long paths; version resource; PE time stamp the release's"

# The README's loop over a tree, as written, with the native tarball's
# program on PATH: a tree that expands, then one with a file that fails.
loop=$(sed -n '/^### Many files, in a POSIX shell$/,/^### /p' "$scratch/${native%.tar.gz}/README.md" |
  awk '/^```sh$/ { on = 1; next } /^```$/ { if (on) exit; on = 0 } on')
grep -q 'while IFS= read -r f' <<<"$loop" || fail "the tarball's README has no loop over a tree: $loop"
loop_run() {  # loop_run FOLDER: the loop's status there
  local status=0
  (cd "$1" && PATH=$scratch/${native%.tar.gz}:$PATH sh -c "$loop") >"$1.out" 2>&1 || status=$?
  return "$status"
}
for tree in good bad; do
  mkdir -p "$scratch/loop-$tree/in/a"
  cp "$here/../examples/scale.mid" "$scratch/loop-$tree/song.mid"
  cp "$here/../examples/scale.mid" "$scratch/loop-$tree/in/a/scale.mid"
done
printf 'not a MIDI file' >"$scratch/loop-bad/in/a/bad.mid"
loop_run "$scratch/loop-good" || fail "the README's loop fails on a tree that expands: $(cat "$scratch/loop-good.out")"
cmp -s "$scratch/loop-good/out/a/scale.mid" "$here/../examples/scale-expanded.mid" ||
  fail "the README's loop does not expand the tree into out/"
status=0
loop_run "$scratch/loop-bad" || status=$?
[ "$status" = 1 ] && grep -qx 'failed: ./a/bad.mid' "$scratch/loop-bad.out" ||
  fail "the README's loop, at a file that fails, ends with $status: $(cat "$scratch/loop-bad.out")"
echo "the README's loop over a tree: 0 when it expands, 1 at a file that fails"

# The source's README: the version said once (in the Download part, the
# commands say VERSION), and the build's example written in the build tree,
# as a shared machine's /tmp may hold another user's file of that name.
tar -xzf "$dist/smfexpand-$version.tar.gz" -C "$scratch" "smfexpand-$version/README.md"
readme=$scratch/smfexpand-$version/README.md
said=$(grep -oF "$version" "$readme" | wc -l)
[ "$said" = 1 ] || fail "the source's README.md names the version $version $said times, not once"
if grep -nE 'smfexpand[-_][0-9]+\.[0-9]' "$readme"; then
  fail "the source's README.md names a release's file by its number, not VERSION (above)"
fi
if grep -n '/tmp/' "$readme"; then
  fail "the source's README.md writes under /tmp"
fi
for command in 'apt remove smfexpand' 'dnf remove smfexpand' 'npm uninstall -g smfexpand'; do
  grep -qF "$command" <<<"$(tr '\n' ' ' <"$readme")" || fail "the source's README.md does not say $command"
done
pip_part=$(sed -n '/^### With pip$/,/^### /p' "$readme" | tr '\n' ' ')
[[ $pip_part == *"python3 -m venv"* ]] && [[ $pip_part != *"with \`--user\`"* ]] ||
  fail "the source's README.md does not send pip to a virtual environment (Debian 12's pip refuses --user)"
echo "the source's README.md: the version $version once, no file under /tmp, how to remove the packages, pip in a virtual environment"
modes=$(tar -tvzf "$dist/smfexpand-$version.tar.gz" | awk '{ print $1 }' | LC_ALL=C sort -u | tr '\n' ' ')
[ "$modes" = "-rw-r--r-- -rwxr-xr-x drwxr-xr-x " ] ||
  fail "the source tarball's entries have the modes $modes, not 0644 and 0755 alone"
echo "the source tarball: modes $modes"

# CHANGELOG.md tells of every kind of file dist/ holds.
tar -xzf "$dist/smfexpand-$version.tar.gz" -C "$scratch" "smfexpand-$version/CHANGELOG.md"
changelog=$(tr '\n' ' ' <"$scratch/smfexpand-$version/CHANGELOG.md")
while read -r file words; do
  [ -e "$dist"/$file ] || fail "dist/ has no $file"
  [[ $changelog == *"$words"* ]] || fail "CHANGELOG.md does not tell of $file ($words)"
done <<'KINDS'
*-x86_64-linux.tar.gz static programs in tarballs
*-aarch64-linux.tar.gz 64-bit ARM
*-armv6-linux.tar.gz ARMv6
*_amd64.deb Debian packages
*_arm64.deb arm64
*_armhf.deb armhf
*.x86_64.rpm RPM
*-win64.zip ZIP
*-web.html web page
smfexpand-*.tgz npm package
*-win_amd64.whl Python wheels
KINDS
echo "CHANGELOG.md tells of every kind of file in dist/"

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

rpm_file=$dist/$rpm_name
changelog=$(rpm -qp --changelog "$rpm_file")
echo "$changelog" | grep -q "^\* .* - $version-1$" || fail "the RPM's changelog: $changelog"
echo "$changelog" | grep -qi cpack && fail "the RPM's changelog is CPack's placeholder"
rpm_license=/usr/share/licenses/smfexpand/LICENSE
[ "$(rpm -qLp "$rpm_file")" = "$rpm_license" ] ||
  fail "the RPM's licence is $(rpm -qLp "$rpm_file" | tr '\n' ' '), not $rpm_license alone"
rpm -qlp "$rpm_file" | grep -E '/(changelog\.gz|copyright)$' &&
  fail "the RPM carries the Debian package's changelog.gz or copyright"
[ "$(rpm -qp --qf '%{GROUP}' "$rpm_file")" = Unspecified ] ||
  fail "the RPM's Group is $(rpm -qp --qf '%{GROUP}' "$rpm_file"), not rpm's value for none"
# Installed without documentation, as containers install, it keeps it.
rpm --root "$scratch/rpm-root" --initdb
rpm --root "$scratch/rpm-root" -i --nodeps --noscripts --excludedocs "$rpm_file" 2>/dev/null
for f in $(rpm -qLp "$rpm_file"); do
  [ -f "$scratch/rpm-root$f" ] || fail "an install with --excludedocs drops the licence $f"
  cmp -s "$scratch/rpm-root$f" "$here/../LICENSE" || fail "the RPM's $f is not the project's LICENSE"
done
echo "the RPM: the project's changelog; licence $(rpm -qLp "$rpm_file"), kept by --excludedocs"

# Each Debian package: a static program (its build's SMFEXPAND_STATIC: the
# armhf one holds the static ARMv6 program, which the Pi 1 and Zero run too,
# as Raspberry Pi OS 32-bit calls them armhf) depends on nothing and is a
# tarball's program; another depends on the libraries its program needs.
for arch in "${!deb[@]}"; do
  file=${deb[$arch]}
  preset=$(preset_of "$file")
  depends=$(dpkg-deb -f "$dist/$file" Depends)
  dpkg-deb -x "$dist/$file" "$scratch/deb-$arch"
  program=$scratch/deb-$arch/usr/bin/smfexpand
  if grep -qx 'SMFEXPAND_STATIC:BOOL=ON' "$builds/$preset/CMakeCache.txt"; then
    [ -z "$depends" ] || fail "$arch: the static program's package has Depends: $depends"
    static_musl "$arch" "$program"
    # The tarball built by the same toolchain file (dist-deb-armhf inherits
    # dist-static-armv6) holds the same program.
    toolchain=$(toolchain_of "$preset")
    same=
    for top in "${tarball[@]}"; do
      if [ "$(toolchain_of "$(preset_of "$top")")" = "$toolchain" ]; then same=$top; fi
    done
    [ -n "$same" ] || fail "$arch: no tarball is built as its package's static program ($toolchain)"
    cmp -s "$program" "$scratch/${same%.tar.gz}/smfexpand" ||
      fail "$arch: the package's program is not that of $same"
    copyright=$scratch/deb-$arch/usr/share/doc/smfexpand/copyright
    for part in musl libgcc; do
      grep -q "($part" "$copyright" || fail "$arch: the static program's copyright names no $part"
    done
    echo "$arch: the static program of $same; no Depends; its copyright names musl and libgcc"
  else
    echo "$depends" | grep -q 'libc6 (>= ' || fail "$arch: Depends: $depends"
    for p in "$scratch/deb-$arch"/usr/bin/*; do
      needed=$(readelf -d "$p")
      if grep -q 'NEEDED.*libgcc_s' <<<"$needed"; then
        echo "$depends" | grep -q libgcc-s1 || fail "$arch: ${p##*/} needs libgcc_s.so.1; Depends: $depends"
      fi
      if grep -q 'NEEDED.*libstdc++' <<<"$needed"; then
        echo "$depends" | grep -q 'libstdc++6 (>= ' || fail "$arch: ${p##*/} needs libstdc++.so.6; Depends: $depends"
      fi
    done
    echo "$arch: Depends: $depends"
  fi
done

# smfexpand-batch, in every package of a build that makes it, with its
# manual page; the packages' programs made of one build are the same.
batch_presets=()
while IFS=$'\t' read -r preset _; do
  if grep -qx smfexpand-batch "$builds/$preset/programs.txt"; then batch_presets+=("$preset"); fi
done < <(grep -v '^#' "$here/dists.tsv")
((${#batch_presets[@]})) || fail "no build of the release makes smfexpand-batch"
for arch in "${!deb[@]}"; do
  grep -qx smfexpand-batch "$builds/$(preset_of "${deb[$arch]}")/programs.txt" || continue
  [ -x "$scratch/deb-$arch/usr/bin/smfexpand-batch" ] || fail "$arch: the package holds no /usr/bin/smfexpand-batch"
  [ -f "$scratch/deb-$arch/usr/share/man/man1/smfexpand-batch.1.gz" ] ||
    fail "$arch: the package holds no smfexpand-batch(1)"
  echo "$arch: smfexpand-batch and its manual page"
done
rpm_files=$(rpm -qlp "$rpm_file")
for f in /usr/bin/smfexpand-batch /usr/share/man/man1/smfexpand-batch.1.gz; do
  grep -qxF "$f" <<<"$rpm_files" || fail "the RPM holds no $f"
done
[ -f "$scratch/$zip_top/smfexpand-batch-manual.txt" ] || fail "the ZIP holds no smfexpand-batch-manual.txt"

# batch_runs NAME PROGRAM EXAMPLES: PROGRAM (smfexpand-batch as a package
# holds it) prints its version and expands the folder EXAMPLES (the
# package's own) into a scratch folder, each file as scale-expanded.mid.
batch_runs() {
  local out=$scratch/batch-$1 printed f
  printed=$("$2" --version) || fail "$1: smfexpand-batch --version fails"
  [ "$printed" = "smfexpand-batch version $version" ] || fail "$1: smfexpand-batch --version prints $printed"
  printed=$("$2" "$3" "$out" 2>&1) || fail "$1: smfexpand-batch on its examples fails: $printed"
  grep -qx '2 expanded, 0 refused, 0 could not be read, 0 could not be written, 0 kept as they were, 0 cancelled, 1 skipped; .*' <<<"$printed" ||
    fail "$1: smfexpand-batch on its examples prints $printed"
  for f in scale.mid scale-expanded.mid; do
    cmp -s "$out/examples/$f" "$3/scale-expanded.mid" ||
      fail "$1: smfexpand-batch wrote examples/$f, not scale-expanded.mid"
  done
  echo "$1: smfexpand-batch $version expands its examples"
}
batch_runs "amd64 package" "$scratch/deb-amd64/usr/bin/smfexpand-batch" \
  "$scratch/deb-amd64/usr/share/doc/smfexpand/examples"
# The RPM as installed above (without its documentation, so with the
# amd64 package's examples, the same files).
batch_runs RPM "$scratch/rpm-root/usr/bin/smfexpand-batch" \
  "$scratch/deb-amd64/usr/share/doc/smfexpand/examples"

# Each Linux program's hardening is what CHANGELOG.md says: the x86-64 and
# 64-bit ARM ones position-independent with full RELRO, the 32-bit ARM one
# static at a fixed address with RELRO; the word "hardened" stays out while
# any program is not PIE.
hardening_of() {  # hardening_of PROGRAM: "pie" or "fixed", full RELRO or not
  local header dynamic
  header=$(readelf -hlW "$1") dynamic=$(readelf -dW "$1")
  grep -q 'GNU_RELRO' <<<"$header" || fail "$1 has no RELRO"
  if grep -q 'Type: *DYN' <<<"$header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic"; then
    grep -q 'BIND_NOW\|FLAGS.* NOW' <<<"$dynamic" || fail "$1 is PIE without bind now"
    echo pie
  else
    echo fixed
  fi
}
hardening_said=$(tr '\n' ' ' <"$scratch/smfexpand-$version/CHANGELOG.md" | tr -s ' ')
any_fixed=
linux_programs=("$scratch"/deb-*/usr/bin/* "$scratch"/rpm-root/usr/bin/*)
for top in "${tarball[@]}"; do
  for name in smfexpand smfexpand-batch; do
    if [ -f "$scratch/${top%.tar.gz}/$name" ]; then linux_programs+=("$scratch/${top%.tar.gz}/$name"); fi
  done
done
for p in "${linux_programs[@]}"; do
  case $p in
    *armv6-linux/* | */deb-armhf/*) want=fixed ;;
    *) want=pie ;;
  esac
  got=$(hardening_of "$p")
  [ "$got" = "$want" ] || fail "${p#"$scratch"/} is $got, while CHANGELOG.md says $want"
  if [ "$got" = fixed ]; then any_fixed=$p; fi
done
[[ $hardening_said == *"x86-64 and 64-bit ARM programs are position-independent (PIE), with read-only relocations bound at start"* ]] ||
  fail "CHANGELOG.md does not say the x86-64 and 64-bit ARM programs are PIE with full RELRO"
if [ -n "$any_fixed" ]; then
  [[ $hardening_said == *"32-bit ARM one (the ARMv6 tarball's and the armhf package's) is static at a fixed address, with read-only relocations"* ]] ||
    fail "CHANGELOG.md does not say the 32-bit ARM program is at a fixed address (${any_fixed#"$scratch"/})"
  grep -qi hardened <<<"$hardening_said" &&
    fail "CHANGELOG.md calls packages hardened, while ${any_fixed#"$scratch"/} is not PIE"
fi
echo "every Linux program's PIE and RELRO: as CHANGELOG.md says"

# The npm package: exactly the files meant, package.json's name and
# version those of project(), its home the release's, its command the
# installed package's bin, and the notices of what its programs embed.
npm_tgz=$dist/smfexpand-$version.tgz
mkdir -p "$scratch/npm"
tar -xzf "$npm_tgz" -C "$scratch/npm"
npm_files=$(tar -tzf "$npm_tgz" | LC_ALL=C sort)
[ "$npm_files" = "$(sed 's|^|package/|' "$here/../npm/files.txt")" ] ||
  fail "the npm package holds $(echo $npm_files), not npm/files.txt's files"
npm_json=$scratch/npm/package/package.json
npm_field() { node -e 'const p = require(process.argv[1]); console.log(process.argv[2].split(".").reduce((v, k) => v?.[k], p) ?? "")' "$npm_json" "$1"; }
[ "$(npm_field name)" = smfexpand ] || fail "the npm package's name: $(npm_field name)"
[ "$(npm_field version)" = "$version" ] || fail "the npm package's version $(npm_field version), not $version"
[ "$(npm_field bin.smfexpand)" = bin/smfexpand.js ] || fail "the npm package's bin: $(npm_field bin.smfexpand)"
[ "$(npm_field engines.node)" = '>=18' ] || fail "the npm package's engines: $(npm_field engines.node)"
[ "$(npm_field license)" = MIT ] || fail "the npm package's licence: $(npm_field license)"
cmp -s "$scratch/npm/package/LICENSE" "$here/../LICENSE" || fail "the npm package's LICENSE is not the project's"
grep -qF "smfexpand $version" "$scratch/npm/package/README.md" || fail "the npm package's README does not name $version"
# npx without --no-install, finding no installed command, asks the
# registry for any package of the name: neither text gives it so.
tar -xzf "$dist/smfexpand-$version.tar.gz" -C "$scratch" "smfexpand-$version/CHANGELOG.md"
for text in "$scratch/npm/package/README.md" "$scratch/smfexpand-$version/CHANGELOG.md"; do
  if grep -nE 'npx +smfexpand' "$text"; then
    fail "${text##*/} gives npx smfexpand, which may fetch another package from the registry (above)"
  fi
done
echo "the npm package: $(wc -l <<<"$npm_files") files, smfexpand $version, bin/smfexpand.js, its notices; npx only with --no-install"
# The linters npm users run, pinned: publint (strict: a warning fails too)
# and arethetypeswrong, on the package as packed; an ES module alone, as
# its README says.
lint=$here/../build/npm-lint
mkdir -p "$lint"
cp "$here/npm-lint/package.json" "$here/npm-lint/package-lock.json" "$lint/"
npm ci --no-audit --no-fund --silent --prefix "$lint" >/dev/null
grep -q "an ES module alone" "$scratch/npm/package/README.md" || fail "the npm package's README does not say it is an ES module alone"
"$lint/node_modules/.bin/publint" run "$scratch/npm/package" --strict >"$scratch/publint.out" 2>&1 ||
  fail "publint --strict on the npm package: $(cat "$scratch/publint.out")"
"$lint/node_modules/.bin/attw" --pack "$scratch/npm/package" --profile esm-only --format ascii >"$scratch/attw.out" 2>&1 ||
  fail "attw on the npm package: $(cat "$scratch/attw.out")"
echo "the npm package passes publint --strict and attw --pack (an ES module alone)"

# The notices of what each program links, by the link map of the build that
# made it (release.sh's list, build/dist/links.txt): every archive is
# checked, and the failures told together at the end.
# linked_notices LINKS UNPACKED: each archive of LINKS (FILE, PROGRAM,
# LINK), as unpacked under UNPACKED, checked program by program, and held
# to exactly the notice files of its programs' links; fails, naming them,
# if any is not.
linked_notices() {
  local links=$1 unpacked=$2 file program link notices unmet=()
  local -A maps_of notices_of
  while IFS=$'\t' read -r file program link; do
    case $file in
      *-linux.tar.gz) notices=$unpacked/${file%.tar.gz}/notices ;;
      *.deb) notices=$unpacked/deb-$(arch_of "$file")/usr/share/doc/smfexpand/notices ;;
      *.rpm) notices=$unpacked/rpm-root/usr/share/doc/smfexpand/notices ;;
      *.zip) notices=$unpacked/${file%.zip}/notices ;;
      *.html) notices=$dist/$file ;;
      *.tgz) notices=$unpacked/npm/package/notices ;;
      *.whl) [ -d "$unpacked/wheel-$file" ] || unzip -q "$dist/$file" -d "$unpacked/wheel-$file"
        notices=$unpacked/wheel-$file/smfexpand-$version.dist-info/licenses/notices ;;
      *) fail "release.sh lists $file, whose notices this check cannot find" ;;
    esac
    node "$here/check-notices.mjs" "$file: $program" "$link" "$notices" || unmet+=("$file ($program)")
    maps_of[$file]="${maps_of[$file]:-}$link"$'\n'
    notices_of[$file]=$notices
  done <"$links"
  local maps wanted held
  for file in "${!maps_of[@]}"; do
    case $file in *.html) continue ;; esac
    mapfile -t maps <<<"${maps_of[$file]%$'\n'}"
    wanted=$(node "$here/linked-notices.mjs" "${maps[@]}" | LC_ALL=C sort | tr '\n' ' ')
    case $file in
      *.rpm) held=$(rpm -qlp "$dist/$file" | sed -n 's|^/usr/share/doc/smfexpand/notices/||p') ;;
      *) held=$(ls "${notices_of[$file]}" 2>/dev/null || true) ;;
    esac
    held=$(LC_ALL=C sort <<<"$held" | grep . | tr '\n' ' ') || true
    [ "$held" = "$wanted" ] || unmet+=("$file holds the notices ${held:-(none)}, not ${wanted:-(none)}")
  done
  ((${#unmet[@]} == 0)) || { echo "the notices of what is linked: ${unmet[*]} (above)" >&2; return 1; }
  echo "every archive holds the notice files of its programs' links, no more, no fewer"
}
notices_held=true
linked_notices "$builds/links.txt" "$scratch" || notices_held=false
for file in "$dist"/*-linux.tar.gz "$dist"/*.deb "$dist"/*.rpm "$dist"/*.zip "$dist"/*.html \
  "$dist"/*.tgz "$dist"/*.whl; do
  grep -q "^${file##*/}"$'\t' "$builds/links.txt" ||
    fail "${file##*/} holds a program, but release.sh named no link map for it"
done

# The SBOM, by the pinned validator, installed in the build tree.
validator=$here/../build/sbom-validator
mkdir -p "$validator"
cp "$here/sbom-validator/package.json" "$here/sbom-validator/package-lock.json" "$validator/"
npm ci --no-audit --no-fund --silent --prefix "$validator" >/dev/null
node "$here/check-sbom.mjs" "$dist" "$version" "$validator" "$builds/links.txt"

# Both checks fail where they must, on faults planted in copies: a notice
# taken out of the ZIP, alone and in the loop over the archives, an input
# no rule knows, an SBOM component without a version, a file whose
# smfexpand-batch the SBOM leaves out, and a file of dist/ that the SBOM
# does not name.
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
zip_line=$(grep '\.zip'$'\t' "$builds/links.txt")
mkdir -p "$planted/unpacked/${zip_line%%.zip*}"
cp -r "$planted/notices" "$planted/unpacked/${zip_line%%.zip*}/"
printf '%s\n' "$zip_line" >"$planted/links.txt"
must_fail "over the archives, with no mingw-w64 notice in the ZIP" "notices of what is linked: ${zip_line%%$'\t'*}" \
  linked_notices "$planted/links.txt" "$planted/unpacked"
{ cat "$builds/dist-windows/smfexpand.map"; echo "LOAD /opt/else/lib/crtx.o"; } >"$planted/unknown.map"
must_fail "on an unknown input" "/opt/else/lib/crtx.o" \
  node "$here/check-notices.mjs" ZIP "$planted/unknown.map" "$scratch/$zip_top/notices"
sbom=smfexpand-$version.cdx.json
find "$dist" -maxdepth 1 -type f -exec cp -l {} "$planted/dist/" \;
rm "$planted/dist/$sbom"
# plant_sbom JS [ARG]: the planted dist/'s SBOM is dist/'s, changed by JS,
# which is given the SBOM as `bom` and ARG as `arg`.
plant_sbom() {
  node -e 'const fs = require("fs"); const [from, to, change, arg] = process.argv.slice(1);
    const bom = JSON.parse(fs.readFileSync(from, "utf8"));
    new Function("bom", "arg", change)(bom, arg);
    fs.writeFileSync(to, JSON.stringify(bom));' "$dist/$sbom" "$planted/dist/$sbom" "$1" "${2-}"
}
check_planted_sbom() {
  node "$here/check-sbom.mjs" "$planted/dist" "$version" "$validator" "$builds/links.txt"
}
plant_sbom 'delete bom.components[0].components.at(-1).version;'
must_fail "on a component without a version" "has no version" check_planted_sbom
plant_sbom 'const file = bom.components.find((c) => c.name === arg);
  file.components = file.components.filter((c) => c.name !== "smfexpand-batch");' "$zip_file"
must_fail "on a ZIP without its smfexpand-batch" \
  "$zip_file: names the programs smfexpand, not smfexpand, smfexpand-batch" check_planted_sbom
plant_sbom 'const hash = bom.components.find((c) => c.name === arg).components[0].hashes[0];
  hash.content = hash.content.replace(/^./, (d) => (d === "0" ? "1" : "0"));' "${deb[amd64]}"
must_fail "on a wrong hash of the amd64 package's program" "${deb[amd64]}: smfexpand's SHA-256" \
  check_planted_sbom
plant_sbom 'const program = bom.components.find((c) => c.name === arg).components[0];
  program.components = program.components.filter((c) => c.name !== "KERNEL32.dll");' "$zip_file"
must_fail "on the ZIP's program without KERNEL32.dll" "imports KERNEL32.dll, which it does not name" \
  check_planted_sbom
cp "$dist/$sbom" "$planted/dist/$sbom"
echo extra >"$planted/dist/smfexpand-$version-extra.txt"
must_fail "on a file the SBOM does not name" "names no smfexpand-$version-extra.txt" check_planted_sbom
echo "the checks of notices and of the SBOM fail on the faults planted"

$notices_held || fail "the notices of what is linked (above)"

# The package managers' manifests, by the pinned validator, on the ZIP
# unpacked as Scoop unpacks it; then three faults planted in copies.
cache=$builds/dist-windows/CMakeCache.txt
download=${SMFEXPAND_DOWNLOAD_URL:-$(sed -n 's/^SMFEXPAND_DOWNLOAD_URL:STRING=//p' "$cache")}
manifest_home=${SMFEXPAND_HOMEPAGE:-$(sed -n 's/^SMFEXPAND_HOMEPAGE:STRING=//p' "$cache")}
validator=$here/../build/manifest-validator
mkdir -p "$validator" "$scratch/scoop-unpacked"
cp "$here/manifest-validator/package.json" "$here/manifest-validator/package-lock.json" "$validator/"
npm ci --no-audit --no-fund --silent --prefix "$validator" >/dev/null
unzip -q "$dist/$zip_file" -d "$scratch/scoop-unpacked"
check_manifests() {  # check_manifests MANIFESTS
  node "$here/check-manifests.mjs" "$1" "$dist" "$version" "$manifest_home" "$download" \
    "$builds/dist-windows/programs.txt" "$scratch/scoop-unpacked" "$validator"
}
check_manifests "$dist/manifests"
plant() {  # plant NAME FILE SED: a copy of the manifests with SED run on FILE
  rm -rf "$planted/manifests-$1"
  cp -r "$dist/manifests" "$planted/manifests-$1"
  sed -i "$3" "$planted/manifests-$1/$2"
  cmp -s "$dist/manifests/$2" "$planted/manifests-$1/$2" && fail "could not plant $1 in $2"
  return 0
}
plant hash winget/smfexpand.smfexpand.installer.yaml 's/\(InstallerSha256: "\)0/\11/;t;s/\(InstallerSha256: "\)./\10/'
must_fail "on a wrong hash" "winget: InstallerSha256 is" check_manifests "$planted/manifests-hash"
plant bin scoop/smfexpand.json '/"smfexpand-batch.exe"/d; s/"smfexpand.exe",/"smfexpand.exe"/'
must_fail "on a missing bin" 'scoop: bin is "smfexpand.exe", not' check_manifests "$planted/manifests-bin"
plant field scoop/smfexpand.json 's/^  "version"/  "binaries": "smfexpand.exe",\n  "version"/'
must_fail "on a field the schema forbids" "must NOT have additional properties (binaries)" \
  check_manifests "$planted/manifests-field"
echo "the manifests' checks fail on a wrong hash, a missing bin and a field the schema forbids"

# The Homebrew formula: Ruby, the source tarball's address and hash, and
# its install and test blocks as written, on that tarball in a scratch
# prefix.
check_formula() {  # check_formula FORMULA
  local said
  ruby -c "$1" >/dev/null || fail "${1##*/} does not parse (ruby -c)"
  said=$(sed -n 's/^  sha256 "\(.*\)"$/\1/p' "$1")
  [ "$said" = "$(sha256sum <"$dist/smfexpand-$version.tar.gz" | cut -d' ' -f1)" ] ||
    fail "${1##*/}'s sha256 $said is not the source tarball's"
  said=$(sed -n 's/^  url "\(.*\)"$/\1/p' "$1")
  [ "$said" = "${download%/}/smfexpand-$version.tar.gz" ] || fail "${1##*/}'s url is $said"
}
formula=$dist/manifests/homebrew/smfexpand.rb
check_formula "$formula"
mkdir -p "$scratch/brew-source"
tar -xzf "$dist/smfexpand-$version.tar.gz" -C "$scratch/brew-source"
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} timeout 900 ruby "$here/brew-formula-run.rb" "$formula" \
  "$scratch/brew-source/smfexpand-$version" "$scratch/brew-prefix" "$scratch/brew-test" >"$scratch/brew.log" 2>&1 ||
  { tail -n 30 "$scratch/brew.log"; fail "the formula's install or test fails (above)"; }
for p in $(cat "$builds/dist-deb-amd64/programs.txt"); do
  [ -x "$scratch/brew-prefix/bin/$p" ] || fail "the formula installs no bin/$p"
  [ -f "$scratch/brew-prefix/share/man/man1/$p.1.gz" ] || fail "the formula installs no $p(1)"
done
sed 's/^  sha256 "./  sha256 "x/' "$formula" >"$planted/smfexpand.rb"
must_fail "on a formula with a wrong sha256" "sha256 x" check_formula "$planted/smfexpand.rb"
echo "the Homebrew formula: parses, names the source tarball's address and hash (a wrong one is caught), and installs and tests $(cat "$builds/dist-deb-amd64/programs.txt" | tr '\n' ' ')as written"

"$here/check-wheels.sh" "$dist"

# The home and contact: as told, or as the release's builds were set.
cache=$(dirname "$0")/../build/dist/dist-deb-amd64/CMakeCache.txt
homepage=${SMFEXPAND_HOMEPAGE:-$(sed -n 's/^SMFEXPAND_HOMEPAGE:STRING=//p' "$cache")}
contact=${SMFEXPAND_CONTACT:-$(sed -n 's/^SMFEXPAND_CONTACT:STRING=//p' "$cache")}
[ -n "$homepage" ] && [ -n "$contact" ] || fail "no home or contact to check (SMFEXPAND_HOMEPAGE, SMFEXPAND_CONTACT)"
maintainer="smfexpand developers <$contact>"
for arch in "${!deb[@]}"; do
  package=$dist/${deb[$arch]}
  [ "$(dpkg-deb -f "$package" Maintainer)" = "$maintainer" ] ||
    fail "$arch: Maintainer: $(dpkg-deb -f "$package" Maintainer), not $maintainer"
  [ "$(dpkg-deb -f "$package" Homepage)" = "$homepage" ] ||
    fail "$arch: Homepage: $(dpkg-deb -f "$package" Homepage), not $homepage"
  doc=$scratch/deb-$arch/usr/share/doc/smfexpand
  grep -qxF "Upstream-Contact: $maintainer" "$doc/copyright" ||
    fail "$arch: the copyright's $(grep Upstream-Contact "$doc/copyright")"
  grep -q "^ -- $maintainer  " <<<"$(zcat "$doc/changelog.gz")" ||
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
[ "$(npm_field homepage)" = "$homepage" ] && [ -z "$(npm_field repository)" ] ||
  fail "the npm package's homepage and repository: $(npm_field homepage), $(npm_field repository), not $homepage and none"
echo "home $homepage and contact $contact: in the .debs (Maintainer, Homepage, copyright, changelog), the RPM (URL, Packager, changelog), the page's footer and the npm package's homepage"

# The signature, checked as the README tells users to.
archive_readmes=("$scratch/$zip_top/README.txt")
for top in "${tarball[@]}"; do archive_readmes+=("$scratch/${top%.tar.gz}/README.md"); done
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
  # The source README's commands, as written, for this machine's tarball,
  # where sha256sum is BusyBox's (Alpine's).
  readme_check=$(tar -xzOf "$dist/smfexpand-$version.tar.gz" "smfexpand-$version/README.md" |
    awk '/^```sh$/ { on = 1; block = ""; next } /^```$/ { if (on && block ~ /minisign -Vm/) print block; on = 0 } on { block = block $0 "\n" }' |
    sed "s/VERSION/$version/g; s/ARCH/$(uname -m)/g")
  [ -n "$readme_check" ] || fail "the source's README gives no commands that check the signature"
  mkdir -p "$scratch/downloaded/bin"
  cp "$dist/SHA256SUMS" "$dist/SHA256SUMS.minisig" "$dist/smfexpand.pub" "$dist/$native" "$scratch/downloaded/"
  ln -s "$(command -v busybox)" "$scratch/downloaded/bin/sha256sum"
  (cd "$scratch/downloaded" && PATH=$scratch/downloaded/bin:$PATH sh -e -c "$readme_check") >"$scratch/downloaded.out" 2>&1 ||
    fail "the README's commands to check the signature and the download fail: $(cat "$scratch/downloaded.out")"
  printf 'x' >>"$scratch/downloaded/$native"
  if (cd "$scratch/downloaded" && PATH=$scratch/downloaded/bin:$PATH sh -e -c "$readme_check") >/dev/null 2>&1; then
    fail "the README's commands pass a changed $native"
  fi
  echo "the README's signature and checksum commands pass with BusyBox's sha256sum on $native, and fail on it changed"
  echo "SHA256SUMS.minisig verifies with smfexpand.pub ($(head -n 1 "$dist/smfexpand.pub" | sed 's/.* //')); a changed SHA256SUMS does not"
  # Where the user reads: each archive's README names the key's ID and
  # public key, those of smfexpand.pub.
  key_id=$(sed -n '1s/^untrusted comment: minisign public key \([0-9A-F]*\)$/\1/p' "$dist/smfexpand.pub")
  key_line=$(sed -n 2p "$dist/smfexpand.pub")
  [ -n "$key_id" ] && [ -n "$key_line" ] || fail "smfexpand.pub is not a minisign public key"
  for readme in "${archive_readmes[@]}"; do
    said=$(tr -d '\r' <"$readme" | tr '\n' ' ' | tr -s ' ')
    [[ $said == *"signed with the minisign key of ID $key_id, whose public key is: $key_line "* ]] ||
      fail "${readme#"$scratch"/} does not name the key $key_id and its public key, smfexpand.pub's"
  done
  echo "the archives' READMEs name the key $key_id and its public key, as smfexpand.pub has them"
else
  [ ! -e "$dist/smfexpand.pub" ] || fail "smfexpand.pub, but no SHA256SUMS.minisig"
  for readme in "${archive_readmes[@]}"; do
    grep -q 'minisign key of ID' "$readme" && fail "${readme#"$scratch"/} names a key, but the release is not signed"
  done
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
    if found=$(grep -rlF "$placeholder" "$scratch"/deb-* "$scratch/rpm-root" "$page" "$scratch/npm"); then
      fail "a release for publishing names the placeholder $placeholder: $found"
    fi
    for arch in "${!deb[@]}"; do
      control=$(dpkg-deb -I "$dist/${deb[$arch]}") || fail "$arch: dpkg-deb cannot read ${deb[$arch]}"
      grep -qF "$placeholder" <<<"$control" &&
        fail "$arch: the package's control names the placeholder $placeholder"
    done
    grep -qF "$placeholder" <<<"$(rpm -qip --changelog "$rpm_file")" &&
      fail "the RPM names the placeholder $placeholder"
  done <<<"$placeholders"
  echo "a release for publishing: signed, and no placeholder in the packages or the page"
fi
