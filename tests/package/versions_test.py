#!/usr/bin/env python3
"""The version and its history agree everywhere they are written:

  source                         newest version   newest date   every version
  vexhold --version (the build)  yes
  project() in CMakeLists.txt    yes
  debian/changelog               yes              yes           yes
  the metainfo's <releases>      yes              yes           yes
  NEWS.md's headings             yes              yes           yes
  the man page's title line      yes

usage: versions_test.py SOURCE_DIR GAME   (GAME: the built vexhold)
"""
import email.utils
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

VERSION = r"\d+\.\d+\.\d+"


def from_game(game):
    out = subprocess.run([game, "--version"], capture_output=True, text=True, timeout=60)
    m = re.fullmatch(rf"vexhold ({VERSION})\n", out.stdout)
    if out.returncode != 0 or not m:
        raise ValueError(f"--version said {out.stdout!r} (status {out.returncode})")
    return [(m.group(1), None)]


def from_cmake(text):
    m = re.search(rf"project\(\s*vexhold\s+VERSION\s+({VERSION})\b", text)
    if not m:
        raise ValueError("no project(vexhold VERSION ...)")
    return [(m.group(1), None)]


def from_changelog(text):
    """Each entry's version and the date of its trailer line."""
    releases, version = [], None
    for line in text.splitlines():
        m = re.match(rf"^vexhold \(({VERSION})(?:-[^)]*)?\) ", line)
        if m:
            version = m.group(1)
        m = re.match(r"^ -- .+?  (.+)$", line)
        if m and version:
            when = email.utils.parsedate_to_datetime(m.group(1))
            releases.append((version, when.date().isoformat()))
            version = None
    return releases


def from_metainfo(text):
    root = ET.fromstring(text)
    return [(r.get("version"), r.get("date")) for r in root.iterfind("releases/release")]


def from_news(text):
    """Headings '## VERSION (YYYY-MM-DD)'; any other level-2 heading (an
    'Unreleased' one) is not a release."""
    return [(m.group(1), m.group(2)) for m in
            re.finditer(rf"^## ({VERSION}) \((\d{{4}}-\d\d-\d\d)\)\s*$", text, re.M)]


def from_man_page(text):
    m = re.search(rf'^\.TH\s+VEXHOLD\s+6\s+\S+\s+"vexhold ({VERSION})"', text, re.M)
    if not m:
        raise ValueError('no .TH line naming "vexhold VERSION"')
    return [(m.group(1), None)]


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def main():
    root, game = sys.argv[1], sys.argv[2]
    sources = [
        ("vexhold --version", lambda: from_game(game)),
        ("CMakeLists.txt project()", lambda: from_cmake(read(root, "CMakeLists.txt"))),
        ("debian/changelog", lambda: from_changelog(read(root, "debian/changelog"))),
        ("metainfo <releases>", lambda: from_metainfo(
            read(root, "packaging/io.github.vexhold.vexhold.metainfo.xml"))),
        ("NEWS.md", lambda: from_news(read(root, "NEWS.md"))),
        ("packaging/vexhold.6", lambda: from_man_page(read(root, "packaging/vexhold.6"))),
    ]
    failures = []
    found = {}
    for name, reader in sources:
        try:
            releases = reader()
        except (OSError, ValueError, ET.ParseError, subprocess.SubprocessError) as e:
            failures.append(f"{name}: {e}")
            continue
        if not releases:
            failures.append(f"{name}: no version found")
            continue
        found[name] = releases
        print(f"{name:28} {releases[0][0]:10} {releases[0][1] or ''}")

    newest = {name: releases[0][0] for name, releases in found.items()}
    if len(set(newest.values())) > 1:
        failures.append(f"the newest version differs: {newest}")
    # Where the sources keep the history, the same releases with the same
    # dates, newest first.
    histories = {name: releases for name, releases in found.items() if releases[0][1]}
    first_name, first = next(iter(histories.items()), (None, None))
    for name, releases in histories.items():
        if releases != first:
            failures.append(f"{name} lists {releases}, {first_name} {first}")
        order = [tuple(int(p) for p in v.split(".")) for v, _ in releases]
        if order != sorted(order, reverse=True) or len(set(order)) != len(order):
            failures.append(f"{name}: releases not newest first, each once: {releases}")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"PASS: {len(found)} sources agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
