#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the starting inputs of the fuzz targets from the files in examples/.

The targets read their input as UTF-16 units, low byte first, cut at each NUL
unit into texts (fuzz/fuzz_input.hpp). Inputs written here:

  corpus/parse_vb/example-<file>  each Visual Basic example as one text
  corpus/parse_vb/examples-joined every Visual Basic example, NUL between them
  corpus/parse_c/...              the same for the C-family examples
  corpus/replace/example-<file>   text NUL find NUL with: the example, its most
                                  frequent identifier, and a longer name
  corpus/replace/example-<file>-empty-find
                                  text NUL NUL with
  corpus/<target>_differential/   the same inputs as <target>'s
  corpus/replace_differential/ends-inside-a-word-<find>-<units>
                                  a text of spaces ending in x<find>, an
                                  occurrence that is no whole word, its
                                  output <units> long: at every distance
                                  around the first block's capacity

Only files named example-*, examples-* and ends-inside-a-word-* belong to this script; anything else
in a corpus folder (inputs that once found a fault) is left alone.

Usage: make_fuzz_corpus.py [--check] ROOT [TARGET...]
ROOT is the project's source folder; TARGETs (parse_vb, parse_c, replace and
their *_differential)
limit the work to those targets' starting inputs. With --check, writes nothing and fails
when a starting input is missing or differs.
"""
import collections
import pathlib
import re
import sys

VISUAL_BASIC = {".bas", ".cls", ".frm", ".ctl", ".vb"}
C_FAMILY = {".c", ".h", ".cc", ".cpp", ".cxx", ".hpp", ".hh", ".cs"}
NUL = "\0"


def utf16(text: str) -> bytes:
    return text.encode("utf-16-le")


def most_frequent_identifier(text: str) -> str:
    words = collections.Counter(re.findall(r"[A-Za-z_][A-Za-z0-9_]+", text))
    return min(words.items(), key=lambda item: (-item[1], item[0]))[0]


def scanner_inputs(examples):
    starting_inputs = {}
    for path, text in examples:
        starting_inputs[f"example-{path.name}"] = utf16(text)
    if len(examples) > 1:
        starting_inputs["examples-joined"] = utf16(NUL.join(text for _, text in examples))
    return starting_inputs


# The output's first block holds this many units (and the terminator).
FIRST_CAPACITY = 4000


def ending_inside_a_word():
    """Texts whose last occurrence is passed over, ending where the output is
    full, nearly full or just past full: the replacement must not grow for it."""
    inputs = {}
    for find, with_ in (("a", "b"), ("index", "idx")):
        longest = max(len(find), len(with_))
        for output in range(FIRST_CAPACITY - longest - 2, FIRST_CAPACITY + 2):
            text = " " * (output - len(find) - 1) + "x" + find
            inputs[f"ends-inside-a-word-{find}-{output}"] = utf16(NUL.join([text, find, with_]))
    return inputs


def starting_inputs(root: pathlib.Path):
    examples = [(path, path.read_text(encoding="utf-8-sig"))
                for path in sorted((root / "examples").iterdir()) if path.is_file()]
    visual_basic = [e for e in examples if e[0].suffix.lower() in VISUAL_BASIC]
    c_family = [e for e in examples if e[0].suffix.lower() in C_FAMILY]

    replace = {}
    for path, text in examples:
        find = most_frequent_identifier(text)
        replace[f"example-{path.name}"] = utf16(NUL.join([text, find, find + "_renamed"]))
        replace[f"example-{path.name}-empty-find"] = utf16(NUL.join([text, "", "x"]))

    families = {"parse_vb": scanner_inputs(visual_basic),
                "parse_c": scanner_inputs(c_family),
                "replace": replace}
    differential = {f"{name}_differential": dict(files) for name, files in families.items()}
    differential["replace_differential"].update(ending_inside_a_word())
    return {**families, **differential}


def main(argv):
    check = "--check" in argv
    arguments = [a for a in argv if a != "--check"]
    if not arguments:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(arguments[0])
    all_inputs = starting_inputs(root)
    targets = arguments[1:] or list(all_inputs)
    unknown = [t for t in targets if t not in all_inputs]
    if unknown:
        print("unknown targets:", *unknown, file=sys.stderr)
        return 2
    stale = []
    for target in targets:
        files = all_inputs[target]
        folder = root / "fuzz" / "corpus" / target
        for name, content in files.items():
            path = folder / name
            if check:
                if not path.is_file() or path.read_bytes() != content:
                    stale.append(str(path))
            else:
                folder.mkdir(parents=True, exist_ok=True)
                path.write_bytes(content)
    if stale:
        print("starting inputs missing or out of date (run tools/make_fuzz_corpus.py):", *stale,
              sep="\n  ", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
