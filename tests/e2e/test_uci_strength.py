"""Play at a chosen strength through pipes: with UCI_LimitStrength on at a low UCI_Elo the engine
answers quickly with a legal move, and every line it reports, the last one before bestmove
above all, is the line of the move it plays, so no mate is announced for a move not played."""

import re
import time

from varnik_e2e import Session, binary, check, check_equal, main

ENGINE_ARGS = ["--threads", "1", "--memory", "8", "--nobook"]
CLOCK = "go wtime 10000 btime 10000 winc 100 binc 100"
INFO = re.compile(r"^info depth \d+ seldepth \d+ nodes \d+ multipv (\d+) score (cp|mate) (-?\d+) .*?pv (\S+(?: \S+)*)$")
POSITIONS = [
    "startpos moves e2e4 e7e5 g1f3 b8c6",
    "fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",                               # Rd8 mates
    "fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",  # Qxf7 mates
    "fen 7k/8/6K1/8/8/8/8/R7 b - - 0 1",                                        # mated after Kg8
    "fen 8/8/4k3/8/2p5/8/1P6/4K3 w - - 0 1",
]
OPENINGS = ["startpos", "startpos moves e2e4 e7e5 g1f3 b8c6", "startpos moves d2d4 g8f6 c2c4 e7e6"]
SAME_NODE_LIMIT = 300000


def start(s, *options):
    s.send("uci")
    s.expect(r"^uciok$")
    for option in options:
        s.send("setoption name %s" % option)
    s.send("isready")
    s.expect(r"^readyok$")


def search_on_the_clock(s, position):
    """The info lines and the move of a search on a game's clock."""
    s.send("position " + position)
    s.send(CLOCK)
    lines = s.lines_until(r"^bestmove ", timeout=60)
    return [l for l in lines if l.startswith("info ")], lines[-1].split()[1]


def is_legal(s, position, move):
    """The engine's own move parser takes the move (it complains on standard error otherwise)."""
    s.send("position %s%s %s" % (position, "" if " moves " in position else " moves", move))
    s.send("isready")
    s.expect(r"^readyok$")
    return not re.search(r"\S", s.drain(0.1, stream="stderr").replace("readyok", ""))


def test_a_low_rating_plays_legal_moves_and_reports_only_them():
    with Session(binary(), ENGINE_ARGS) as s:
        start(s, "UCI_LimitStrength value true", "UCI_Elo value 1500")
        for _ in range(3):
            for position in POSITIONS:
                infos, move = search_on_the_clock(s, position)
                s.drain(0.05, stream="stderr")
                check(is_legal(s, position, move), "%s is legal in %s" % (move, position))
                check(infos, "a line for %s" % position)
                for line in infos:
                    m = INFO.match(line)
                    check(m, "info line format: %r" % line)
                    check_equal(m.group(4).split()[0], move, "the first move of %r" % line)
                    check_equal(m.group(1), "1", "the line's number")
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_a_low_rating_searches_less_than_full_strength_under_the_same_limit():
    # Both searches stop at the same node limit, so the comparison holds on a slow build as on a
    # fast one: the low rating's own, smaller budget ends its search well before.
    def searching_time(options):
        took = 0.0
        with Session(binary(), ENGINE_ARGS) as s:
            start(s, *options)
            for position in OPENINGS:
                s.send("position " + position)
                began = time.monotonic()
                s.send("go nodes %d" % SAME_NODE_LIMIT)
                s.lines_until(r"^bestmove ", timeout=60)
                took += time.monotonic() - began
            s.send("quit")
            check_equal(s.wait(), 0, "exit status")
        return took

    full_time = searching_time([])
    limited_time = searching_time(["UCI_LimitStrength value true", "UCI_Elo value 1500"])
    check(limited_time < full_time / 2, "limited %.3f s against full strength %.3f s" % (limited_time, full_time))


if __name__ == "__main__":
    main(globals())
