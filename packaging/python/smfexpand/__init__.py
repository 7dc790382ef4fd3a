"""smfexpand: copies a Standard MIDI File so that every channel event
carries its own status byte (running status expanded), every track's length
rewritten.

The wheel holds the released program itself: pip puts it on PATH as
``smfexpand``. This module runs that same program:

- ``run(source, dest)`` runs ``smfexpand SOURCE DEST`` and gives its code
  (0, or the tool's own negative code, -1 to -22) and its lines;
- ``expand(data)`` gives the expanded bytes of a file held in memory, or
  raises ``Refused`` with the code and lines of the refusal;
- ``run_batch(sources, dest_dir)`` runs ``smfexpand-batch``, where the
  wheel holds it (the Windows one), and gives its exit status, its summary
  line and the lines it told on standard error.
"""

from __future__ import annotations

import os
import sys

# Kept light, for `python -m smfexpand` starts this module first: run(),
# expand(), run_batch(), Result, BatchResult and Refused are in
# smfexpand._api, imported on first use (with subprocess, tempfile and
# typing).
TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Sequence

    from smfexpand._api import BatchResult, Refused, Result, expand, run, run_batch

__all__ = ["BatchResult", "Refused", "Result", "batch_program", "expand", "program",
           "run", "run_batch"]
__version__ = "@VERSION@"

_SUFFIX = ".exe" if os.name == "nt" else ""
_API = ("BatchResult", "Refused", "Result", "expand", "run", "run_batch")


# At run time alone: a type checker sees the API's names as imported above,
# and no other name.
if not TYPE_CHECKING:

    def __getattr__(name: str) -> object:
        if name in _API:
            from smfexpand import _api

            return getattr(_api, name)
        raise AttributeError(f"module 'smfexpand' has no attribute {name!r}")


def __dir__() -> list[str]:
    return sorted(set(globals()) | set(_API))


def program() -> str:
    """The path of the program that this installation put on PATH.

    Found through this installation's own record of its files (its
    .dist-info RECORD, read here without importlib.metadata, which costs
    more to import than the program takes to start), so that it is the
    wheel's program wherever pip put the scripts (a venv, --user, --prefix,
    --target), never another ``smfexpand`` found on PATH.
    """
    return _script("smfexpand")


def batch_program() -> str:
    """The path of ``smfexpand-batch`` as this installation put it on
    PATH, found as ``program()`` is; ``FileNotFoundError`` where the wheel
    holds none (the release's Linux programs are static, and
    smfexpand-batch is not made so)."""
    return _script("smfexpand-batch")


def _script(stem: str) -> str:
    name = stem + _SUFFIX
    site = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    record = os.path.join(site, f"smfexpand-{__version__}.dist-info", "RECORD")
    with open(record, encoding="utf-8") as f:
        for line in f:
            # PATH,HASH,SIZE: the hash and size hold no comma; a path that
            # does is quoted, as csv writes it.
            path = line.rstrip("\r\n").rsplit(",", 2)[0]
            if path.startswith('"') and path.endswith('"'):
                path = path[1:-1].replace('""', '"')
            parts = path.replace("\\", "/").split("/")
            if parts[-1] == name and parts[0] != "smfexpand":
                # Where RECORD says; else, for `pip install --target DIR`,
                # which writes RECORD for a prefix and then moves the
                # package to DIR and the scripts to DIR/bin, there.
                for found in (os.path.join(site, *parts), os.path.join(site, "bin", name),
                              os.path.join(site, "Scripts", name)):
                    if os.path.isfile(found):
                        return os.path.realpath(found)
    raise FileNotFoundError(
        f"smfexpand: this installation's record ({record}) names no {name}: "
        + ("this platform's wheel holds none" if stem != "smfexpand" else "reinstall the wheel")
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
    import subprocess

    return _code(subprocess.run([path, *args], check=False).returncode)
