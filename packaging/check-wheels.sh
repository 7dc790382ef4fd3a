#!/usr/bin/env bash
# Checks the release's Python wheels (release.sh, packaging/wheel.py):
#   packaging/check-wheels.sh DIST
# - twine check --strict passes on each, and each is a sound wheel: RECORD
#   names every entry with its SHA-256 and size, each entry has the
#   release's time and a plain mode (the program 0755), and the METADATA
#   names the version, the home and the contact as the release's builds;
# - each wheel's programs (its .data/scripts/) are the release's programs
#   for its platform, byte for byte: the tarball's, or the ZIP's
#   smfexpand.exe and smfexpand-batch.exe (smfexpand-batch where the
#   archive holds it);
#   each holds the licence, and check-dist.sh checks its notices;
# - the tags Debian 12's pip (Raspberry Pi OS's too) takes on each platform
#   pick that platform's wheel and no other: x86-64 and arm64 with glibc
#   and with musl (Alpine), 32-bit ARM on an ARMv6 (Pi 1, Zero), an ARMv7,
#   and a 64-bit kernel, and Windows;
# - the x86-64 wheel installs with pip install --no-index into a fresh venv
#   of Debian's python3, and every other wheel is refused there; installed
#   with --target DIR, program() finds its program in DIR/bin and python -m
#   smfexpand runs it;
# - the end-to-end table (tests/end_to_end_test.cc) passes through the
#   venv's smfexpand and through python -m smfexpand, and the API
#   (run, expand) gives the native program's results on every fixture, and
#   run_batch the native smfexpand-batch's, which it runs where the wheel
#   holds none (packaging/test_wheel_api.py);
# - the API's types, through the installed py.typed, pass mypy --strict
#   in a right use (test_wheel_types.py) and fail in wrong ones, a name the
#   module does not have among them.
set -euo pipefail
. "$(dirname "$0")/need.sh"
need /usr/bin/python3:python3-venv twine mypy unzip cmake timeout:coreutils prlimit:util-linux
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
dist=$(cd "$1" && pwd)
builds=$root/build/dist
version=$(cat "$builds/dist-static-x86_64/version.txt")
cache=$builds/dist-deb-amd64/CMakeCache.txt
homepage=${SMFEXPAND_HOMEPAGE:-$(sed -n 's/^SMFEXPAND_HOMEPAGE:STRING=//p' "$cache")}
contact=${SMFEXPAND_CONTACT:-$(sed -n 's/^SMFEXPAND_CONTACT:STRING=//p' "$cache")}
work=$root/build/wheel-check
rm -rf "$work"
mkdir -p "$work"
fail() { echo "check-wheels: $*" >&2; exit 1; }
python=/usr/bin/python3

# The wheels, by the platform whose program they hold: one for each build
# of packaging/dists.tsv with platform tags, named by them as a wheel is,
# holding the program of that build's tarball or ZIP (build/dist/packages.tsv).
declare -A wheel program batch
while IFS=$'\t' read -r preset arch tags; do
  [ "$tags" != - ] || continue
  wheel[$arch]=smfexpand-$version-py3-none-$tags.whl
  archive=$(awk -F'\t' -v p="$preset" '$1 == p && $3 ~ /\.(tar\.gz|zip)$/ { print $3 }' \
    "$builds/packages.tsv")
  case $archive in
    *.tar.gz) top=${archive%.tar.gz} && tar -xzf "$dist/$archive" -C "$work" "$top/smfexpand" &&
      program[$arch]=$work/$top/smfexpand ;;
    *.zip) top=${archive%.zip} && unzip -q "$dist/$archive" "$top/smfexpand.exe" -d "$work" &&
      program[$arch]=$work/$top/smfexpand.exe ;;
    *) fail "$preset made no tarball or ZIP whose program its wheel holds" ;;
  esac
  # smfexpand-batch, where the archive holds it.
  batch[$arch]=
  case $archive in
    *.tar.gz) if tar -tzf "$dist/$archive" "$top/smfexpand-batch" >/dev/null 2>&1; then
        tar -xzf "$dist/$archive" -C "$work" "$top/smfexpand-batch"
        batch[$arch]=$work/$top/smfexpand-batch
      fi ;;
    *.zip) if unzip -Z1 "$dist/$archive" | grep -qx "$top/smfexpand-batch.exe"; then
        unzip -q "$dist/$archive" "$top/smfexpand-batch.exe" -d "$work"
        batch[$arch]=$work/$top/smfexpand-batch.exe
      fi ;;
  esac
