# SPDX-License-Identifier: MIT
"""Procedure lines for every source file under a folder, scanned in worker
processes: with Dask, on a LocalCluster of worker processes (Debian:
python3-distributed), or with the standard library's ProcessPoolExecutor.

    python3 folder_lines.py FOLDER [--with dask|processes] [--workers 2]

It prints what `corvale lines` prints for the same files, in the order of
their paths: PATH:LINE: TEXT for each reported line.

Each process that imports corvale_parsers loads the library with a result
list of its own, so scans in different processes never wait for each other
(within one process the package's lock takes them one at a time): a host
scales past one core by processes, as here, not by threads.
"""

from __future__ import annotations

import argparse
import os
import sys
from concurrent.futures import ProcessPoolExecutor
from typing import Callable, Iterable, Optional

import corvale_parsers

# The scanner for each extension, as the corvale program chooses them.
SCANNERS: dict[str, Callable[[str], list[int]]] = {
    **dict.fromkeys([".vb", ".bas", ".cls", ".frm", ".ctl"], corvale_parsers.parse_vb),
    **dict.fromkeys([".c", ".h", ".cc", ".cpp", ".cxx", ".c++", ".hpp", ".hh", ".hxx", ".inl", ".cs"],
                    corvale_parsers.parse_c),
}


def scanner_for(path: str) -> Optional[Callable[[str], list[int]]]:
    return SCANNERS.get(os.path.splitext(path)[1].lower())


def source_files(folder: str) -> list[str]:
    """The files under folder that have a scanner, in the order of their paths."""
    found = []
    for parent, folders, names in os.walk(folder):
        folders.sort()
        found += [os.path.join(parent, name) for name in names if scanner_for(name)]
    return sorted(found)


def decoded(data: bytes) -> str:
    # UTF-8 (a byte order mark dropped), else the Windows code page older
    # Visual Basic sources are written in.
    try:
        return data.decode("utf-8-sig")
    except UnicodeDecodeError:
        return data.decode("cp1252", errors="replace")


def scan_file(path: str) -> list[str]:
    """PATH:LINE: TEXT for each line the file's scanner reports. Runs in a
    worker process, which loads the library on its first scan."""
    with open(path, "rb") as source:
        text = decoded(source.read())
    lines = text.split("\n")
    return [f"{path}:{line}: {lines[line - 1].removesuffix(chr(13))}" for line in scanner_for(path)(text)]


def with_dask(paths: list[str], workers: int) -> Iterable[list[str]]:
    from dask.distributed import Client, LocalCluster

    # Worker processes of one thread each, on the loopback address, without
    # the dashboard.
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      host="127.0.0.1", dashboard_address=None) as cluster, Client(cluster) as client:
        return client.gather(client.map(scan_file, paths))


def with_processes(paths: list[str], workers: int) -> Iterable[list[str]]:
    with ProcessPoolExecutor(max_workers=workers) as pool:
        # Files in batches: a scan takes far less than sending a task.
        return list(pool.map(scan_file, paths, chunksize=max(1, len(paths) // (4 * workers))))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--with", dest="runner", choices=["dask", "processes"], default="processes")
    parser.add_argument("--workers", type=int, default=2)
    arguments = parser.parse_args()
    paths = source_files(arguments.folder)
    run = with_dask if arguments.runner == "dask" else with_processes
    for reported in run(paths, arguments.workers):
        sys.stdout.writelines(line + "\n" for line in reported)


if __name__ == "__main__":
    main()
