"""run(), expand(), run_batch(), Result, BatchResult and Refused: the API of
smfexpand, which the package imports on first use."""

from __future__ import annotations

import os
import subprocess
import tempfile
from typing import List, NamedTuple, Optional, Sequence, Union

from smfexpand import _code, batch_program, program

StrPath = Union[str, "os.PathLike[str]"]


class Result(NamedTuple):
    """What one run gave: the tool's code and its lines.

    ``code`` is 0 for success, else the tool's own code, -1 to -22 (the
    table of the README), on every platform: a POSIX shell sees -1 as 255,
    but ``code`` is -1. ``lines`` are the lines it printed on standard
    output (every diagnostic goes there), without their line ends.
    """

    code: int
    lines: List[str]


class Refused(Exception):
    """``expand`` was given a file the tool refuses: ``code`` is its code
    (-1 to -22), ``lines`` its diagnostic lines."""

    def __init__(self, code: int, lines: Sequence[str]) -> None:
        self.code = code
        self.lines = list(lines)
        detail = "; ".join(self.lines) or "no diagnostic"
        super().__init__(f"smfexpand refused the file (code {code}): {detail}")


def run(source: StrPath, dest: StrPath) -> Result:
    """Runs ``smfexpand SOURCE DEST``: DEST is written as the program
    writes it (after a failure, it keeps what was written before it)."""
    done = subprocess.run(
        [program(), os.fspath(source), os.fspath(dest)],
        stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE,
        check=False,
    )
    text = done.stdout.decode("utf-8", "surrogateescape")
    return Result(_code(done.returncode), text.splitlines())


def expand(data: bytes) -> bytes:
    """The expanded copy of a whole file held in memory.

    Raises ``Refused`` (with ``.code`` and ``.lines``) where the tool
    refuses the file. The bytes pass through two files in a temporary
    folder that only this user can read, removed afterwards.
    """
    with tempfile.TemporaryDirectory(prefix="smfexpand-") as folder:
        source = os.path.join(folder, "source.mid")
        dest = os.path.join(folder, "dest.mid")
        with open(source, "wb") as f:
            f.write(data)
        result = run(source, dest)
        if result.code != 0:
            raise Refused(result.code, result.lines)
        with open(dest, "rb") as f:
            return f.read()


class BatchResult(NamedTuple):
    """What one run of ``smfexpand-batch`` gave.

    ``code`` is its exit status: 0 every file expanded or kept, 1 some file
    refused or not read or written, 2 a usage or set-up error (nothing
    written), 130 interrupted. ``summary`` is the one line it printed on
    standard output ("2 expanded, 0 refused, ...", empty where it printed
    none); ``lines`` the lines it told on standard error (each file not
    expanded or kept, with the copier's lines below it; an error), without
    their line ends.
    """

    code: int
    summary: str
    lines: List[str]


def run_batch(
    sources: Union[StrPath, Sequence[StrPath]],
    dest_dir: Optional[StrPath] = None,
    *,
    jobs: Optional[int] = None,
    report: Optional[StrPath] = None,
    overwrite: bool = False,
    check: bool = False,
) -> BatchResult:
    """Runs ``smfexpand-batch [OPTIONS] SOURCE... DEST_DIR`` (with
    ``check``, ``smfexpand-batch --check [OPTIONS] SOURCE...``, which takes
    no ``dest_dir``). ``sources`` is one path or a sequence of them; each is
    given after ``--``, so that a name beginning with a dash is a name.
    Raises ``FileNotFoundError`` where the wheel holds no smfexpand-batch.
    """
    if isinstance(sources, (str, os.PathLike)):
        sources = [sources]
    if check == (dest_dir is not None):
        raise ValueError("run_batch takes a dest_dir, or check=True, and not both")
    args = [batch_program()]
    if check:
        args.append("--check")
    if jobs is not None:
        args += ["--jobs", str(jobs)]
    if report is not None:
        args += ["--report", os.fspath(report)]
    if overwrite:
        args.append("--overwrite")
    args += ["--", *(os.fspath(s) for s in sources)]
    if dest_dir is not None:
        args.append(os.fspath(dest_dir))
    done = subprocess.run(
        args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        check=False,
    )
    if done.returncode < 0:
        # subprocess gives -N for a child killed by signal N (POSIX).
        raise RuntimeError(f"smfexpand-batch was killed by signal {-done.returncode}")
    out = done.stdout.decode("utf-8", "surrogateescape").splitlines()
    err = done.stderr.decode("utf-8", "surrogateescape").splitlines()
    return BatchResult(done.returncode, out[-1] if out else "", err)
