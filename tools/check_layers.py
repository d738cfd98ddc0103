#!/usr/bin/env python3
"""Checks that every #include "folder/..." of the engine's sources runs down through the layers.

Usage: check_layers.py [ROOT]    (ROOT: the repository, by default the one holding this script)

Layers, lowest first: platform and shell (configuration, logger, build constants, version and the
self-test harness, which every layer may read), chess, movegen, eval, search, engine (the object
both protocols drive), the two front-ends uci and xboard (which do not include each other), and app on top. A file includes only its own
folder and the folders below it. The book tool stands beside them over the chess model and its
move generation; bench, fuzz and tests may include anything.

Prints every include that runs upward as FILE:LINE: #include "..." and exits with status 1 if there
is one, or a source in a folder that has no place here.
"""

import os
import re
import sys

BOTTOM = {"platform", "shell"}
CHESS = BOTTOM | {"chess"}
MOVEGEN = CHESS | {"movegen"}
EVAL = MOVEGEN | {"eval"}
SEARCH = EVAL | {"search"}
ENGINE = SEARCH | {"engine"}
EVERYTHING = None  # no limit

# The folders each folder's files may include, their own always among them.
MAY_INCLUDE = {
    "platform": BOTTOM,
    "shell": BOTTOM,
    "chess": CHESS,
    "movegen": MOVEGEN,
    "eval": EVAL,
    "search": SEARCH,
    "engine": ENGINE,
    "uci": ENGINE | {"uci"},
    "xboard": ENGINE | {"xboard"},
    "app": EVERYTHING,
    # The book tool reads and checks moves, so it needs the legal moves too.
    "book": MOVEGEN | {"book"},
    "tools": CHESS | {"tools"},
    "bench": EVERYTHING,
    "fuzz": EVERYTHING,
    "tests": EVERYTHING,
}

# Includes allowed to run upward, as (file, included path), each with the reason it must stay.
# None today.
EXCEPTIONS = set()

SOURCE_SUFFIXES = (".h", ".cpp")
# Top-level folders that hold no sources of the project's own.
NOT_SOURCE_FOLDERS = {"build", "cmake", "testdata"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(([^/"]+)/[^"]+)"')


def sources_of(root, folder):
    """Every source and header under root/folder, as paths relative to root, in a fixed order."""
    found = []
    for directory, subdirectories, files in os.walk(os.path.join(root, folder)):
        subdirectories.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/"))
    return found


def includes_of(root, path):
    """(line number, included path, its top folder) for each include with a folder in the file."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def unknown_folders(root):
    """Top-level folders with sources that MAY_INCLUDE gives no place."""
    unknown = []
    for name in sorted(os.listdir(root)):
        if name.startswith(".") or name in NOT_SOURCE_FOLDERS or name in MAY_INCLUDE:
            continue
        if os.path.isdir(os.path.join(root, name)) and sources_of(root, name):
            unknown.append(name)
    return unknown


def check(root):
    """(upward includes as (file, line, include), includes read, exceptions seen)."""
    upward = []
    count = 0
    seen_exceptions = set()
    for folder, allowed in MAY_INCLUDE.items():
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        for path in sources_of(root, folder):
            for number, included, target in includes_of(root, path):
                count += 1
                if allowed is EVERYTHING or target in allowed:
                    continue
                if (path, included) in EXCEPTIONS:
                    seen_exceptions.add((path, included))
                    continue
                upward.append((path, number, included))
    return upward, count, seen_exceptions


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    upward, count, seen_exceptions = check(root)
    for path, number, included in upward:
        print(f'{path}:{number}: #include "{included}" runs upward')
    unknown = unknown_folders(root)
    for folder in unknown:
        print(f"{folder}/: sources in a folder without a layer (give it one in MAY_INCLUDE)")
    for path, included in sorted(EXCEPTIONS - seen_exceptions):
        print(f'note: the exception {path} -> "{included}" is no longer needed; remove it')
    if upward or unknown:
        print(f"layers: {len(upward)} upward includes among {count}")
        return 1
    print(f"layers: {count} includes, none runs upward ({len(seen_exceptions)} allowed exceptions)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
