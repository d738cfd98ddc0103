#!/usr/bin/env python3
"""Checks that every #include "folder/..." of the engine's sources runs down through the layers.

Usage: check_layers.py [ROOT]    (ROOT: the repository, by default the one holding this script)

Layers, lowest first: platform and shell (configuration, logger, build constants, version and the
self-test harness, which every layer may read), chess, movegen, tablebase (the endgame tables), eval, search, engine (the object
both protocols drive), the front-ends uci, xboard and selfplay (which do not include each other), and app on top. A file includes only its own
folder and the folders below it. The book tool stands beside them over the chess model and its
move generation; bench, fuzz and tests may include anything.

Inside search/ the files have an order of their own, written down below in SEARCH_RANKS: a search
file includes only search files of its own rank or below, so that no loop of includes comes back.

Prints every include that runs upward as FILE:LINE: #include "..." and exits with status 1 if there
is one, a source in a folder that has no place here, or a search file without a rank.
"""

import os
import re
import sys

BOTTOM = {"platform", "shell"}
CHESS = BOTTOM | {"chess"}
MOVEGEN = CHESS | {"movegen"}
# The tablebase reader needs positions and their legal moves; evaluation and search read it.
TABLEBASE = MOVEGEN | {"tablebase"}
EVAL = TABLEBASE | {"eval"}
SEARCH = EVAL | {"search"}
ENGINE = SEARCH | {"engine"}
EVERYTHING = None  # no limit

# The folders each folder's files may include, their own always among them.
MAY_INCLUDE = {
    "platform": BOTTOM,
    "shell": BOTTOM,
    "chess": CHESS,
    "movegen": MOVEGEN,
    "tablebase": TABLEBASE,
    "eval": EVAL,
    "search": SEARCH,
    "engine": ENGINE,
    "uci": ENGINE | {"uci"},
    "xboard": ENGINE | {"xboard"},
    "selfplay": ENGINE | {"selfplay"},
    "app": EVERYTHING,
    # The book tool reads and checks moves, so it needs the legal moves too.
    "book": MOVEGEN | {"book"},
    # The training-data generator plays games through the search driver.
    "datagen": SEARCH | {"datagen"},
    "tools": CHESS | {"tools"},
    "bench": EVERYTHING,
    "fuzz": EVERYTHING,
    "tests": EVERYTHING,
}

# The files of search/ by their stem (x.h and x.cpp share one), lowest rank first. Each rank builds
# only on those below it: the records, tables and requests; what rests on them alone; the working
# state of a thread and the lines; the search itself and a worker; the iterations; the threads
# that run them; the driver; and on top what drives the driver or measures it.
SEARCH_RANKS = [
    {"best_move_callback", "draw_rules", "iteration_time_rules", "search_request", "search_threads",
     "seen_positions", "simple_book", "strength", "tablebase_use", "transposition_table"},
    {"root_moves", "statistics", "stop_conditions", "transposition_table_self_test"},
    {"context", "mate_line", "principal_variation"},
    {"search", "search_worker"},
    {"iterative_deepening"},
    {"thread_pool"},
    {"calc_manager"},
    {"bench", "game_session", "search_self_tests", "strength_search", "time_management"},
]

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


def stem(path):
    """The file's name without folder and suffix: search/root_moves.h -> root_moves."""
    return os.path.splitext(os.path.basename(path))[0]


def search_rank(path):
    """The rank of a file of search/ in SEARCH_RANKS, None when it has none."""
    for rank, stems in enumerate(SEARCH_RANKS):
        if stem(path) in stems:
            return rank
    return None


def unranked_search_files(root):
    """The sources of search/ whose stem SEARCH_RANKS does not hold."""
    if not os.path.isdir(os.path.join(root, "search")):
        return []
    return [path for path in sources_of(root, "search") if search_rank(path) is None]


def runs_up_in_search(path, included, target):
    """Whether an include of one search file by another climbs above the includer's rank."""
    if not path.startswith("search/") or target != "search":
        return False
    own, other = search_rank(path), search_rank(included)
    return own is not None and other is not None and other > own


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
                if (allowed is EVERYTHING or target in allowed) and not runs_up_in_search(path, included, target):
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
        if runs_up_in_search(path, included, "search"):
            print(f'{path}:{number}: #include "{included}" runs upward '
                  f"(search rank {search_rank(path)} to {search_rank(included)})")
        else:
            print(f'{path}:{number}: #include "{included}" runs upward')
    unknown = unknown_folders(root)
    for folder in unknown:
        print(f"{folder}/: sources in a folder without a layer (give it one in MAY_INCLUDE)")
    unranked = unranked_search_files(root)
    for path in unranked:
        print(f'{path}: a search file without a rank (give "{stem(path)}" one in SEARCH_RANKS)')
    for path, included in sorted(EXCEPTIONS - seen_exceptions):
        print(f'note: the exception {path} -> "{included}" is no longer needed; remove it')
    if upward or unknown or unranked:
        print(f"layers: {len(upward)} upward includes among {count}")
        return 1
    print(f"layers: {count} includes, none runs upward ({len(seen_exceptions)} allowed exceptions)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
