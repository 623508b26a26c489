# SPDX-License-Identifier: MIT
"""Writes the binary wheel corvale_parsers-VERSION-py3-none-PLATFORM.whl: the
package's sources with a built library inside, from the standard library
alone (no setuptools, no wheel), as the binary distribution format lays a
wheel out: the files, then a .dist-info folder with METADATA, WHEEL, the
licence and RECORD.

    build_wheel.py --library FILE --version X.Y.Z --platform TAG --output FOLDER
    build_wheel.py --library FILE ... --platform manylinux --objdump objdump --machine x86_64

With --platform manylinux the tag is manylinux_2_N_MACHINE, N the highest
GLIBC_2.N symbol version the library needs (objdump -T), or the oldest that
installers know where it needs less; a library that needs
any other versioned library (the C++ runtime, libgcc_s) is refused, since a
manylinux wheel may count on glibc alone. The library goes into the package
under the name the package loads it by (_library.LIBRARY_NAME for the target
platform: --library-name).
"""

from __future__ import annotations

import argparse
import base64
import hashlib
import re
import subprocess
import sys
import tomllib
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "packaging"))
from zip_archive import write_zip  # noqa: E402  (the project's packaging folder, above)

PACKAGE = "corvale_parsers"


def manylinux_tag(library: Path, objdump: str, machine: str) -> str:
    dynamic_symbols = subprocess.run([objdump, "-T", str(library)], capture_output=True, text=True,
                                     check=True).stdout
    # The versions of the symbols it takes from other libraries: "(GLIBC_2.14) memcpy".
    needed = set(re.findall(r"\*UND\*\s+\S+\s+\(([A-Z]+)_(\d+(?:\.\d+)*)\)", dynamic_symbols))
    others = sorted({f"{name}_{version}" for name, version in needed if name != "GLIBC"})
    if others:
        sys.exit(f"{library}: needs {', '.join(others)} beside glibc: link the C++ runtime statically "
                 "(-static-libstdc++ -static-libgcc, CORVALE_STATIC_RUNTIME=ON)")
    glibc = [tuple(int(part) for part in version.split(".")) for name, version in needed if name == "GLIBC"]
    if not glibc:
        sys.exit(f"{library}: objdump -T lists no GLIBC_ symbol version")
    # The oldest tag installers know: glibc 2.5 on x86, 2.17 elsewhere (PEP 600).
    oldest = (2, 5) if machine in ("x86_64", "i686") else (2, 17)
    major, minor = max(max(glibc)[:2], oldest)
    return f"manylinux_{major}_{minor}_{machine}"


def metadata(project: dict, version: str, readme: str) -> str:
    fields = [
        ("Metadata-Version", "2.1"),
        ("Name", project["name"]),
        ("Version", version),
        ("Summary", project["description"]),
        ("License", project["license"]["text"]),
        ("Requires-Python", project["requires-python"]),
        *(("Classifier", classifier) for classifier in project.get("classifiers", [])),
        ("Description-Content-Type", "text/markdown"),
    ]
    return "".join(f"{name}: {value}\n" for name, value in fields) + "\n" + readme


def record_line(name: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}\n"


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", type=Path, required=True, help="the built shared library")
    parser.add_argument("--library-name", required=True, help="its name inside the package")
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--platform", required=True, help="the platform tag, or manylinux to derive it")
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--machine", default="x86_64")
    parser.add_argument("--licence", type=Path, default=HERE.parent.parent / "LICENSE")
    parser.add_argument("--output", type=Path, required=True, help="the folder to write the wheel into")
    arguments = parser.parse_args()

    project = tomllib.loads((HERE / "pyproject.toml").read_text(encoding="utf-8"))["project"]
    # The version is the build's (the project's one place for it); the source
    # package's pyproject.toml must say the same.
    if project["version"] != arguments.version:
        sys.exit(f"{HERE / 'pyproject.toml'}: version {project['version']}, the project is {arguments.version}")
    platform = arguments.platform
    if platform == "manylinux":
        platform = manylinux_tag(arguments.library, arguments.objdump, arguments.machine)
    tag = f"py3-none-{platform}"
    dist_info = f"{PACKAGE}-{arguments.version}.dist-info"

    files: list[tuple[str, bytes, int]] = []
    for source in sorted((HERE / "src" / PACKAGE).iterdir()):
        if source.is_file() and (source.suffix == ".py" or source.name == "py.typed"):
            files.append((f"{PACKAGE}/{source.name}", source.read_bytes(), 0o644))
    files.append((f"{PACKAGE}/{arguments.library_name}", arguments.library.read_bytes(), 0o755))
    readme = (HERE / project["readme"]).read_text(encoding="utf-8")
    files.append((f"{dist_info}/METADATA", metadata(project, arguments.version, readme).encode(), 0o644))
    wheel = (f"Wheel-Version: 1.0\nGenerator: {PACKAGE} build_wheel.py\n"
             f"Root-Is-Purelib: false\nTag: {tag}\n")
    files.append((f"{dist_info}/WHEEL", wheel.encode(), 0o644))
    files.append((f"{dist_info}/LICENSE", arguments.licence.read_bytes(), 0o644))
    record = "".join(record_line(name, data) for name, data, _ in files) + f"{dist_info}/RECORD,,\n"
    files.append((f"{dist_info}/RECORD", record.encode(), 0o644))

    arguments.output.mkdir(parents=True, exist_ok=True)
    path = arguments.output / f"{PACKAGE}-{arguments.version}-{tag}.whl"
    write_zip(path, files)
    print(path)


if __name__ == "__main__":
    main()
