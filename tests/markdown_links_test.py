# SPDX-License-Identifier: MIT
"""The Markdown link check: GitHub's heading anchors, and which links it
reports on a small tree of pages."""
import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tools"))
import check_markdown_links  # noqa: E402


class HeadingAnchor(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("plain words", "The C API", "the-c-api"),
            ("punctuation dropped", "Windows, and 32-bit builds", "windows-and-32-bit-builds"),
            ("a sharp sign dropped", "C#", "c"),
            ("brackets dropped", "JavaScript (Node, browsers)", "javascript-node-browsers"),
            ("code span unwrapped", "The `corvale lines` command", "the-corvale-lines-command"),
            ("link reduced to its text", "See [the map](ARCHITECTURE.md)", "see-the-map"),
            ("underscores kept", "parse_vb and parse_c", "parse_vb-and-parse_c"),
            ("letters beyond ASCII kept", "Déjà vu", "déjà-vu"),
            ("a dot dropped", "VB6 and VBA.", "vb6-and-vba"),
        ]
        for name, heading, expected in cases:
            with self.subTest(name):
                self.assertEqual(check_markdown_links.heading_anchor(heading), expected, name)


class BrokenLinks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        os.makedirs(os.path.join(self.root, "docs"))
        os.makedirs(os.path.join(self.root, "build"))
        self.write("src.c", "")
        self.write("build/CMakeCache.txt", "")
        self.write("build/ignored.md", "[gone](nowhere.md)\n")
        self.write("docs/guide.md", """\
            # Guide
            ## Setup
            ## Setup
            Back to [the start](../README.md#start).
            """)

    def tearDown(self):
        self.folder.cleanup()

    def write(self, path, text):
        with open(os.path.join(self.root, path), "w", encoding="utf-8") as file:
            file.write(textwrap.dedent(text))

    def reported(self, readme):
        self.write("README.md", readme)
        return [(os.path.relpath(page, self.root), number, target)
                for page, number, target, _ in check_markdown_links.broken_links(self.root)]

    def test_links_that_resolve_are_not_reported(self):
        self.assertEqual(self.reported("""\
            # Start
            [a file](src.c), [a folder](docs/), [a page](docs/guide.md),
            [a heading](docs/guide.md#setup), [the second alike](docs/guide.md#setup-1),
            [here](#start), [the web](https://example.com/#x), ![logo](src.c "title")
            [ref]: docs/guide.md#guide
            """), [])

    def test_broken_links_are_reported_with_their_lines(self):
        self.assertEqual(self.reported("""\
            # Start
            [missing file](nope.md) and [missing heading](docs/guide.md#install)
            [missing here](#end)
            [ref]: docs/missing.md
            """), [
            ("README.md", 2, "nope.md"),
            ("README.md", 2, "docs/guide.md#install"),
            ("README.md", 3, "#end"),
            ("README.md", 4, "docs/missing.md"),
        ])

    def test_links_in_code_are_not_links(self):
        self.assertEqual(self.reported("""\
            # Start
            `[not a link](nope.md)`

            ```
            [not a link](nope.md)
            # Not a heading
            ```
            [a heading only in code](#not-a-heading)
            """), [("README.md", 8, "#not-a-heading")])


if __name__ == "__main__":
    unittest.main()
