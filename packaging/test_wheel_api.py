"""The installed wheel's API against the native program, on every fixture:
  python test_wheel_api.py NATIVE FIXTURES SCRATCH
(run by check-wheels.sh with the venv's python). For each NAME.mid of
FIXTURES (tests/helpers/write_fixtures), smfexpand.run gives the code, lines and
DEST that NATIVE gives, and smfexpand.expand the same bytes, or Refused
with the same code and lines. Then the cases of run() that no fixture
holds: SOURCE as DEST, a missing SOURCE, DEST in a missing folder; and
the code read from an exit status on POSIX and on Windows.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import smfexpand

native, fixtures, scratch = sys.argv[1:]
scratch = Path(scratch)
shutil.rmtree(scratch, ignore_errors=True)
scratch.mkdir(parents=True)
problems = []


def run_native(source, dest):
    done = subprocess.run([native, source, dest], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60, check=False)
    assert done.stderr == b"", done.stderr
    status = done.returncode
    code = status - 256 if status > 127 else status
    return code, done.stdout.decode().splitlines()


def read(path):
    return path.read_bytes() if path.exists() else None


def check(what, got, want):
    if got != want:
        problems.append(f"{what}: {got!r}, the native program's {want!r}")


sources = sorted(Path(fixtures).glob("*.mid"))
codes = set()
for source in sources:
    name = source.stem
    native_dest, api_dest = scratch / f"{name}.native.mid", scratch / f"{name}.api.mid"
    code, lines = run_native(source, native_dest)
    codes.add(code)
    result = smfexpand.run(source, api_dest)
    check(f"{name}: run()", (result.code, result.lines), (code, lines))
    check(f"{name}: run()'s DEST", read(api_dest), read(native_dest))
    try:
        expanded = smfexpand.expand(source.read_bytes())
        check(f"{name}: expand()", expanded, read(native_dest))
        check(f"{name}: expand() returned, so the code", 0, code)
    except smfexpand.Refused as refused:
        check(f"{name}: expand() refused", (refused.code, refused.lines), (code, lines))

# What the fixtures hold: successes and refusals, with more than one code.
if len(sources) < 10 or 0 not in codes or len(codes) < 3:
    problems.append(f"the fixtures ({len(sources)}) gave the codes {sorted(codes)}: too few to test")

example = scratch / "example.mid"
shutil.copy(sources[0], example)
cases = {
    "SOURCE as DEST": (example, example),
    "SOURCE as DEST, another name": (example, scratch / "." / "x" / ".." / "example.mid"),
    "a missing SOURCE": (scratch / "missing.mid", scratch / "out.mid"),
    "DEST in a missing folder": (example, scratch / "no" / "out.mid"),
}
(scratch / "x").mkdir()
for what, (source, dest) in cases.items():
    code, lines = run_native(source, dest)
    result = smfexpand.run(source, dest)
    check(f"run(): {what}", (result.code, result.lines), (code, lines))
    codes.add(code)
for code in (-2, -3, -4):
    if code not in codes:
        problems.append(f"no case gave {code}")
if not isinstance(smfexpand.run(example, scratch / "again.mid"), smfexpand.Result):
    problems.append("run() gives no Result")
if Path(smfexpand.program()).resolve() != Path(sys.prefix, "bin", "smfexpand").resolve():
    problems.append(f"program() is {smfexpand.program()}, not the venv's")

# The code from an exit status, on each platform: POSIX gives it modulo
# 256, Windows as an unsigned 32-bit number; a signal is no code.
statuses = {"posix": [(0, 0), (255, -1), (248, -8), (234, -22)],
            "nt": [(0, 0), (4294967295, -1), (4294967288, -8), (4294967274, -22)]}
real_name = os.name
try:
    for name, pairs in statuses.items():
        os.name = name
        for status, code in pairs:
            if smfexpand._code(status) != code:
                problems.append(f"status {status} on {name}: code {smfexpand._code(status)}, not {code}")
    os.name = "posix"
    try:
        smfexpand._code(-9)
        problems.append("a child killed by signal 9 gives a code")
    except RuntimeError as killed:
        if "signal 9" not in str(killed):
            problems.append(f"a child killed by signal 9: {killed}")
finally:
    os.name = real_name

for p in problems:
    print(f"test_wheel_api: {p}", file=sys.stderr)
if problems:
    sys.exit(1)
print(f"the API: run() and expand() give the native program's results on {len(sources)} fixtures "
      f"(codes {sorted(codes)}) and {len(cases)} more cases")
