"""Commands fired at a searching engine in quick succession; under ThreadSanitizer this is the race
check of the protocol loop, the adapter's search thread and the search driver."""

import re

from varnik_e2e import Session, binary, check, check_equal, main

ROUNDS = 15
REPLY = re.compile(r"^(id name .*|id author .*|option name .*|uciok|readyok|"
                   r"bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?|"
                   r"info depth .* pv [a-h][1-8][a-h][1-8][nbrq]?( [a-h][1-8][a-h][1-8][nbrq]?)*)$")


def burst(s):
    for command in ["position startpos moves e2e4", "go wtime 500 btime 500", "stop",
                    "go ponder wtime 800 btime 800", "isready", "ponderhit", "go infinite", "isready",
                    "ucinewgame", "position startpos moves d2d4 d7d5", "go movetime 20", "stop",
                    "setoption name MultiPV value 3", "go depth 3 searchmoves e2e4 g1f3", "go ponder",
                    "stop", "setoption name Threads value 2", "setoption name MultiPV value 1",
                    "position fen garbage", "go movetime 10"]:
        s.send(command)


def test_quick_succession_keeps_every_line_whole():
    with Session(binary(), ["--threads", "2", "--memory", "4", "--nobook"]) as s:
        s.send("uci")
        s.expect(r"^uciok$")
        for _ in range(ROUNDS):
            burst(s)
        s.send("isready")
        s.expect(r"^readyok$", timeout=120)
        for _ in range(3):
            burst(s)
        s.send("quit")
        check_equal(s.wait(timeout=120), 0, "exit status")
        for line in s.stdout.splitlines():
            check(REPLY.match(line), "a line that is not a whole reply: %r" % line)
        check("ThreadSanitizer" not in s.stderr, "sanitizer report:\n" + s.stderr[-4000:])
        check("AddressSanitizer" not in s.stderr, "sanitizer report:\n" + s.stderr[-4000:])


if __name__ == "__main__":
    main(globals())