done < <(grep -v '^#' "$root/packaging/dists.tsv")
found=$(cd "$dist" && ls -- *.whl | LC_ALL=C sort)
expected=$(printf '%s\n' "${wheel[@]}" | LC_ALL=C sort)
[ "$found" = "$expected" ] || fail "dist/ holds the wheels $(echo $found), not $(echo $expected)"

timeout 300 twine check --strict "${wheel[@]/#/$dist/}" || fail "twine check fails (above)"
epoch=$(TZ=UTC tar -tvzf "$dist/smfexpand-$version.tar.gz" --full-time | awk 'NR == 1 { print $4 " " $5 }')
epoch=$(TZ=UTC date -d "$epoch" +%s)
for arch in "${!wheel[@]}"; do
  timeout 60 "$python" - "$dist/${wheel[$arch]}" "${program[$arch]}" "$version" "$epoch" \
    "$homepage" "$contact" "$root/LICENSE" "${batch[$arch]}" <<'PY' || fail "${wheel[$arch]} (above)"
import base64, hashlib, os, sys, time, zipfile
path, program, version, epoch, homepage, contact, licence, batch = sys.argv[1:]
info = f"smfexpand-{version}.dist-info"
stamp = time.gmtime(max(int(epoch), 315532800) // 2 * 2)[:6]  # ZIP: 1980 on, 2 s steps
problems = []
with zipfile.ZipFile(path) as whl:
    names = whl.namelist()
    record = whl.read(f"{info}/RECORD").decode().splitlines()
    listed = {}
    for line in record:
        name, hashed, size = line.rsplit(",", 2)
        listed[name] = (hashed, size)
    if sorted(listed) != sorted(names) or len(names) != len(set(names)):
        problems.append(f"RECORD lists {sorted(listed)}, the wheel holds {names}")
    for entry in whl.infolist():
        body = whl.read(entry)
        hashed, size = listed.get(entry.filename, ("", ""))
        if entry.filename != f"{info}/RECORD":
            want = "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(body).digest()).rstrip(b"=").decode()
            if (hashed, size) != (want, str(len(body))):
                problems.append(f"RECORD: {entry.filename} {hashed},{size}; it is {want},{len(body)}")
        scripts = entry.filename.startswith(f"smfexpand-{version}.data/scripts/")
        mode = entry.external_attr >> 16
        if mode != (0o100755 if scripts else 0o100644):
            problems.append(f"{entry.filename}: mode {oct(mode)}")
        if entry.date_time != stamp:
            problems.append(f"{entry.filename}: time {entry.date_time}, not the release's {stamp}")
    folder = f"smfexpand-{version}.data/scripts/"
    scripts = sorted(n for n in names if n.startswith(folder))
    programs = sorted(p for p in (program, batch) if p)
    if scripts != [folder + os.path.basename(p) for p in programs]:
        problems.append(f"its programs {scripts} are not the release's {programs}")
    else:
        for script, released in zip(scripts, programs):
            if whl.read(script) != open(released, "rb").read():
                problems.append(f"its program {script} is not the release's {released}")
    if whl.read(f"{info}/licenses/LICENSE") != open(licence, "rb").read():
        problems.append("it holds no LICENSE")
    meta = whl.read(f"{info}/METADATA").decode()
    for field in (f"Version: {version}", f"Home-page: {homepage}",
                  f"Author-email: smfexpand developers <{contact}>"):
        if f"\n{field}\n" not in meta:
            problems.append(f"METADATA does not say {field}")
    init = whl.read("smfexpand/__init__.py").decode()
    if f'__version__ = "{version}"' not in init:
        problems.append(f"smfexpand/__init__.py's __version__ is not {version}")
for p in problems:
    print(f"{path}: {p}", file=sys.stderr)
sys.exit(1 if problems else 0)
PY
done
echo "the wheels: twine check passes; RECORD, times, modes and METADATA sound; each holds its platform's programs, as released"
for arch in "${!program[@]}"; do
  [ -n "${batch[$arch]:-}" ] || fail "$arch: the wheel's archive holds no smfexpand-batch"
done

# Installed into a fresh venv, offline; another platform's wheel refused.
venv=$work/venv
"$python" -m venv "$venv"
native=$(uname -m)
[ -n "${wheel[$native]:-}" ] || fail "no wheel for this machine's architecture, $native"
timeout 300 "$venv/bin/pip" install --no-index --no-cache-dir -q "$dist/${wheel[$native]}" ||
  fail "the $native wheel does not install"
cmp -s "$venv/bin/smfexpand" "${program[$native]}" || fail "the venv's smfexpand is not the release's program"
[ -x "$venv/bin/smfexpand" ] || fail "the venv's smfexpand cannot run"
others=()
for arch in "${!wheel[@]}"; do
  [ "$arch" != "$native" ] || continue
  others+=("$arch")
  if out=$(timeout 120 "$venv/bin/pip" install --no-index --no-cache-dir "$dist/${wheel[$arch]}" 2>&1); then
    fail "pip installs the $arch wheel on x86-64"
  fi
  grep -q 'is not a supported wheel on this platform' <<<"$out" ||
    fail "pip refuses the $arch wheel, but not for its platform: $out"
done
echo "the $native wheel installs in a fresh venv, offline; pip refuses the others (${others[*]}) there"
target=$work/target
timeout 300 "$venv/bin/pip" install --no-index --no-cache-dir -q --target "$target" "$dist/${wheel[$native]}" ||
  fail "the $native wheel does not install with --target"
found=$(cd "$work" && PYTHONPATH=$target timeout 60 "$python" -c 'import smfexpand; print(smfexpand.program())') ||
  fail "program() fails in a --target install"
[ "$found" = "$target/bin/smfexpand" ] || fail "program() in a --target install is $found, not $target/bin/smfexpand"
status=0
printed=$(cd "$work" && PYTHONPATH=$target timeout 60 "$python" -m smfexpand) || status=$?
[ "$status" = 255 ] && [ "$printed" = "smfexpand version $version"$'\n'"usage: smfexpand SOURCE DEST" ] ||
  fail "python -m smfexpand in a --target install: status $status, printed $printed"
echo "a --target install: program() is $target/bin/smfexpand, and python -m smfexpand runs it"

# The tags Debian 12's pip takes on each platform (the venv's pip, its
# vendored packaging.tags told the platform): each picks its wheel alone.
timeout 60 "$venv/bin/python" - "${wheel[@]}" <<'PY' || fail "the wheels' tags (above)"
import sys, sysconfig
from pip._vendor.packaging import tags
from pip._vendor.packaging.utils import parse_wheel_filename
wheels = sys.argv[1:]
from pip._vendor.packaging import _manylinux, _musllinux
def supported(platform, is_32bit, musl=None):
    """The platform tags pip takes on PLATFORM; with MUSL (1, 2), on a musl
    system such as Alpine, which has no glibc."""
    saved = sysconfig.get_platform, _manylinux._get_glibc_version, _musllinux._get_musl_version
    sysconfig.get_platform = lambda: platform
    if musl:
        _manylinux._get_glibc_version = lambda: (-1, -1)
        _musllinux._get_musl_version = lambda executable: _musllinux._MuslVersion(*musl)
    try:
        return set(tags._linux_platforms(is_32bit))
    finally:
        sysconfig.get_platform, _manylinux._get_glibc_version, _musllinux._get_musl_version = saved
# Debian 12 on each machine; the platform it runs on.
machines = {
    "x86-64 Debian": (supported("linux-x86_64", False), "x86_64"),
    "arm64 Debian": (supported("linux-aarch64", False), "aarch64"),
    "x86-64 Alpine (musl 1.2)": (supported("linux-x86_64", False, (1, 2)), "x86_64"),
    "arm64 Alpine (musl 1.2)": (supported("linux-aarch64", False, (1, 2)), "aarch64"),
    "Pi 1 or Zero (armv6l)": (supported("linux-armv6l", True), "armv6"),
    "Pi 2 or 3 (armv7l)": (supported("linux-armv7l", True), "armv6"),
    "32-bit Raspberry Pi OS on a 64-bit kernel": (supported("linux-aarch64", True), "armv6"),
    "Windows x64": ({"win_amd64"}, "win_amd64"),
}
problems = []
for machine, (platforms, meant) in machines.items():
    taken = [w for w in wheels if any(t.platform in platforms for t in parse_wheel_filename(w)[3])]
    if len(taken) != 1 or meant not in taken[0]:
        problems.append(f"{machine}: pip takes {taken}, not the {meant} wheel alone")
    else:
        print(f"{machine}: pip takes {taken[0]}")
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

# The end-to-end table, through the venv's smfexpand, then through python
# -m smfexpand; one build of the suite, whose program under test is
# build/wheel-check/tested, each in turn. The API on the fixtures, against
# that build's own (native) program.
suite=$root/build/wheel-suite
tested=$work/tested
cmake --preset release -B "$suite" -DSMFEXPAND_TESTED_PROGRAM="$tested" >/dev/null
cmake --build "$suite" -j 4 --target end_to_end_tests write_fixtures smfexpand smfexpand-batch >/dev/null
ln -s "$venv/bin/smfexpand" "$tested"
# Left out, as in .ci/run's static-programs: the test of an fclose that
# fails, made by LD_PRELOADing a library, which no static program loads.
run_suite() {  # run_suite WHAT
  timeout 600 "$suite/tests/end_to_end_tests" --gtest_brief=1 --gtest_filter='-CloseFailure.*' >"$work/suite.log" 2>&1 ||
    { tail -n 40 "$work/suite.log"; fail "the end-to-end table through $1 fails"; }
  grep -E '^\[  PASSED  \] [0-9]+ tests' "$work/suite.log" | sed "s|^|$1: |"
}
run_suite "the venv's smfexpand"
rm "$tested"
printf '#!/bin/sh\nexec "%s" -m smfexpand "$@"\n' "$venv/bin/python" >"$tested"
chmod 755 "$tested"
run_suite "python -m smfexpand"
# The API's types, as mypy --strict finds them in the venv (py.typed): a
# right use passes, and each wrong one fails.
mypy=(timeout 300 mypy --strict --cache-dir "$work/mypy-cache" --python-executable "$venv/bin/python")
"${mypy[@]}" "$here/test_wheel_types.py" || fail "mypy finds faults in a right use of the API (above)"
for wrong in 'name: str = smfexpand.run("a", "b").code' 'smfexpand.expand("text")' \
  'smfexpand.run("a")' 'smfexpand.Refused(-8, ["x"]).code.upper()' \
  'smfexpand.run_batch(["a"], "b", jobs="4")' 'name: str = smfexpand.run_batch("a", "b").code' \
  'smfexpand.run_batch(["a"], "b", True)' 'smfexpand.nosuch'; do
  printf 'import smfexpand\n%s\n' "$wrong" >"$work/wrong.py"
  if "${mypy[@]}" "$work/wrong.py" >"$work/mypy.out" 2>&1; then
    fail "mypy passes $wrong: the wheel's types say nothing"
  fi
  grep -q '^.*wrong.py:2: error' "$work/mypy.out" || fail "mypy on $wrong: $(cat "$work/mypy.out")"
done
echo "the API's types: mypy --strict passes a right use through the installed py.typed, and fails 8 wrong ones"

mkdir -p "$work/fixtures"
timeout 120 "$suite/tests/helpers/write_fixtures" "$root/examples" "$work/fixtures"
timeout 600 prlimit --fsize=100000000 "$venv/bin/python" "$here/test_wheel_api.py" \
  "$suite/smfexpand" "$work/fixtures" "$work/api" "$suite/smfexpand-batch" ||
  fail "the API's results differ from the native programs' (above)"
