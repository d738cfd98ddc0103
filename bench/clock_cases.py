#!/usr/bin/env python3
"""How the engine spends short clocks, fixed move times and odd depths, each case repeated on a
fresh game (ucinewgame, isready) of one engine process, timed from "go" to "bestmove" by this
driver. A benchmark, not a test: the figures follow the machine's load.

    clock_cases.py path/to/varnik [--runs 20] [--cases tiny,movestogo,movetime,depth,overhead]

Cases:
  tiny       go wtime 1 btime 1, and go wtime 2 btime 5000 winc 3 binc 3: answer times
  movestogo  go wtime W btime W movestogo 1 for several W: the share of the clock spent, the margin
  movetime   go movetime 100 (runs times), 1000 and 4000 (twice), 10000 (once) on a middlegame and the
             start position: the time used
  depth      go depth 0 and go depth -1: the answer time (stopped after 3 s when none came)
  overhead   the first move of a 1 s + 0.01 s game with Move Overhead 50 and 10: the time used"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smp_match import Process  # noqa: E402

MIDDLEGAME = "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10"
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
REPLY_TIMEOUT_S = 60
CASES = ["tiny", "movestogo", "movetime", "depth", "overhead"]


class Engine:
    def __init__(self, program):
        self.p = Process([program, "--nobook", "--threads", "1", "--memory", "64", "uci"])
        self.p.send("uci")
        self.wait_for("uciok")

    def wait_for(self, word, timeout=REPLY_TIMEOUT_S):
        deadline = time.monotonic() + timeout
        while True:
            line = self.p.read(max(0.0, deadline - time.monotonic()))
            if line.split()[:1] == [word]:
                return line

    def fresh_game(self, options=(), fen=MIDDLEGAME):
        for name, value in options:
            self.p.send("setoption name %s value %s" % (name, value))
        self.p.send("ucinewgame")
        self.p.send("isready")
        self.wait_for("readyok")
        self.p.send("position fen " + fen)

    def timed_go(self, go, stop_after=None):
        """Seconds from go to bestmove; with stop_after, "stop" is sent when no answer came by then."""
        began = time.monotonic()
        self.p.send(go)
        if stop_after is not None:
            try:
                self.wait_for("bestmove", stop_after)
                return time.monotonic() - began, False
            except TimeoutError:
                self.p.send("stop")
                self.wait_for("bestmove")
                return time.monotonic() - began, True
        self.wait_for("bestmove")
        return time.monotonic() - began

    def close(self):
        self.p.close()


def ms(seconds):
    return "%.0f" % (seconds * 1000)


def summary(times):
    return "mean %s ms, median %s ms, min %s ms, max %s ms over %d" % (
        ms(statistics.mean(times)), ms(statistics.median(times)), ms(min(times)), ms(max(times)), len(times))


def repeated(engine, go, runs, options=(), fen=MIDDLEGAME):
    times = []
    for _ in range(runs):
        engine.fresh_game(options, fen)
        times.append(engine.timed_go(go))
    return times


def case_tiny(engine, runs):
    for go in ("go wtime 1 btime 1", "go wtime 2 btime 5000 winc 3 binc 3", "go wtime 20 btime 20"):
        print("  %-40s %s" % (go, summary(repeated(engine, go, runs))), flush=True)


def case_movestogo(engine, runs):
    shares, margins = [], []
    for clock in (50, 100, 300, 1000, 3000):
        times = repeated(engine, "go wtime %d btime %d movestogo 1" % (clock, clock), max(2, runs // 4))
        shares += [t * 1000 / clock for t in times]
        margins += [clock - t * 1000 for t in times]
        print("  movestogo 1 with %5d ms: %s" % (clock, summary(times)), flush=True)
    print("  share of the clock spent: mean %.0f %%, max %.0f %%; smallest margin %.0f ms" % (
        100 * statistics.mean(shares), 100 * max(shares), min(margins)))


def case_movetime(engine, runs):
    for name, fen in (("middlegame", MIDDLEGAME), ("start", START)):
        for movetime, count in ((100, runs), (1000, 2), (4000, 2), (10000, 1)):
            times = repeated(engine, "go movetime %d" % movetime, count, fen=fen)
            print("  %-10s go movetime %-6d %s; used %.0f %% on average" % (
                name, movetime, summary(times), 100 * statistics.mean(times) * 1000 / movetime), flush=True)


def case_depth(engine, runs):
    for go in ("go depth 0", "go depth -1", "go depth 1"):
        engine.fresh_game()
        seconds, stopped = engine.timed_go(go, stop_after=3.0)
        print("  %-12s answered after %s ms%s" % (go, ms(seconds), " (only after stop)" if stopped else ""),
              flush=True)


def case_overhead(engine, runs):
    for overhead in (50, 10):
        times = repeated(engine, "go wtime 1000 btime 1000 winc 10 binc 10", runs, [("Move Overhead", overhead)])
        print("  1 s + 0.01 s, Move Overhead %2d: %s" % (overhead, summary(times)), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--cases", default=",".join(CASES))
    args = parser.parse_args()
    one, five, fifteen = os.getloadavg()
    print("load average %.2f %.2f %.2f on %d processors" % (one, five, fifteen, os.cpu_count()), flush=True)
    engine = Engine(args.program)
    try:
        for case in args.cases.split(","):
            print(case, flush=True)
            globals()["case_" + case](engine, args.runs)
    finally:
        engine.close()


if __name__ == "__main__":
    main()
