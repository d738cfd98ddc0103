"""The default book beside the program under XBoard: after "new" the engine answers "go" at once
with a book move and no thinking output; after "setboard" or with --nobook it searches."""

import re

from varnik_e2e import Session, binary, check, check_equal, main

ARGS = ["--threads", "1", "--memory", "16"]
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
START_BOOK_MOVES = {"e2e4", "d2d4", "c2c4", "g1f3", "g2g3", "b2b3", "f2f4"}
D4_BOOK_REPLIES = {"g8f6", "d7d5", "f7f5", "g7g6", "e7e6"}
THINKING = re.compile(r"^[ \d]\d [ \d-]{6}-?\d [ \d]{5}\d [ \d]{9}\d (\S+ )+$")


def started(args=ARGS):
    s = Session(binary(), args)
    s.send("xboard")
    s.send("protover 2")
    s.expect(r"^feature done=1$")
    s.send("new")
    s.send("post")
    s.send("level 40 5 0")
    s.send("time 3000")
    s.send("otim 3000")
    return s


def answer(s, command):
    """Sends the command; returns the output lines up to the engine's move and whether the engine
    ran a search for it (a search writes its time on standard error)."""
    s.drain(0.05, stream="stderr")
    s.send(command)
    lines = s.lines_until(r"^move \S+$", timeout=120)
    return lines, "Elapsed:" in s.drain(0.1, stream="stderr")


def thinking(lines):
    return [line for line in lines if THINKING.match(line)]


def test_go_after_new_plays_from_the_book():
    with started() as s:
        lines, ran_a_search = answer(s, "go")
        check(not thinking(lines), "no search: %r" % lines)
        check(lines[-1].split()[1] in START_BOOK_MOVES, "a book move: %r" % lines)
        check(not ran_a_search, "answered without a search")
        # Black from the book too, once White has played 1.d4.
        s.send("new")
        s.send("d2d4")
        lines = s.lines_until(r"^move \S+$", timeout=120)
        check(not thinking(lines), "no search after 1.d4: %r" % lines)
        check(lines[-1].split()[1] in D4_BOOK_REPLIES, "a book reply to 1.d4: %r" % lines)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_setboard_searches():
    with started() as s:
        s.send("force")
        s.send("setboard " + START_FEN)
        lines, _ = answer(s, "go")
        check(thinking(lines), "searched after setboard: %r" % lines)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_nobook_searches():
    with started(["--nobook"] + ARGS) as s:
        lines, _ = answer(s, "go")
        check(thinking(lines), "searched with --nobook: %r" % lines)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


if __name__ == "__main__":
    main(globals())
