"""The default book beside the program under UCI: a timed go from the start answers at once
from the book; with OwnBook off or after a position by FEN the engine searches."""

import os
import re

from varnik_e2e import Session, binary, check, check_equal, main

ARGS = ["--threads", "1", "--memory", "8"]
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
# First moves of the opening lines in book/openings.txt, and Black's replies to 1.e4 there.
START_BOOK_MOVES = {"e2e4", "d2d4", "c2c4", "g1f3", "g2g3", "b2b3", "f2f4"}
E4_BOOK_REPLIES = {"e7e5", "c7c5", "e7e6", "c7c6", "d7d5", "d7d6", "g7g6", "g8f6", "b8c6", "b7b6"}


def started():
    check(os.path.exists(os.path.join(os.path.dirname(binary()), "varnik.book")),
          "the build puts varnik.book beside the program")
    s = Session(binary(), ARGS)
    s.send("uci")
    s.expect(r"^option name OwnBook type check default true$")
    s.expect(r"^uciok$")
    s.send("debug on")  # a search is told by its diagnostics
    return s


def timed_search(s, position):
    """Sends the position and a timed go; returns the lines up to bestmove and whether the engine
    ran a search for it (a search writes its time on standard error)."""
    s.send("isready")
    s.expect(r"^readyok$")
    s.drain(0.05, stream="stderr")
    s.send(position)
    s.send("go wtime 60000 btime 60000 winc 1000 binc 1000")
    lines = s.lines_until(r"^bestmove ", timeout=120)
    return lines, "Elapsed:" in s.drain(0.1, stream="stderr")


def best_move(lines):
    return lines[-1].split()[1]


def searched(lines):
    """A search reports depths from 1 on; a book move is reported at depth 0 after a line naming the book."""
    return any(re.match(r"info depth [1-9]", line) for line in lines)


def from_book(lines):
    return not searched(lines) and any(line.startswith("info string book move ") for line in lines)


def test_timed_go_from_the_start_plays_from_the_book():
    with started() as s:
        lines, ran_a_search = timed_search(s, "position startpos")
        check(from_book(lines), "no search: %r" % lines)
        check(best_move(lines) in START_BOOK_MOVES, "a book move: %r" % lines)
        check(not ran_a_search, "answered without a search")
        lines, _ = timed_search(s, "position startpos moves e2e4")
        check(from_book(lines), "no search after 1.e4: %r" % lines)
        check(best_move(lines) in E4_BOOK_REPLIES, "a book reply to 1.e4: %r" % lines)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_own_book_off_searches():
    with started() as s:
        s.send("setoption name OwnBook value false")
        lines, _ = timed_search(s, "position startpos")
        check(searched(lines), "searched: %r" % lines)
        s.send("setoption name OwnBook value true")
        lines, _ = timed_search(s, "position startpos")
        check(from_book(lines), "the book again: %r" % lines)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_position_by_fen_searches():
    with started() as s:
        lines, _ = timed_search(s, "position fen " + START_FEN)
        check(searched(lines), "a FEN is never played from the book: %r" % lines)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


if __name__ == "__main__":
    main(globals())
