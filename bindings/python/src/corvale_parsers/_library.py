# SPDX-License-Identifier: MIT
"""Finding and loading the shared library, and declaring its five exports."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from typing import Optional, Tuple

# What the platform's loader is asked for when CORVALE_LIBRARY is not set: the
# name a host finds installed (on ELF platforms the SONAME, which the runtime
# package ships without the development link).
if sys.platform == "win32":
    _LOADER_NAME = "CorvaleParsers.dll"
elif sys.platform == "darwin":
    _LOADER_NAME = "libCorvaleParsers.0.dylib"
else:
    _LOADER_NAME = "libCorvaleParsers.so.0"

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


def load_library(path: Optional[str] = None) -> Tuple[ctypes.CDLL, str]:
    """The library at path, else at CORVALE_LIBRARY, else where the platform
    finds it (its loader's own search, then ctypes.util.find_library), with
    the path or name it was loaded by."""
    named = path or os.environ.get("CORVALE_LIBRARY")
    if named:
        return _declare(ctypes.CDLL(named)), named
    try:
        return _declare(ctypes.CDLL(_LOADER_NAME)), _LOADER_NAME
    except OSError as not_found:
        found = ctypes.util.find_library("CorvaleParsers")
        if not found:
            raise OSError(f"CorvaleParsers not found ({not_found}); "
                          f"set CORVALE_LIBRARY to the path of the shared library") from None
        return _declare(ctypes.CDLL(found)), found
