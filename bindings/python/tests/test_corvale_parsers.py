# SPDX-License-Identifier: MIT
"""Unit tests of the package: `python3 -m unittest discover -s tests` in
bindings/python, with the package importable: installed from a wheel, which
carries its library, or from src on PYTHONPATH with CORVALE_LIBRARY naming the
library to test.

They check what crosses the boundary: UTF-16 in, the copied result list and
the returned text out, and the errors raised for texts the library cannot
take. With CORVALE_STAND_IN_LIBRARY set (CTest sets it) they also run the
package against the stand-in library, whose calls fail on demand.
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

import corvale_parsers
from corvale_parsers import _library, parse_c, parse_vb, replace

FACE = "\N{GRINNING FACE}"  # outside the BMP: a surrogate pair of two units
SCRIPT_X = "\N{MATHEMATICAL SCRIPT CAPITAL X}"


class LinesVisualBasic(unittest.TestCase):
    CASES = [
        ("procedure and its end", "Sub Main()\n  x = 1\nEnd Sub\n", [1]),
        ("function and sub", "Public Function F() As Integer\nEnd Function\nPrivate Sub S()\nEnd Sub\n", [1, 3]),
        ("comments and strings skipped", "' Sub A\nREM Sub B\ns = \"Sub \"\"C\"\"\"\nSub Real()\n", [4]),
        ("empty text", "", []),
        ("CR LF line ends", "Sub A()\r\nEnd Sub\r\nSub B()\r\n", [1, 3]),
        ("pairs before a procedure keep its line", f"' {FACE}{FACE}\nSub A()\n", [2]),
        ("latin-1 letters are word units", "\u00c9Sub\nSub\u00e9\nSub\n", [3]),
        ("after pairs over many slices", FACE * 70000 + "\nSub A()\n", [2]),
    ]

    def test_cases(self):
        for name, text, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(parse_vb(text), expected)


class LinesCFamily(unittest.TestCase):
    CASES = [
        ("nested block not reported", "int main(void)\n{\n  if (x) {\n  }\n}\nvoid f() {\n}\n", [1, 6]),
        ("parameters over two lines", "void m(int a,\n       int b)\n{\n}\n", [1]),
        ("class members", "class A {\n  void M()\n  {\n  }\n  int P { get { return 1; } }\n};\n", [2]),
        ("strings and comments skipped", "// void g() {\nchar c = '{';\nconst char *s = \"){\";\n/* x() { */\nvoid k() {}\n", [5]),
        ("pairs in a string", f'auto s = "{FACE}";\nvoid t() {{\n}}\n', [2]),
        ("empty text", "", []),
    ]

    def test_cases(self):
        for name, text, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(parse_c(text), expected)

    def test_a_result_is_a_copy_the_next_scan_leaves_alone(self):
        many = parse_c("void f() {}\n" * 300)
        self.assertEqual(many, list(range(1, 301)))
        parse_vb("Sub A()\n")
        parse_c("")
        self.assertEqual(many, list(range(1, 301)))


class Replace(unittest.TestCase):
    CASES = [
        ("whole words only", "int a = a1 + a;", "a", "b", "int b = a1 + b;"),
        ("underscore joins words", "foo_a a_foo a", "a", "zz", "foo_a a_foo zz"),
        ("case-sensitive", "x Foo FOO foo", "foo", "bar", "x Foo FOO bar"),
        ("overlapping halves", "aaaa", "aa", "x", "aaaa"),
        ("empty with", "a", "a", "", ""),
        ("empty text", "", "a", "b", ""),
        ("latin-1 word unit", "\u00e9a a", "a", "b", "\u00e9a b"),
        ("pair before a word is a boundary", f"{FACE}a a", "a", "b", f"{FACE}b b"),
        ("pair as the replacement", "x a y", "a", f"{FACE}{SCRIPT_X}", f"x {FACE}{SCRIPT_X} y"),
        ("pair as the word", f"{SCRIPT_X} {SCRIPT_X}x", SCRIPT_X, "y", f"y {SCRIPT_X}x"),
        ("lone surrogates pass through", "\ud800 a \udc00", "a", "b", "\ud800 b \udc00"),
        ("lone surrogates at both ends", "\udc00a a\ud800", "a", "bc", "\udc00bc bc\ud800"),
        ("longer than the first buffer", "a " * 3000, "a", "abcdefgh", "abcdefgh " * 3000),
        ("pairs across the slices the text is encoded in", f"a {FACE}" * 20000, "a", "bc", f"bc {FACE}" * 20000),
        ("shorter, most occurrences inside words", "ab abc ab_ xab ab\n" * 50, "ab", "c",
         "c abc ab_ xab c\n" * 50),
        ("every occurrence removed", "a a a\n" * 1000, "a", "", "  \n" * 1000),
        ("no occurrence, shorter with", "x" * 5000, "xx_", "y", "x" * 5000),
        ("empty find gives the text back", "a b", "", "c", "a b"),
    ]

    def test_cases(self):
        for name, text, find, with_, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(replace(text, find, with_), expected)

    def test_arguments_by_position_or_by_name(self):
        self.assertEqual(replace("a", "a", "b"), replace(text="a", find="a", with_="b"))


class Refusals(unittest.TestCase):
    def test_texts_the_library_cannot_take(self):
        cases = [
            ("NUL in a scanned text", lambda: parse_vb("Sub A()\0\nSub B()\n"), ValueError),
            ("NUL in find", lambda: replace("a", "a\0", "b"), ValueError),
            ("bytes, not str", lambda: parse_c(b"void f() {}"), TypeError),
            ("None as with_", lambda: replace("a", "a", None), TypeError),
        ]
        for name, call, error in cases:
            with self.subTest(name):
                self.assertRaises(error, call)

    def test_a_missing_library_names_its_path(self):
        missing = os.path.join(os.path.dirname(__file__), "no-such-library.so")
        with self.assertRaises(OSError) as raised:
            corvale_parsers.Library(missing)
        self.assertIn("no-such-library", str(raised.exception))


# The library these tests scan with: the one CORVALE_LIBRARY names, or else the
# copy inside the installed package (a wheel's).
REAL_LIBRARY = os.environ.get("CORVALE_LIBRARY") or (
    _library.BUNDLED_LIBRARY if os.path.exists(_library.BUNDLED_LIBRARY) else None)


@unittest.skipUnless(sys.platform.startswith("linux") and REAL_LIBRARY,
                     "the loader's search is tried on Linux, with a library to bundle")
class LibraryLookup(unittest.TestCase):
    """Which file a fresh interpreter loads: a copy of the package, with or
    without a library inside it, imported in a process of its own."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.package = os.path.join(self.folder.name, "site", "corvale_parsers")
        shutil.copytree(os.path.dirname(corvale_parsers.__file__), self.package,
                        ignore=shutil.ignore_patterns("__pycache__", _library.LIBRARY_NAME))
        # A folder the system's loader is pointed at, holding the library by its SONAME.
        self.system = os.path.join(self.folder.name, "system")
        os.mkdir(self.system)
        shutil.copy(REAL_LIBRARY, os.path.join(self.system, _library.LIBRARY_NAME))
        self.override = os.path.join(self.folder.name, "override", "libCorvaleParsers.so")
        os.mkdir(os.path.dirname(self.override))
        shutil.copy(REAL_LIBRARY, self.override)

    def bundle(self, content):
        with open(os.path.join(self.package, _library.LIBRARY_NAME), "wb") as library:
            library.write(content)
        return os.path.join(self.package, _library.LIBRARY_NAME)

    def loaded(self, override=None):
        """What Library() loads in the copy of the package, and its answer to a scan."""
        environment = {k: v for k, v in os.environ.items() if k != "CORVALE_LIBRARY"}
        environment.update(PYTHONPATH=os.path.dirname(self.package), LD_LIBRARY_PATH=self.system,
                           PYTHONDONTWRITEBYTECODE="1")
        if override:
            environment["CORVALE_LIBRARY"] = override
        return subprocess.run(
            [sys.executable, "-c", "import corvale_parsers\n"
             "try:\n    print(corvale_parsers.Library().path, corvale_parsers.parse_vb('Sub A()\\n'))\n"
             "except OSError as error:\n    print('OSError:', error)"],
            env=environment, capture_output=True, text=True, check=True, cwd=self.folder.name).stdout.strip()

    def test_the_order_of_the_search(self):
        with open(REAL_LIBRARY, "rb") as library:
            real = library.read()
        cases = [
            ("no copy inside: the system's, by its SONAME", None, None, f"{_library.LIBRARY_NAME} [1]"),
            ("the copy inside before the system's", real, None, "{bundled} [1]"),
            ("CORVALE_LIBRARY before the copy inside", real, self.override, f"{self.override} [1]"),
            ("CORVALE_LIBRARY without a copy inside", None, self.override, f"{self.override} [1]"),
        ]
        for name, bundled, override, expected in cases:
            with self.subTest(name):
                path = self.bundle(bundled) if bundled else None
                if not bundled and os.path.exists(os.path.join(self.package, _library.LIBRARY_NAME)):
                    os.remove(os.path.join(self.package, _library.LIBRARY_NAME))
                self.assertEqual(self.loaded(override), expected.replace("{bundled}", str(path)))

    def test_a_library_that_cannot_load_is_named_with_the_override(self):
        # The system's library stays reachable: a bad file is reported, not passed over.
        windows_dll = b"MZ" + bytes(510)
        cases = [
            ("a copy inside built for another platform", lambda: (self.bundle(windows_dll), None)),
            ("CORVALE_LIBRARY naming a missing file",
             lambda: (os.path.join(self.folder.name, "missing.so"),) * 2),
        ]
        for name, arrange in cases:
            with self.subTest(name):
                tried, override = arrange()
                answer = self.loaded(override)
                self.assertTrue(answer.startswith("OSError:"), answer)
                self.assertIn(tried, answer)
                self.assertIn("CORVALE_LIBRARY", answer)

    @unittest.skipUnless(os.path.exists(_library.BUNDLED_LIBRARY) and not os.environ.get("CORVALE_LIBRARY"),
                         "the package carries no library, or CORVALE_LIBRARY overrides it")
    def test_an_installed_wheel_loads_its_own_copy(self):
        self.assertEqual(corvale_parsers.Library().path, _library.BUNDLED_LIBRARY)


