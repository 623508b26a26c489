# SPDX-License-Identifier: MIT
"""Finding and loading the shared library, and declaring its five exports."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from typing import Optional, Tuple

# The library's file name where a host finds it installed (on ELF platforms
# the SONAME, which the runtime package ships without the development link),
# and the name of the copy a wheel carries inside the package.
if sys.platform == "win32":
    LIBRARY_NAME = "CorvaleParsers.dll"
elif sys.platform == "darwin":
    LIBRARY_NAME = "libCorvaleParsers.0.dylib"
else:
    LIBRARY_NAME = "libCorvaleParsers.so.0"

# Where a wheel puts its copy: beside this file.
BUNDLED_LIBRARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY_NAME)

_OVERRIDE = "CORVALE_LIBRARY"

_UNITS = ctypes.c_char_p  # a bytes object of UTF-16 units, passed without a copy
_LINES = ctypes.POINTER(ctypes.c_int32)


def _declare(dll: ctypes.CDLL) -> ctypes.CDLL:
    # The exports are cdecl on every platform, which is what CDLL calls.
    for scanner in (dll.parse_vb, dll.parse_c):
        scanner.argtypes = [_UNITS]
        scanner.restype = _LINES
    dll.parser_clear.argtypes = []
    dll.parser_clear.restype = None
    # A plain address, so that the very pointer goes back to free_string.
    dll.replace.argtypes = [_UNITS, _UNITS, _UNITS]
    dll.replace.restype = ctypes.c_void_p
    dll.free_string.argtypes = [ctypes.c_void_p]
    dll.free_string.restype = None
    return dll


def _load_file(path: str, why: str) -> Tuple[ctypes.CDLL, str]:
    try:
        return _declare(ctypes.CDLL(path)), path
    except OSError as failure:
        # ctypes' message is the loader's, which does not always name the file.
        raise OSError(f"CorvaleParsers: {path} ({why}) cannot be loaded: {failure}; "
                      f"set {_OVERRIDE} to the path of a CorvaleParsers library "
                      f"built for this platform") from None


def load_library(path: Optional[str] = None) -> Tuple[ctypes.CDLL, str]:
    """The library at path, else the one CORVALE_LIBRARY names, else the copy
    inside the package (a wheel carries one), else the one the platform finds
    (its loader's own search, then ctypes.util.find_library); with the path or
    name it was loaded by.

    A file that is named or bundled but cannot be loaded (another platform's
    build, a damaged copy) is an OSError naming it: the search does not go on
    to a library the caller did not choose.
    """
    if path:
        return _load_file(path, "the path given")
    named = os.environ.get(_OVERRIDE)
    if named:
        return _load_file(named, f"named by {_OVERRIDE}")
    if os.path.exists(BUNDLED_LIBRARY):
        return _load_file(BUNDLED_LIBRARY, "the copy inside the package")
    try:
        return _declare(ctypes.CDLL(LIBRARY_NAME)), LIBRARY_NAME
    except OSError as not_found:
        found = ctypes.util.find_library("CorvaleParsers")
        if not found:
            raise OSError(f"CorvaleParsers not found ({not_found}); "
                          f"set {_OVERRIDE} to the path of the shared library") from None
        return _declare(ctypes.CDLL(found)), found
