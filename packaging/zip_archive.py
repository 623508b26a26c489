# SPDX-License-Identifier: MIT
"""Zip archives that the same inputs always make alike (the Python wheel, the
NuGet package): every entry with one fixed time, its mode, compressed;
written beside the target and renamed into place, so that a failed run never
leaves half an archive under the final name."""

from __future__ import annotations

import os
import zipfile
from pathlib import Path
from typing import Iterable

# The earliest time a zip entry can hold.
ENTRY_TIME = (1980, 1, 1, 0, 0, 0)


def write_zip(path: Path, entries: Iterable[tuple[str, bytes, int]]) -> None:
    """path as a zip of (name, content, file mode) entries, in their order."""
    partial = path.with_name(path.name + ".partial")
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data, mode in entries:
            entry = zipfile.ZipInfo(name, ENTRY_TIME)
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data)
    os.replace(partial, path)
