# SPDX-License-Identifier: MIT
"""Unit tests of the package: `python3 -m unittest discover -s tests` in
bindings/python, with the package importable (installed, or src on PYTHONPATH)
and CORVALE_LIBRARY naming the library to test.

They check what crosses the boundary: UTF-16 in, the copied result list and
the returned text out, and the errors raised for texts the library cannot
take. With CORVALE_STAND_IN_LIBRARY set (CTest sets it) they also run the
package against the stand-in library, whose calls fail on demand.
"""

import ctypes
import os
import subprocess
import sys
import threading
import unittest

import corvale_parsers
from corvale_parsers import parse_c, parse_vb, replace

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

    @unittest.skipUnless(sys.platform.startswith("linux") and os.environ.get("CORVALE_LIBRARY"),
                         "the loader's search is tried on Linux, beside CORVALE_LIBRARY")
    def test_without_corvale_library_the_loader_finds_the_soname(self):
        environment = dict(os.environ, LD_LIBRARY_PATH=os.path.dirname(os.environ["CORVALE_LIBRARY"]))
        del environment["CORVALE_LIBRARY"]
        found = subprocess.run(
            [sys.executable, "-c", "import corvale_parsers; print(corvale_parsers.Library().path, "
                                   "corvale_parsers.parse_vb('Sub A()\\n'))"],
            env=environment, capture_output=True, text=True, check=True)
        self.assertEqual(found.stdout.split(), ["libCorvaleParsers.so.0", "[1]"])

    def test_a_missing_library_names_its_path(self):
        missing = os.path.join(os.path.dirname(__file__), "no-such-library.so")
        with self.assertRaises(OSError) as raised:
            corvale_parsers.Library(missing)
        self.assertIn("no-such-library", str(raised.exception))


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
