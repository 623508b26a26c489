#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that every relative link in the project's Markdown files resolves.

    check_markdown_links.py ROOT

Takes the *.md files of ROOT that git tracks or would track, where ROOT is
a checkout, or else walks ROOT for them (leaving out hidden folders,
node_modules and build trees, which hold a CMakeCache.txt), and checks each inline link and
image, `[text](target)`, and each reference definition, `[label]: target`,
outside code: a relative target must name a file or folder that exists, and
an `#anchor`, alone or after a Markdown file's path, must name a heading of
that file as GitHub spells heading anchors. Links with a scheme (https:,
mailto:) are not followed.

Prints one line per broken link, `FILE:LINE: target: why`, and exits with 1
if there was any.
"""
import os
import re
import subprocess
import sys
import urllib.parse

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
HEADING = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)[ \t]*#*[ \t]*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
# [text](target "title") and ![alt](target); the text may hold one level of
# brackets (a link inside an image's text, `[x]` in prose).
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML_ANCHOR = re.compile(r"<a\s+(?:name|id)=\"([^\"]+)\"", re.IGNORECASE)
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def heading_anchor(text):
    """The anchor GitHub gives a heading: its text as shown (code spans
    unwrapped, links reduced to their text), lower case, every character that
    is not a letter, digit, space, hyphen or underscore dropped, spaces made
    hyphens."""
    text = CODE_SPAN.sub(lambda m: m.group(2).strip(), text)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text)
    text = text.strip().lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def prose_lines(lines):
    """(line number, line) for each line outside fenced code blocks."""
    fence = None
    for number, line in enumerate(lines, 1):
        opening = FENCE.match(line)
        if fence:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
                fence = None
            continue
        if opening:
            fence = opening.group(1)
            continue
        yield number, line


def anchors_of(lines):
    """Every anchor a page has: its headings' (the second of two alike gets
    -1, the third -2, ...) and its HTML anchors'."""
    anchors = set()
    seen = {}
    for _, line in prose_lines(lines):
        anchors.update(HTML_ANCHOR.findall(line))
        heading = HEADING.match(line)
        if heading:
            anchor = heading_anchor(heading.group(2))
            count = seen.get(anchor, 0)
            seen[anchor] = count + 1
            anchors.add(anchor if count == 0 else f"{anchor}-{count}")
    return anchors


def link_targets(lines):
    """(line number, target) for each link outside code."""
    for number, line in prose_lines(lines):
        definition = REFERENCE_DEFINITION.match(line)
        if definition:
            yield number, definition.group(1)
            continue
        prose = CODE_SPAN.sub("", line)
        for link in INLINE_LINK.finditer(prose):
            yield number, link.group(1)


def markdown_files(root):
    # In a checkout, the files git would track: the project's own pages,
    # never copies or downloads that happen to lie in an ignored folder.
    if os.path.exists(os.path.join(root, ".git")):
        try:
            listed = subprocess.run(
                ["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard", "--", "*.md"],
                check=True, capture_output=True).stdout
        except (OSError, subprocess.CalledProcessError):
            listed = None
        if listed is not None:
            for name in sorted(set(os.fsdecode(n) for n in listed.split(b"\0") if n)):
                path = os.path.join(root, name)
                if os.path.isfile(path):
                    yield path
            return
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            name for name in subfolders
            if not name.startswith(".") and name != "node_modules"
            and not os.path.exists(os.path.join(folder, name, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def read_lines(path):
    with open(path, encoding="utf-8") as file:
        return file.read().splitlines()


def broken_links(root, pages=None):
    """(file, line number, target, why) for each link of `pages` (by default
    the Markdown files of ROOT) that does not resolve."""
    anchor_cache = {}

    def anchors(path):
        if path not in anchor_cache:
            anchor_cache[path] = anchors_of(read_lines(path))
        return anchor_cache[path]

    for page in markdown_files(root) if pages is None else pages:
        for number, target in link_targets(read_lines(page)):
            if not target or SCHEME.match(target) or target.startswith("//"):
                continue
            path_part, _, anchor = target.partition("#")
            path_part = urllib.parse.unquote(path_part)
            if path_part.startswith("/"):
                destination = os.path.join(root, path_part.lstrip("/"))
            elif path_part:
                destination = os.path.join(os.path.dirname(page), path_part)
            else:
                destination = page
            destination = os.path.normpath(destination)
            if not os.path.exists(destination):
                yield page, number, target, "no such file or folder"
            elif anchor and destination.endswith(".md") and os.path.isfile(destination):
                if urllib.parse.unquote(anchor) not in anchors(destination):
                    yield page, number, target, f"no heading with the anchor #{anchor}"


def main(arguments):
    if len(arguments) != 1:
        print("usage: check_markdown_links.py ROOT", file=sys.stderr)
        return 2
    root = arguments[0]
    pages = list(markdown_files(root))
    problems = 0
    for page, number, target, why in broken_links(root, pages):
        print(f"{os.path.relpath(page, root)}:{number}: {target}: {why}")
        problems += 1
    print(f"{len(pages)} Markdown files, {problems} broken links")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
