#!/usr/bin/env python3
"""Won table positions played out: Varnik on the winning side, with or without the tables,
against Varnik without them, each game to its end (no adjudication). Prints each game's result
and plies, then how many were won and the plies they took.

    tablebase_wins.py BINARY --tables FOLDERS [--positions positions.epd] [--count 100]
                      [--base-ms 1000] [--inc-ms 10] [--parallel 6] [--without]

The positions are the first COUNT lines of the file with "wdl 2" (the side to move wins) and at
least four pieces; with --without the winning side has no tables either, for comparison."""
import argparse
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
from smp_match import Engine, play_pair, run_jobs  # noqa: E402

OPTIONS = [("Threads", "1"), ("Hash", "16"), ("OwnBook", "false")]


def won_positions(path, count):
    fens = []
    with open(path) as f:
        for line in f:
            fen, wdl = line.split(";")[:2]
            pieces = sum(c.isalpha() for c in fen.split()[0])
            if wdl.split() == ["wdl", "2"] and pieces >= 4:
                fens.append(" ".join(fen.split()[:4]))
    return fens[:count]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--tables", required=True)
    parser.add_argument("--positions", default=os.path.join(HERE, "..", "..", "testdata", "syzygy", "positions.epd"))
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--base-ms", type=int, default=1000)
    parser.add_argument("--inc-ms", type=int, default=10)
    parser.add_argument("--grace-ms", type=int, default=500)
    parser.add_argument("--parallel", type=int, default=6)
    parser.add_argument("--without", action="store_true", help="the winning side has no tables either")
    args = parser.parse_args()
    args.adjudicate = False
    winner_options = OPTIONS + ([] if args.without else [("SyzygyPath", args.tables)])
    results = []

    def play_one(referee, job):
        _, fen = job
        winner_is_white = fen.split()[1] == "w"
        return play_pair(Engine([args.binary], "winner", winner_options), Engine([args.binary], "loser", OPTIONS),
                         referee, fen, winner_is_white, args)

    def record(job, outcome, error):
        index, fen = job
        if error is not None:
            print("position %3d: aborted (%s)" % (index + 1, error))
            return
        result, reason, plies = outcome
        results.append((result, plies))
        print("position %3d: %s after %3d plies (%s)  %s" % (index + 1, {1: "won", 0.5: "drawn", 0: "lost"}[result],
                                                             plies, reason, fen), flush=True)

    jobs = list(enumerate(won_positions(args.positions, args.count)))
    run_jobs(args.binary, jobs, args.parallel, play_one, record)
    won = [plies for result, plies in results if result == 1]
    print("final: %s tables for the winning side: %d of %d won, %d drawn, %d lost; plies of the wins: median %s, "
          "mean %.1f, longest %s" % (
              "without" if args.without else "with", len(won), len(results),
              sum(1 for r, _ in results if r == 0.5), sum(1 for r, _ in results if r == 0),
              statistics.median(won) if won else "-", statistics.mean(won) if won else 0, max(won) if won else "-"))


if __name__ == "__main__":
    main()
