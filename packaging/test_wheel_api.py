"""The installed wheel's API against the native program, on every fixture:
  python test_wheel_api.py NATIVE FIXTURES SCRATCH NATIVE_BATCH
(run by check-wheels.sh with the venv's python). For each NAME.mid of
FIXTURES (tests/helpers/write_fixtures), smfexpand.run gives the code, lines and
DEST that NATIVE gives, and smfexpand.expand the same bytes, or Refused
with the same code and lines. Then the cases of run() that no fixture
holds: SOURCE as DEST, a missing SOURCE, DEST in a missing folder; and
the code read from an exit status on POSIX and on Windows.

Then run_batch(): where the installed wheel holds no smfexpand-batch, it
and batch_program() raise FileNotFoundError naming it, and run_batch() is
held to NATIVE_BATCH (the native build's smfexpand-batch) as its program:
on FIXTURES, with --check and a report, kept and overwritten outputs, a
missing SOURCE, a SOURCE named with a leading dash, and the arguments it
refuses itself. Each gives the exit status, the summary (but its time),
the lines on standard error, the report and DEST_DIR that NATIVE_BATCH,
run with the same arguments, gives.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import smfexpand

native, fixtures, scratch, native_batch = sys.argv[1:]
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


# run_batch(): the wheel's smfexpand-batch, or, where it holds none (the
# static Linux wheels), the native one in its place once that is said.
from smfexpand import _api  # noqa: E402

try:
    smfexpand.batch_program()
except FileNotFoundError as missing:
    if "smfexpand-batch" not in str(missing):
        problems.append(f"batch_program() without smfexpand-batch: {missing}")
    try:
        smfexpand.run_batch(fixtures, scratch / "unused")
        problems.append("run_batch() ran with no smfexpand-batch installed")
    except FileNotFoundError:
        pass
    _api.batch_program = lambda: native_batch


def without_time(summary):
    return summary.rsplit("; ", 1)[0]


def tree(folder):
    if not folder.exists():
        return None
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


def run_native_batch(args):
    done = subprocess.run([native_batch, *args], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120, check=False)
    out = done.stdout.decode().splitlines()
    return done.returncode, without_time(out[-1] if out else ""), done.stderr.decode().splitlines()


# In their own folder, so that a relative name may begin with a dash.
batches = scratch / "batch"
batches.mkdir()
os.chdir(batches)
shutil.copy(sources[0], "-dash.mid")
batch_cases = [
    # (what, run_batch's arguments, the same run's arguments to the program,
    #  the folders the two write into, compared)
    ("the fixtures", (([fixtures], "api"), {"jobs": 1}),
     ["--jobs", "1", fixtures, "native"], ("api", "native")),
    ("the fixtures again, kept", (([fixtures], "api"), {"jobs": 1}),
     ["--jobs", "1", fixtures, "native"], ("api", "native")),
    ("the fixtures again, overwritten", (([fixtures], "api"), {"jobs": 1, "overwrite": True}),
     ["--jobs", "1", "--overwrite", fixtures, "native"], ("api", "native")),
    ("--check with a report", (([fixtures],), {"jobs": 1, "check": True, "report": "api.csv"}),
     ["--check", "--jobs", "1", "--report", "native.csv", fixtures], None),
    ("a missing SOURCE", ((["missing"], "api-missing"), {}),
     ["missing", "native-missing"], ("api-missing", "native-missing")),
    ("a SOURCE with a leading dash, as one path", (("-dash.mid", "api-dash"), {}),
     ["--", "-dash.mid", "native-dash"], ("api-dash", "native-dash")),
]
batch_codes = set()
for what, (args, options), native_args, folders in batch_cases:
    got = smfexpand.run_batch(*args, **options)
    want = run_native_batch(native_args)
    batch_codes.add(want[0])
    if not isinstance(got, smfexpand.BatchResult):
        problems.append(f"run_batch(): {what}: no BatchResult")
    check(f"run_batch(): {what}", (got.code, without_time(got.summary), got.lines), want)
    if folders:
        check(f"run_batch(): {what}: DEST_DIR", tree(Path(folders[0])), tree(Path(folders[1])))
    if "report" in options:
        check(f"run_batch(): {what}: the report", read(Path("api.csv")), read(Path("native.csv")))
# What the cases hold: the fixtures' refusals (1), a set-up error (2),
# a run that expands all (0).
if batch_codes != {0, 1, 2}:
    problems.append(f"the batch cases gave the codes {sorted(batch_codes)}, not 0, 1 and 2")
for what, call in {
    "no dest_dir and no check": lambda: smfexpand.run_batch([fixtures]),
    "a dest_dir with check": lambda: smfexpand.run_batch([fixtures], "x", check=True),
}.items():
    try:
        call()
        problems.append(f"run_batch() takes {what}")
    except ValueError:
        pass

for p in problems:
    print(f"test_wheel_api: {p}", file=sys.stderr)
if problems:
    sys.exit(1)
print(f"the API: run() and expand() give the native program's results on {len(sources)} fixtures "
      f"(codes {sorted(codes)}) and {len(cases)} more cases; run_batch() smfexpand-batch's "
      f"on {len(batch_cases)} cases")
