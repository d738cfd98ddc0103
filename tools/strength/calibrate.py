#!/usr/bin/env python3
"""Calibration of Varnik's UCI_Elo against Debian's stockfish at the same UCI_Elo (both with
UCI_LimitStrength on, one thread each): for every rating asked for, a clocked match with Varnik's
console as referee (tools/match/clocked_match.py and bench/smp_match.py, which this reuses), each
opening of the default book's lines played twice with the colours swapped. A well calibrated
rating scores about 50 %.

    calibrate.py path/to/varnik [--elo 1500 1750 2000 2200 2300] [--games 200] [--first 1] [--base-ms 10000]
                 [--inc-ms 100] [--parallel 6] [--opponent-elo N] [--out FILE]

--elo full plays Varnik at full strength (the limit off): that is how the top of the range is
found. --opponent-elo sets the opponent's rating apart from Varnik's, to fit the mapping: the
rating at which Varnik scores 50 % against a given opponent. The opponent gets a Move Overhead of
--opponent-overhead-ms (by default the increment), as a GUI's user would set it on a busy
machine: the clock here is kept to the arrival of "bestmove", and stockfish's own default assumes
a quiet one; far more than the increment leaves it hardly any time at fast clocks.

Printed per game and, at the end, one row per rating: games, score, the Elo difference with its
95 % interval, the time forfeits of each side and the load average over that match."""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
sys.path.insert(0, os.path.join(HERE, "..", "match"))
from smp_match import Engine, play_game, run_games  # noqa: E402
from clocked_match import LoadWatch, opponent_command  # noqa: E402


default_full_opponent_elo = 2300


def elo_of(score):
    score = min(max(score, 1e-3), 1 - 1e-3)
    return -400.0 * math.log10(1.0 / score - 1.0)


def elo_interval(w, d, l):
    """The Elo difference of the result and the half width of its 95 % interval."""
    n = w + d + l
    if n == 0:
        return 0.0, float("inf")
    mean = (w + 0.5 * d) / n
    variance = (w * (1 - mean) ** 2 + d * (0.5 - mean) ** 2 + l * mean ** 2) / n
    margin = 1.96 * math.sqrt(variance / n)
    return elo_of(mean), (elo_of(mean + margin) - elo_of(mean - margin)) / 2


class Tally:
    def __init__(self, label):
        self.label = label
        self.w = self.d = self.l = self.aborted = 0
        self.forfeits = {"Varnik": 0, "stockfish": 0}
        self.illegal = 0

    def add(self, result, reason):
        if result == 1:
            self.w += 1
        elif result == 0.5:
            self.d += 1
        else:
            self.l += 1
        if reason.startswith("time forfeit by "):
            self.forfeits["Varnik" if reason.endswith("Varnik") else "stockfish"] += 1
        if reason.startswith("illegal move"):
            self.illegal += 1

    def games(self):
        return self.w + self.d + self.l

    def row(self, load_text):
        n = self.games()
        score = (self.w + 0.5 * self.d) / max(n, 1)
        elo, margin = elo_interval(self.w, self.d, self.l)
        return ("%s: %d games, +%d =%d -%d, score %.1f %%, Elo %+.0f +- %.0f, forfeits Varnik %d stockfish %d, "
                "illegal %d, aborted %d; %s" % (self.label, n, self.w, self.d, self.l, 100 * score, elo, margin,
                                                 self.forfeits["Varnik"], self.forfeits["stockfish"], self.illegal,
                                                 self.aborted, load_text))


def play_match(args, elo, out):
    full = elo == "full"
    opponent_elo = args.opponent_elo or (default_full_opponent_elo if full else int(elo))
    varnik_options = [("Threads", 1), ("Hash", args.hash)]
    if not full:
        varnik_options += [("UCI_LimitStrength", "true"), ("UCI_Elo", int(elo))]
    opponent_options = [("Threads", 1), ("Hash", args.hash), ("Move Overhead", args.opponent_overhead_ms),
                        ("UCI_LimitStrength", "true"), ("UCI_Elo", opponent_elo)]
    varnik_argv = [args.binary, "--nobook", "--threads", "1"]
    opponent_argv = opponent_command("stockfish")
    label = "Varnik %s vs stockfish %d" % ("full strength" if full else "UCI_Elo %s" % elo, opponent_elo)
    tally = Tally(label)
    load = LoadWatch()
    out.write("match: %s at %d+%d ms, %d games, %d at once; %s\n"
              % (label, args.base_ms, args.inc_ms, args.games, args.parallel, load.text()))

    def play_one(referee, opening, varnik_white):
        varnik = Engine(varnik_argv, "Varnik", varnik_options)
        opponent = Engine(opponent_argv, "stockfish", opponent_options)
        white, black = (varnik, opponent) if varnik_white else (opponent, varnik)
        try:
            return play_game(white, black, referee, opening, args)
        finally:
            varnik.close()
            opponent.close()

    def record(index, varnik_white, outcome, error):
        if error is not None:
            tally.aborted += 1
            out.write("game %d: aborted (%s)\n" % (index + 1, error))
            return
        white_points, reason, plies, _ = outcome
        result = white_points if varnik_white else 1 - white_points
        tally.add(result, reason)
        out.write("game %3d: Varnik %s, %s after %d plies (%s); +%d =%d -%d\n"
                  % (index + 1, "white" if varnik_white else "black", {1: "won", 0.5: "drew", 0: "lost"}[result],
                     plies, reason, tally.w, tally.d, tally.l))

    # A long match split over runs (--first) plays each opening once all the same.
    run_games(args.binary, args.games, args.plies, args.parallel, play_one, record, first=args.first - 1)
    load.done.set()
    return tally.row(load.text())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--elo", nargs="+", default=["1500", "1750", "2000", "2200", "2300"],
                        help="Varnik's ratings (2300 is the top: full strength), or full for the limit off")
    parser.add_argument("--games", type=int, default=200)
    parser.add_argument("--first", type=int, default=1, help="the number of the first game (a later part of a match)")
    parser.add_argument("--base-ms", type=int, default=10000)
    parser.add_argument("--inc-ms", type=int, default=100)
    parser.add_argument("--parallel", type=int, default=6)
    parser.add_argument("--opponent-elo", type=int, default=0,
                        help="the opponent's rating; by default the same as Varnik's (%d for --elo full)"
                        % default_full_opponent_elo)
    parser.add_argument("--opponent-overhead-ms", type=int, default=None)
    parser.add_argument("--hash", type=int, default=16)
    parser.add_argument("--plies", type=int, default=8, help="opening plies from the book's lines")
    parser.add_argument("--out", default="-")
    args = parser.parse_args()
    args.grace_ms = 0  # a clock below zero is a loss, as a GUI without grace judges it
    if args.opponent_overhead_ms is None:
        args.opponent_overhead_ms = args.inc_ms

    out = sys.stdout if args.out == "-" else open(args.out, "a", buffering=1)
    rows = [play_match(args, elo, out) for elo in args.elo]
    for row in rows:
        out.write("final: %s\n" % row)


if __name__ == "__main__":
    main()
