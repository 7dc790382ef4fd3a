"""run(), expand(), Result and Refused: the API of smfexpand, which the
package imports on first use."""

from __future__ import annotations

import os
import subprocess
import tempfile
from typing import List, NamedTuple, Sequence, Union

from smfexpand import _code, program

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
