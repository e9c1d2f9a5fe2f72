#!/usr/bin/env python3
"""Every relative link in README.md, HACKING.md, NEWS.md and docs/ leads to a
file or folder that exists, and a link to a heading of a Markdown file
(`file.md#heading`, `#heading`) to a heading that is there, by GitHub's rule
for its anchors. Links in code (spans and fenced blocks) are not links.

usage: links_test.py SOURCE_DIR
"""
import os
import re
import sys
import urllib.parse

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"(`+).*?\1")


def prose_lines(text):
    """The lines outside fenced and indented code blocks, code spans blanked."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if fenced or line.startswith("    ") and not line.lstrip().startswith(("-", "|", "*")):
            continue
        yield number, CODE_SPAN.sub("", line)


def anchor(heading):
    """GitHub's anchor for a heading: lower case, no punctuation but - and _,
    spaces as hyphens."""
    text = re.sub(r"[`*_]|!?\[([^\]]*)\]\([^)]*\)", lambda m: m.group(1) or "", heading)
    text = re.sub(r"[^\w\- ]", "", text.strip().lower())
    return text.replace(" ", "-")


def anchors_of(path):
    seen, found = {}, set()
    with open(path, encoding="utf-8") as f:
        for _, line in prose_lines(f.read()):
            m = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if m:
                a = anchor(m.group(1))
                n = seen.get(a, 0)
                seen[a] = n + 1
                found.add(a if n == 0 else f"{a}-{n}")
    return found


def documents(root):
    for name in ("README.md", "HACKING.md", "NEWS.md"):
        yield os.path.join(root, name)
    for folder, _, files in os.walk(os.path.join(root, "docs")):
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def broken_links(root):
    broken = []
    for doc in documents(root):
        if not os.path.isfile(doc):
            broken.append(f"{os.path.relpath(doc, root)}: missing")
            continue
        with open(doc, encoding="utf-8") as f:
            text = f.read()
        for number, line in prose_lines(text):
            for target in LINK.findall(line):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                    continue   # http:, https:, mailto: and the like
                path, _, fragment = target.partition("#")
                path = urllib.parse.unquote(path)
                where = os.path.normpath(os.path.join(os.path.dirname(doc), path)) if path else doc
                place = f"{os.path.relpath(doc, root)}:{number}: {target}"
                if not os.path.exists(where):
                    broken.append(f"{place}: no such file")
                elif not os.path.realpath(where).startswith(os.path.realpath(root) + os.sep):
                    broken.append(f"{place}: outside the repository")
                elif fragment and where.endswith(".md") and fragment not in anchors_of(where):
                    broken.append(f"{place}: no such heading")
    return broken


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    broken = broken_links(root)
    for line in broken:
        print(line)
    if broken:
        print(f"FAIL: {len(broken)} broken relative links")
        return 1
    print("PASS: every relative link leads somewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
