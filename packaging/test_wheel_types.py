"""The installed wheel's API as a type checker sees it (PEP 561, py.typed):
check-wheels.sh runs mypy --strict on this file with the venv's python,
and on wrong uses, which must fail. Never run."""

import smfexpand

result: smfexpand.Result = smfexpand.run("song.mid", "song-expanded.mid")
code: int = result.code
lines: list[str] = result.lines
expanded: bytes = smfexpand.expand(b"MThd")
try:
    smfexpand.expand(expanded)
except smfexpand.Refused as refused:
    refused_code: int = refused.code
    refused_lines: list[str] = refused.lines
path: str = smfexpand.program()
batch: smfexpand.BatchResult = smfexpand.run_batch(["in", "more.mid"], "out", jobs=4,
                                                   report="report.csv", overwrite=True)
batch_code: int = batch.code
summary: str = batch.summary
told: list[str] = batch.lines
checked: smfexpand.BatchResult = smfexpand.run_batch("in", check=True)
batch_path: str = smfexpand.batch_program()