STAND_IN = os.environ.get("CORVALE_STAND_IN_LIBRARY")


@unittest.skipUnless(STAND_IN, "CORVALE_STAND_IN_LIBRARY names no stand-in library")
class OutOfMemory(unittest.TestCase):
    """Against the stand-in, which fails every call while told to."""

    def setUp(self):
        self.library = corvale_parsers.Library(STAND_IN)
        # The same file, so the same loaded library: its controls.
        self.controls = ctypes.CDLL(STAND_IN)
        self.addCleanup(self.controls.stand_in_fail, 0)

    def test_a_null_from_the_library_is_a_memory_error(self):
        self.controls.stand_in_fail(1)
        for name, call in [("parse_vb", lambda: self.library.parse_vb("Sub A()\n")),
                           ("parse_c", lambda: self.library.parse_c("void f() {}\n")),
                           ("replace", lambda: self.library.replace("a b", "a", "c"))]:
            with self.subTest(name):
                self.assertRaises(MemoryError, call)
        self.controls.stand_in_fail(0)
        self.assertEqual(self.library.parse_vb("Sub A()\n"), [])

    def test_every_replaced_text_goes_back_to_the_library(self):
        self.assertEqual(self.library.replace("a b", "a", "c"), "a b")  # the stand-in copies
        self.assertEqual(self.controls.stand_in_outstanding(), 0)


class Threads(unittest.TestCase):
    def test_scans_from_many_threads_each_get_their_own_lines(self):
        texts = [
            (parse_vb, "Sub A()\nEnd Sub\n" * 3, [1, 3, 5]),
            (parse_c, "\n" * 7 + "void f() {}\n", [8]),
            (parse_vb, "", []),
            (lambda text: replace(text, "a", "b"), "a a_a a", "b a_a b"),
        ]
        failures = []

        def work(call, text, expected):
            for _ in range(1000):
                got = call(text)
                if got != expected:
                    failures.append((text, got))
                    return

        threads = [threading.Thread(target=work, args=row) for row in texts * 2]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])


if __name__ == "__main__":
    unittest.main()
