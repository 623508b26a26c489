# SPDX-License-Identifier: MIT
"""CorvaleParsers from Python, through ctypes and the standard library alone.

    >>> import corvale_parsers
    >>> corvale_parsers.parse_vb("Sub Main()\\nEnd Sub\\nFunction F()\\nEnd Function\\n")
    [1, 3]
    >>> corvale_parsers.parse_c("int main(void)\\n{\\n}\\n")
    [1]
    >>> corvale_parsers.replace("int a = a1 + a;", "a", "b")
    'int b = a1 + b;'

The shared library is the file named by the CORVALE_LIBRARY environment
variable when it is set, else the copy inside the package (a wheel carries
one), else the one the platform's own search finds (see
corvale_parsers._library); Library(path) loads a given file. A named or
bundled file that cannot be loaded is an OSError that names it.

Threads: the scanners share one result list inside the library. Every scan
made through this package runs under one lock, held until the list has been
copied into a Python list, so any number of Python threads may call it.
The lock is the package's, so it serialises every caller that imports this
package in the interpreter; code that calls the library by other means in
the same process has to be kept off the scanners by its host. replace shares
nothing and takes no lock.

Texts cross the boundary as NUL-terminated UTF-16: a character outside the
Basic Multilingual Plane is two units (a surrogate pair), as the library
counts them, and lone surrogates pass through unchanged both ways. A text
holding a NUL character is refused with ValueError, since the library would
stop reading at it; an empty find gives the text back.
"""

from __future__ import annotations

import codecs
import ctypes
import itertools
import threading
from typing import Any, Callable, Iterable, Optional, Tuple

from corvale_parsers._library import load_library

__all__ = ["Library", "parse_vb", "parse_c", "replace"]

_CODEC = "utf-16-le"
# Lone surrogates are units like any other to the library.
_ERRORS = "surrogatepass"
_UNIT_BYTES = 2
# Characters encoded at a time: small enough for the allocator to reuse.
_SLICE = 1 << 15

# One result list per loaded library, and a file is loaded once per process
# however many Library objects name it: one lock serves them all.
_scan_lock = threading.Lock()


def _units(text: str, name: str) -> Tuple["ctypes.Array[ctypes.c_char]", int]:
    """text as the library reads it, UTF-16 units and a NUL terminator in a
    buffer of its own, and its length in units.

    The text is encoded a slice at a time into the one buffer: a long text
    then leaves no temporary copies as large as itself, whose memory the
    allocator would give back to the system after each call and fault in
    again on the next (which cost more than the encoding).
    """
    if not isinstance(text, str):
        raise TypeError(f"{name} must be str, not {type(text).__name__}")
    if "\0" in text:
        raise ValueError(f"{name} contains a NUL character; the library reads up to the first one")
    # One unit per character and the terminator, grown where characters
    # outside the BMP take two.
    size = _UNIT_BYTES * (len(text) + 1)
    buffer = ctypes.create_string_buffer(size)
    written = 0
    for start in range(0, len(text), _SLICE):
        part = text[start:start + _SLICE].encode(_CODEC, _ERRORS)
        needed = written + len(part) + _UNIT_BYTES * (max(len(text) - start - _SLICE, 0) + 1)
        if needed > size:
            size = needed
            ctypes.resize(buffer, size)
        ctypes.memmove(ctypes.addressof(buffer) + written, part, len(part))
        written += len(part)
    ctypes.memset(ctypes.addressof(buffer) + written, 0, _UNIT_BYTES)
    return buffer, written // _UNIT_BYTES


def _unit_at(address: int, index: int) -> int:
    return ctypes.c_uint16.from_address(address + _UNIT_BYTES * index).value


def _replaced_length(address: int, text_units: int, find_units: int, with_units: int,
                     most_occurrences: int) -> int:
    """The length in units of the text replace returned at address.

    The result is the text with some number k of its occurrences of find
    written as with, so its length is text_units + k * (with_units -
    find_units), and none of its units is NUL before the terminator. The
    possible lengths are tried from the shortest up: a candidate is read only
    once every shorter one has held a unit, so the result is at least that
    long and the read stays inside it. A replacement that lengthens the text
    starts at k = 0; one that shortens it at the most occurrences the text
    can hold.
    """
    step = with_units - find_units
    if step == 0:
        return text_units
    if step > 0:
        candidates: Iterable[int] = itertools.count(text_units, step)
    else:
        most = min(most_occurrences, text_units // -step)
        candidates = range(text_units + most * step, text_units + 1, -step)
    for length in candidates:
        if _unit_at(address, length) == 0:
            return length
    raise RuntimeError("the replaced text has no terminator where its length allows one")


class Library:
    """One loaded CorvaleParsers shared library."""

    def __init__(self, path: Optional[str] = None) -> None:
        self._dll, self.path = load_library(path)

    def _scan(self, scanner: Callable[[bytes], Any], text: str) -> list[int]:
        units, _ = _units(text, "text")
        with _scan_lock:
            found = scanner(units)
            if not found:
                raise MemoryError("CorvaleParsers could not obtain memory for the scan")
            # The list is the library's and the next scan reuses it: copy it out now.
            return found[1:found[0] + 1]

    def parse_vb(self, text: str) -> list[int]:
        """Lines (1-based) on which Visual Basic procedures begin."""
        return self._scan(self._dll.parse_vb, text)

    def parse_c(self, text: str) -> list[int]:
        """Lines (1-based) on which C, C++ and C# function bodies open."""
        return self._scan(self._dll.parse_c, text)

    def replace(self, text: str, find: str, with_: str) -> str:
        """text with every whole-word occurrence of find replaced by with_."""
        text_units, text_length = _units(text, "text")
        find_units, find_length = _units(find, "find")
        with_units, with_length = _units(with_, "with_")
        if not find:
            return text
        most_occurrences = 0
        if with_length < find_length:
            # Counted bytewise, the occurrences are never fewer than those the
            # library finds unit by unit; only a shortening replacement needs them.
            most_occurrences = ctypes.string_at(text_units, _UNIT_BYTES * text_length).count(
                ctypes.string_at(find_units, _UNIT_BYTES * find_length))
        address = self._dll.replace(text_units, find_units, with_units)
        if not address:
            raise MemoryError("CorvaleParsers could not obtain memory for the replacement")
        # Released before the result is decoded, so that its memory can hold it.
        del text_units
        try:
            length = _replaced_length(address, text_length, find_length, with_length, most_occurrences)
            # Decoded where it lies, without a copy into bytes first.
            units = (ctypes.c_char * (_UNIT_BYTES * length)).from_address(address)
            return codecs.decode(units, _CODEC, _ERRORS)
        finally:
            # Only the library's own allocator may release what it allocated.
            self._dll.free_string(address)


_default: Optional[Library] = None
_default_lock = threading.Lock()


def _default_library() -> Library:
    global _default
    with _default_lock:
        if _default is None:
            _default = Library()
        return _default


def parse_vb(text: str) -> list[int]:
    """Lines (1-based) on which Visual Basic procedures begin in text."""
    return _default_library().parse_vb(text)


def parse_c(text: str) -> list[int]:
    """Lines (1-based) on which C, C++ and C# function bodies open in text."""
    return _default_library().parse_c(text)


def replace(text: str, find: str, with_: str) -> str:
    """text with every whole-word occurrence of find replaced by with_.

    The search is exact and case-sensitive, left to right, without overlap;
    an occurrence is whole-word when neither neighbour is a word unit (a
    letter, a digit or an underscore, as the library classifies units). An
    empty find gives the text back.
    """
    return _default_library().replace(text, find, with_)
