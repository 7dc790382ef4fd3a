"""smfexpand: copies a Standard MIDI File so that every channel event
carries its own status byte (running status expanded), every track's length
rewritten.

The wheel holds the released program itself: pip puts it on PATH as
``smfexpand``. This module runs that same program:

- ``run(source, dest)`` runs ``smfexpand SOURCE DEST`` and gives its code
  (0, or the tool's own negative code, -1 to -22) and its lines;
- ``expand(data)`` gives the expanded bytes of a file held in memory, or
  raises ``Refused`` with the code and lines of the refusal.
"""

from __future__ import annotations

import os
import subprocess
import sys
import tempfile
from importlib import metadata
from pathlib import Path
from typing import List, NamedTuple, Sequence, Union

__all__ = ["Refused", "Result", "expand", "program", "run"]
__version__ = "@VERSION@"

StrPath = Union[str, "os.PathLike[str]"]

_NAME = "smfexpand.exe" if os.name == "nt" else "smfexpand"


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


def program() -> str:
    """The path of the program that this installation put on PATH.

    Found through this installation's own record of its files (its
    .dist-info RECORD), so that it is the wheel's program wherever pip put
    the scripts (a venv, --user, --prefix, --target), never another
    ``smfexpand`` found on PATH.
    """
    here = Path(__file__).resolve().parent
    info = here.parent / f"smfexpand-{__version__}.dist-info"
    for file in metadata.Distribution.at(info).files or ():
        if file.name == _NAME and file.parts[0] != "smfexpand":
            path = Path(file.locate()).resolve()
            if path.is_file():
                return str(path)
    raise FileNotFoundError(
        f"smfexpand: this installation's record ({info}) names no {_NAME}: "
        "reinstall the wheel"
    )


def _code(status: int) -> int:
    """The tool's code from a child's exit status."""
    if status < 0:
        # subprocess gives -N for a child killed by signal N (POSIX), which
        # would read as one of the tool's own codes.
        raise RuntimeError(f"smfexpand was killed by signal {-status}")
    if os.name == "nt":
        # Windows gives the whole code, as an unsigned 32-bit number.
        return status - (1 << 32) if status >= 1 << 31 else status
    # POSIX gives it modulo 256; the tool exits with 0 or a negative code.
    return status - 256 if status > 127 else status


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


def main(argv: Sequence[str] | None = None) -> int:
    """``python -m smfexpand SOURCE DEST``: the program itself, with the
    same arguments, standard streams and exit code. On POSIX it replaces
    this process; on Windows it runs as a child, whose whole code is
    returned."""
    args = list(sys.argv[1:] if argv is None else argv)
    path = program()
    if os.name != "nt":
        sys.stdout.flush()
        os.execv(path, [path, *args])
    return _code(subprocess.run([path, *args], check=False).returncode)
