"""CorvaleParsers from Python, through ctypes and the standard library alone.

    >>> import corvale_parsers
    >>> corvale_parsers.lines_vb("Sub Main()\\nEnd Sub\\nFunction F()\\nEnd Function\\n")
    [1, 3]
    >>> corvale_parsers.lines_c("int main(void)\\n{\\n}\\n")
    [1]
    >>> corvale_parsers.replace("int a = a1 + a;", "a", "b")
    'int b = a1 + b;'

The shared library is found, in this order: the path given to Library(); the
CORVALE_LIBRARY environment variable; this repository's build folders
(build/default, build/package); the system's library search
(ctypes.util.find_library, which sees installed packages).

Texts cross the boundary as NUL-terminated UTF-16: characters outside the
Basic Multilingual Plane become surrogate pairs (two units each, as the
library counts them), and lone surrogates pass through unchanged both ways.
A text holding a NUL character is refused, since the library would stop
reading at it.

The scanners share one result list inside the library. Each call here copies
that list into a Python list before it returns, under a lock, so the module's
functions may be called from any number of Python threads.
"""

import ctypes
import ctypes.util
import os
import sys
import threading
from pathlib import Path

__all__ = ["Library", "lines_vb", "lines_c", "replace", "library_path"]

_UNIT = ctypes.c_uint16
_UNITS = ctypes.POINTER(_UNIT)
_LINES = ctypes.POINTER(ctypes.c_int32)

if sys.platform == "win32":
    _FILE_NAME = "CorvaleParsers.dll"
elif sys.platform == "darwin":
    _FILE_NAME = "libCorvaleParsers.dylib"
else:
    _FILE_NAME = "libCorvaleParsers.so"

# One result list per loaded library, and a library file is loaded once per
# process however many Library objects name it: one lock serves them all.
_scan_lock = threading.Lock()


def library_path():
    """The path of the shared library the module would load, or None."""
    configured = os.environ.get("CORVALE_LIBRARY")
    if configured:
        return configured
    repository = Path(__file__).resolve().parents[2]
    for build in ("default", "package"):
        candidate = repository / "build" / build / "src" / _FILE_NAME
        if candidate.is_file():
            return str(candidate)
    return ctypes.util.find_library("CorvaleParsers")


def _to_units(text, name):
    if not isinstance(text, str):
        raise TypeError(f"{name} must be str, not {type(text).__name__}")
    if "\0" in text:
        raise ValueError(f"{name} contains a NUL character; the library reads up to the first one")
    encoded = text.encode("utf-16-le", "surrogatepass") + b"\0\0"
    return (_UNIT * (len(encoded) // 2)).from_buffer_copy(encoded)


class Library:
    """One loaded CorvaleParsers shared library."""

    def __init__(self, path=None):
        path = path or library_path()
        if not path:
            raise OSError(
                f"CorvaleParsers not found: set CORVALE_LIBRARY to the path of {_FILE_NAME}")
        self.path = path
        # The exports are cdecl on every platform, which is what CDLL calls.
        self._dll = ctypes.CDLL(path)
        for scanner in (self._dll.parse_vb, self._dll.parse_c):
            scanner.argtypes = [_UNITS]
            scanner.restype = _LINES
        self._dll.parser_clear.argtypes = []
        self._dll.parser_clear.restype = None
        # A plain address, so that the very pointer goes back to free_string.
        self._dll.replace.argtypes = [_UNITS, _UNITS, _UNITS]
        self._dll.replace.restype = ctypes.c_void_p
        self._dll.free_string.argtypes = [ctypes.c_void_p]
        self._dll.free_string.restype = None

    def _scan(self, scanner, text):
        units = _to_units(text, "text")
        with _scan_lock:
            found = scanner(units)
            if not found:
                raise MemoryError("CorvaleParsers could not obtain memory for the scan")
            # The list is the library's and the next scan reuses it: copy it out now.
            return found[1:found[0] + 1]

    def lines_vb(self, text):
        """Lines (1-based) on which Visual Basic procedures begin."""
        return self._scan(self._dll.parse_vb, text)

    def lines_c(self, text):
        """Lines (1-based) on which C, C++ and C# function bodies open."""
        return self._scan(self._dll.parse_c, text)

    def replace(self, text, find, with_):
        """text with every whole-word occurrence of find replaced by with_."""
        units = _to_units(text, "text")
        find_units = _to_units(find, "find")
        with_units = _to_units(with_, "with_")
        if not find:
            raise ValueError("find must not be empty")
        address = self._dll.replace(units, find_units, with_units)
        if not address:
            raise MemoryError("CorvaleParsers could not obtain memory for the replacement")
        try:
            result = ctypes.cast(address, _UNITS)
            length = 0
            while result[length]:
                length += 1
            return ctypes.string_at(address, 2 * length).decode("utf-16-le", "surrogatepass")
        finally:
            self._dll.free_string(address)


_default = None
_default_lock = threading.Lock()


def _library():
    global _default
    with _default_lock:
        if _default is None:
            _default = Library()
        return _default


def lines_vb(text):
    """Lines (1-based) on which Visual Basic procedures begin in text."""
    return _library().lines_vb(text)


def lines_c(text):
    """Lines (1-based) on which C, C++ and C# function bodies open in text."""
    return _library().lines_c(text)


def replace(text, find, with_):
    """text with every whole-word occurrence of find replaced by with_."""
    return _library().replace(text, find, with_)
