#!/usr/bin/env python3
"""tools/check_layers.py on small trees of its own: what it must catch, and what it must let be."""

import contextlib
import importlib.util
import io
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "tools", "check_layers.py")
spec = importlib.util.spec_from_file_location("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)

# A downward include from each layer and the sideways tools.
CLEAN_TREE = {
    "platform/thread.h": '#include "shell/logger.h"\n',
    "shell/config.h": '#include "shell/build_constants.h"\n',
    "chess/position.h": '#include <cstdint>\n#include "chess/bitboard.h"\n#include "platform/thread.h"\n',
    "movegen/movegen.cpp": '#include "movegen/movegen.h"\n\n#include "chess/position.h"\n',
    "eval/evaluate.cpp": '#include "movegen/see.h"\n',
    "search/search.cpp": '#include "eval/evaluate.h"\n',
    "engine/engine.cpp": '#include "search/search.h"\n',
    "uci/engine.cpp": '#include "engine/engine.h"\n#include "chess/position.h"\n',
    "xboard/loop.cpp": '#include "engine/engine.h"\n',
    "app/main.cpp": '#include "uci/engine.h"\n#include "xboard/loop.h"\n',
    "book/replay.cpp": '#include "movegen/move_parser.h"\n',
    "tests/chess/fen_test.cpp": '#include "app/main.h"\n#include "chess_tables.h"\n',
}


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


@contextlib.contextmanager
def allowed(exceptions):
    """The checker with these exceptions in place of its own."""
    kept = check_layers.EXCEPTIONS
    check_layers.EXCEPTIONS = exceptions
    try:
        yield
    finally:
        check_layers.EXCEPTIONS = kept


@contextlib.contextmanager
def ranked(ranks):
    """The checker with these ranks of search/ in place of its own."""
    kept = check_layers.SEARCH_RANKS
    check_layers.SEARCH_RANKS = ranks
    try:
        yield
    finally:
        check_layers.SEARCH_RANKS = kept


# Three ranks of search files; the clean tree's search/search.cpp has the lowest.
SMALL_RANKS = [{"records", "search"}, {"driver", "worker"}, {"session"}]


def run_on(files):
    """Exit status and printed lines of the checker on a tree of these files."""
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            status = check_layers.main(["check_layers.py", root])
        return status, printed.getvalue().splitlines()


class CheckLayers(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        status, lines = run_on(CLEAN_TREE)
        self.assertEqual(status, 0, lines)
        # <cstdint> and "chess_tables.h" name no folder and are not counted.
        self.assertEqual(lines, ["layers: 16 includes, none runs upward (0 allowed exceptions)"])

    def test_each_upward_include_is_named_with_file_and_line(self):
        cases = [
            ("chess/position.h", '#include "chess/bitboard.h"\n#include "eval/score.h"\n', 2, "eval/score.h"),
            ("movegen/move_generator.cpp", '// phases\n\n#include "search/context.h"\n', 3, "search/context.h"),
            ("uci/engine.cpp", '#include "xboard/loop.h"\n', 1, "xboard/loop.h"),
            ("xboard/loop.cpp", '#include "engine/engine.h"\n#include "search/search.h"\n', 2, "search/search.h"),
            ("shell/self_test.cpp", '#include "chess/fen.h"\n', 1, "chess/fen.h"),
            ("book/main.cpp", '#include "eval/eval_values.h"\n', 1, "eval/eval_values.h"),
            ("eval/evaluate.cpp", '#include "tests/eval/support.h"\n', 1, "tests/eval/support.h"),
        ]
        for path, text, line, included in cases:
            with self.subTest(path=path):
                status, lines = run_on({**CLEAN_TREE, path: text})
                self.assertEqual(status, 1)
                self.assertIn(f'{path}:{line}: #include "{included}" runs upward', lines)
                self.assertEqual(lines[-1].split()[1], "1", lines)  # that one include alone

    def test_an_exception_holds_for_its_own_file_only(self):
        with allowed({("shell/config.h", "search/transposition_table.h")}):
            status, lines = run_on({**CLEAN_TREE, "shell/config.h": '#include "search/transposition_table.h"\n'})
            self.assertEqual(status, 0, lines)
            self.assertEqual(lines, ["layers: 16 includes, none runs upward (1 allowed exceptions)"])
            status, lines = run_on({**CLEAN_TREE, "shell/logger.h": '#include "search/transposition_table.h"\n'})
            self.assertEqual(status, 1)
            self.assertIn('shell/logger.h:1: #include "search/transposition_table.h" runs upward', lines)

    def test_a_stale_exception_is_only_noted(self):
        with allowed({("shell/config.h", "search/transposition_table.h")}):
            status, lines = run_on(CLEAN_TREE)
        self.assertEqual(status, 0, lines)
        self.assertIn('note: the exception shell/config.h -> "search/transposition_table.h" is no longer needed; '
                      "remove it", lines)

    def test_a_search_file_includes_only_its_own_rank_and_below(self):
        # (file, text, the line that climbs and its ranks from, to; None: passes)
        cases = [
            ("search/records.cpp", '#include "search/records.h"\n#include "search/search.h"\n', None),
            ("search/worker.cpp", '#include "search/driver.h"\n#include "search/records.h"\n', None),
            ("search/session.h", '#include "search/records.h"\n#include "chess/move.h"\n', None),
            ("search/records.h", '#include "search/worker.h"\n', (1, 0, 1)),
            ("search/driver.cpp", '#include "search/records.h"\n\n#include "search/session.h"\n', (3, 1, 2)),
        ]
        for path, text, climbs in cases:
            with self.subTest(path=path), ranked(SMALL_RANKS):
                status, lines = run_on({**CLEAN_TREE, path: text})
                if climbs is None:
                    self.assertEqual(status, 0, lines)
                    continue
                line, own, other = climbs
                included = text.splitlines()[line - 1].split('"')[1]
                self.assertEqual(status, 1)
                self.assertIn(f'{path}:{line}: #include "{included}" runs upward (search rank {own} to {other})',
                              lines)
                self.assertEqual(lines[-1].split()[1], "1", lines)

    def test_a_search_file_without_a_rank_fails(self):
        with ranked(SMALL_RANKS):
            status, lines = run_on({**CLEAN_TREE, "search/newcomer.cpp": '#include "search/records.h"\n',
                                    "tests/search/newcomer_test.cpp": '#include "search/newcomer.h"\n'})
        self.assertEqual(status, 1)
        self.assertEqual(lines[0], 'search/newcomer.cpp: a search file without a rank (give "newcomer" one in '
                         "SEARCH_RANKS)")
        self.assertFalse(any("tests/" in line for line in lines), lines)

    def test_sources_in_a_folder_without_a_layer_fail(self):
        status, lines = run_on({**CLEAN_TREE, "gadgets/core.cpp": "int x;\n", "build/gen.cpp": "int y;\n"})
        self.assertEqual(status, 1)
        self.assertIn("gadgets/: sources in a folder without a layer (give it one in MAY_INCLUDE)", lines)
        self.assertFalse(any(line.startswith("build/") for line in lines))


if __name__ == "__main__":
    unittest.main()
