# SPDX-License-Identifier: MIT
"""How long corvale_parsers.replace takes on a folder of sources read as one
text, beside str.replace of the same word on the same text.

    python3 bench/replace_speed.py FOLDER [WORD] [RUNS]

Reads every file under FOLDER (in path order, as UTF-8) into one text and
prints the best of RUNS timings of each (str.replace does no whole-word test:
it is the floor of what a Python host pays for a new string this long).
"""

from __future__ import annotations

import sys
import time
from pathlib import Path
from typing import Callable

import corvale_parsers


def best_seconds(call: Callable[[], str], runs: int) -> float:
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def main(folder: str, word: str = "ngx_event_pipe_write_chain_to_temp_file", runs: str = "20") -> None:
    text = "".join(path.read_text(encoding="utf-8")
                   for path in sorted(Path(folder).rglob("*")) if path.is_file())
    with_ = word + "_renamed"
    if corvale_parsers.replace(text, word, with_) != text.replace(word, with_):
        print("note: the whole-word result differs from str.replace's")
    library = best_seconds(lambda: corvale_parsers.replace(text, word, with_), int(runs))
    python = best_seconds(lambda: text.replace(word, with_), int(runs))
    print(f"text: {len(text):,} characters; {word!r} occurs {text.count(word)} times")
    print(f"corvale_parsers.replace: {library * 1000:8.2f} ms")
    print(f"str.replace:             {python * 1000:8.2f} ms")
    print(f"ratio:                   {library / python:8.2f}")


if __name__ == "__main__":
    main(*sys.argv[1:])
