"""Unit tests of the ctypes module, run with `python3 -m unittest` in this folder.

They load the library the module finds (CORVALE_LIBRARY, or a build of this
repository) and check what crosses the boundary: UTF-16 in, the copied result
list and the returned text out, and the errors raised for texts the library
cannot take.
"""

import os
import threading
import unittest

import corvale_parsers
from corvale_parsers import lines_c, lines_vb, replace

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
    ]

    def test_cases(self):
        for name, text, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(lines_vb(text), expected)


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
                self.assertEqual(lines_c(text), expected)

    def test_a_result_is_a_copy_the_next_scan_leaves_alone(self):
        many = lines_c("void f() {}\n" * 300)
        self.assertEqual(many, list(range(1, 301)))
        lines_vb("Sub A()\n")
        lines_c("")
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
        ("longer than the first buffer", "a " * 3000, "a", "abcdefgh", "abcdefgh " * 3000),
    ]

    def test_cases(self):
        for name, text, find, with_, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(replace(text, find, with_), expected)


class Refusals(unittest.TestCase):
    def test_texts_the_library_cannot_take(self):
        cases = [
            ("NUL in a scanned text", lambda: lines_vb("Sub A()\0\nSub B()\n"), ValueError),
            ("NUL in find", lambda: replace("a", "a\0", "b"), ValueError),
            ("empty find", lambda: replace("a", "", "b"), ValueError),
            ("bytes, not str", lambda: lines_c(b"void f() {}"), TypeError),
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


class Threads(unittest.TestCase):
    def test_scans_from_many_threads_each_get_their_own_lines(self):
        texts = [
            (lines_vb, "Sub A()\nEnd Sub\n" * 3, [1, 3, 5]),
            (lines_c, "\n" * 7 + "void f() {}\n", [8]),
            (lines_vb, "", []),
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
