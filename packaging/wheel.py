#!/usr/bin/env python3
"""Writes one wheel of smfexpand, holding a released program:

  python3 packaging/wheel.py --version V --platform TAGS --program FILE \
      [--batch-program FILE] --homepage URL --contact ADDRESS --out DIR \
      [--notice FILE]...

TAGS is the wheel's platform tag, compressed tags joined by dots
(manylinux_2_17_aarch64.manylinux2014_aarch64.musllinux_1_1_aarch64).
FILE becomes the wheel's script (.data/scripts/smfexpand, smfexpand.exe for
a win_ tag), byte for byte, which pip puts on PATH unchanged; the package
smfexpand (packaging/python/) runs it. A --batch-program becomes the script
smfexpand-batch (smfexpand-batch.exe) beside it, where the release has one
for the platform. The licence (LICENSE) and each
notice go into .dist-info/licenses/, named by License-File.

Reproducible: every entry has the time of SOURCE_DATE_EPOCH (1980 at the
earliest, and to two seconds, as ZIP can say no better), fixed modes (0644, the program 0755),
no owner, and the entries come in a fixed order, the .dist-info last and
RECORD at its end. Prints the wheel's name.
"""

import argparse
import base64
import hashlib
import os
import sys
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PACKAGE = ROOT / "packaging" / "python"


def digest(data: bytes) -> str:
    """RECORD's hash: sha256, URL-safe base64 without padding."""
    raw = hashlib.sha256(data).digest()
    return "sha256=" + base64.urlsafe_b64encode(raw).rstrip(b"=").decode("ascii")


def metadata(version: str, homepage: str, contact: str, licences: list) -> bytes:
    readme = (PACKAGE / "README.md").read_text(encoding="utf-8")
    fields = [
        ("Metadata-Version", "2.1"),
        ("Name", "smfexpand"),
        ("Version", version),
        ("Summary", "Expands running status in Standard MIDI Files: the released "
                    "smfexpand program, as a command and a Python API"),
        ("Home-page", homepage),
        ("Author-email", f"smfexpand developers <{contact}>"),
        ("License", "MIT"),
        ("Project-URL", f"Homepage, {homepage}"),
        ("Keywords", "midi,smf,running-status,web-midi,music"),
        ("Classifier", "Development Status :: 5 - Production/Stable"),
        ("Classifier", "Environment :: Console"),
        ("Classifier", "Intended Audience :: Developers"),
        ("Classifier", "License :: OSI Approved :: MIT License"),
        ("Classifier", "Programming Language :: Python :: 3"),
        ("Classifier", "Topic :: Multimedia :: Sound/Audio :: MIDI"),
        ("Classifier", "Typing :: Typed"),
        ("Requires-Python", ">=3.8"),
        ("Description-Content-Type", "text/markdown; charset=UTF-8"),
    ] + [("License-File", name) for name in licences]
    head = "".join(f"{key}: {value}\n" for key, value in fields)
    return (head + "\n" + readme).encode("utf-8")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--platform", required=True)
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--batch-program", type=Path)
    parser.add_argument("--homepage", required=True)
    parser.add_argument("--contact", required=True)
    parser.add_argument("--notice", action="append", default=[], type=Path)
    parser.add_argument("--out", required=True, type=Path)
    args = parser.parse_args()

    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    # ZIP's time: UTC here, from 1980-01-01, in steps of two seconds.
    stamp = time.gmtime(max(epoch, 315532800) // 2 * 2)[:6]
    version, platform = args.version, args.platform
    windows = platform.startswith("win")
    data = f"smfexpand-{version}.data"
    info = f"smfexpand-{version}.dist-info"

    entries = []  # (name, bytes, executable)
    for name in ("__init__.py", "__main__.py", "_api.py", "py.typed"):
        text = (PACKAGE / "smfexpand" / name).read_bytes()
        entries.append((f"smfexpand/{name}", text.replace(b"@VERSION@", version.encode()), False))
    suffix = ".exe" if windows else ""
    entries.append((f"{data}/scripts/smfexpand{suffix}", args.program.read_bytes(), True))
    if args.batch_program:
        entries.append((f"{data}/scripts/smfexpand-batch{suffix}",
                        args.batch_program.read_bytes(), True))
    licences = ["LICENSE"] + [f"notices/{n.name}" for n in sorted(args.notice)]
    sources = [ROOT / "LICENSE"] + sorted(args.notice)
    for name, source in zip(licences, sources):
        entries.append((f"{info}/licenses/{name}", source.read_bytes(), False))
    entries.append((f"{info}/METADATA", metadata(version, args.homepage, args.contact, licences), False))
    tags = "".join(f"Tag: py3-none-{tag}\n" for tag in platform.split("."))
    wheel = ("Wheel-Version: 1.0\n"
             f"Generator: smfexpand packaging/wheel.py ({version})\n"
             "Root-Is-Purelib: false\n" + tags)
    entries.append((f"{info}/WHEEL", wheel.encode("ascii"), False))
    record = "".join(f"{name},{digest(body)},{len(body)}\n" for name, body, _ in entries)
    entries.append((f"{info}/RECORD", (record + f"{info}/RECORD,,\n").encode("utf-8"), False))

    out = args.out / f"smfexpand-{version}-py3-none-{platform}.whl"
    with zipfile.ZipFile(out, "w") as whl:
        for name, body, executable in entries:
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 3  # Unix: the modes below are read
            entry.external_attr = (0o100755 if executable else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            whl.writestr(entry, body, compresslevel=9)
    print(out.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
