"""What XBoard clients and people at the terminal read: mate scores, the status line of '.',
fractional clocks, the default think of a move typed with no clock."""

import os
import re

from varnik_e2e import Session, binary, check, check_equal, main

ARGS = ["--nobook", "--threads", "1", "--memory", "16"]
THINKING = r"^ *(\d+) +(-?\d+) +(\d+) +(\d+) (.*)$"
DEFAULT_THINK = re.compile(r"^Time limit is unset with a deadline of 4\d\d\d ms$", re.MULTILINE)
NOTICE = "Thinking 5 s (no level, time, st or sd set); type ? to move at once"


def xboard():
    s = Session(binary(), ARGS)
    s.send("xboard")
    s.send("post")
    return s


def scores_until_move(s):
    """The scores of the thinking lines up to the engine's move, and the move."""
    lines = s.lines_until(r"^move ", timeout=60)
    scores = [int(m.group(2)) for m in (re.match(THINKING, line) for line in lines[:-1]) if m]
    return scores, lines[-1].split()[1]


def test_mate_scores_count_moves_beyond_one_hundred_thousand():
    cases = [
        ("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 100001, "a1a8"),  # mates on its move
        ("k7/8/1K6/8/8/8/8/7R b - - 0 1", -100001, "a8b8"),     # mated on the next move
    ]
    for fen, mate, move in cases:
        with xboard() as s:
            s.send("setboard " + fen)
            s.send("sd 5")
            s.send("go")
            scores, played = scores_until_move(s)
            check_equal(played, move, "the move of " + fen)
            check_equal(scores[-1], mate, "the last score of %s: %r" % (fen, scores))
            check(all(abs(v) < 30000 or abs(v) >= 100000 for v in scores), "no pawn-count mate: %r" % scores)
            s.send("quit")
            check_equal(s.wait(), 0, "status")


def test_dot_while_analysing_gets_a_status_line_and_elsewhere_nothing():
    with xboard() as s:
        s.send(".")
        s.send("analyze")
        s.expect(THINKING, timeout=30)
        s.send(".")
        m = s.expect(r"^stat01: (\d+) (\d+) (\d+) (\d+) (\d+)( \S+)?$", timeout=30)
        time_cs, nodes, depth, left, total = (int(g) for g in m.groups()[:5])
        check_equal(total, 20, "root moves of the start position")
        check(0 <= left < total and depth >= 1 and time_cs >= 0 and nodes >= 0, m.group(0))
        s.send("exit")
        s.send("force")
        s.send(".")
        s.send("ping 1")
        s.expect(r"^pong 1$", timeout=30)
        check("Error" not in s.stdout, "no error: %r" % s.stdout)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_fractional_increment_and_move_time_reach_the_clock():
    # The engine's own diagnostics say which limit it set: no timing involved.
    with xboard() as s:
        s.send("new")
        s.send("level 0 0:10 0")
        s.send("go")
        without = int(s.expect(r"^Time limit is (\d+) ms", timeout=30, stream="stderr").group(1))
        s.expect(r"^move \S+$", timeout=30)
        s.send("new")
        s.send("level 0 0:10 0.5")
        s.send("go")
        with_increment = int(s.expect(r"^Time limit is (\d+) ms", timeout=30, stream="stderr").group(1))
        check(with_increment - without >= 450, "0.5 s increment: %d ms against %d ms" % (with_increment, without))
        s.expect(r"^move \S+$", timeout=30)
        s.send("new")
        s.send("st 0.5")
        s.send("go")
        deadline = int(s.expect(r"^Time limit is unset with a deadline of (\d+) ms", timeout=30,
                                stream="stderr").group(1))
        check(0 < deadline < 500, "st 0.5: a deadline of %d ms" % deadline)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_a_move_at_the_terminal_gets_an_answer_without_a_clock():
    with Session(binary(), ARGS) as s:
        s.send("e4")
        s.expect(r"^move \S+$", timeout=60)
        s.send("d4")
        s.expect(r"^move \S+$", timeout=60)
        check_equal(s.stderr.count(NOTICE), 1, "the notice, once: %r" % s.stderr)
        # Five seconds less the overheads (learned, so not known to the millisecond).
        check_equal(len(DEFAULT_THINK.findall(s.stderr)), 2, "the default think: %r" % s.stderr)
        # A depth limit bounds the search instead: no default think.
        s.send("sd 3")
        s.send("Nf3")
        s.expect(r"^move \S+$", timeout=60)
        check_equal(len(DEFAULT_THINK.findall(s.stderr)), 2, "sd replaces the default think")
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_a_book_move_at_the_terminal_comes_without_the_notice():
    if not os.path.exists(os.path.join(os.path.dirname(binary()), "varnik.book")):
        print("no varnik.book beside the engine: nothing to check")
        return
    with Session(binary(), ["--threads", "1", "--memory", "16"]) as s:
        s.send("e4")
        s.expect(r"^move \S+$", timeout=60)
        s.send("ping 1")
        s.expect(r"^pong 1$", timeout=30)
        check(NOTICE not in s.stderr, "the book answered at once: %r" % s.stderr)
        # Out of the book, the search takes the time the notice tells of.
        s.send("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1")
        s.send("e3")
        s.expect(re.escape(NOTICE), timeout=30, stream="stderr")
        s.send("?")
        s.expect(r"^move \S+$", timeout=60)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


if __name__ == "__main__":
    main(globals())
