#!/usr/bin/env python3
"""A match of two UCI engines (two builds, or one build with two settings) from balanced
openings, each opening played once with each colour, with the clocks kept here and a Varnik
console as referee (bench/smp_match.py). Prints every game, then the score, the Elo difference
with its 95 % interval and, with --sprt, stops once a sequential test decides.

    versus.py REFEREE_BINARY --new "CMD ..." --old "CMD ..." [--new-option Name=Value ...]
              [--old-option Name=Value ...] [--openings FILE.epd] [--games 600] [--base-ms 10000]
              [--inc-ms 100] [--parallel 6] [--seed 1] [--sprt ELO0 ELO1] [--out results.txt]

The engines' commands are split on blanks; each gets Threads 1 and Hash 16 unless an option says
otherwise."""
import argparse
import math
import os
import random
import shlex
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
sys.path.insert(0, os.path.join(HERE, "..", "strength"))
from smp_match import Engine, play_pair, run_jobs  # noqa: E402
from calibrate import elo_interval  # noqa: E402

DEFAULT_OPTIONS = [("Threads", "1"), ("Hash", "16"), ("OwnBook", "false")]


def options_of(pairs):
    chosen = dict(DEFAULT_OPTIONS)
    for pair in pairs:
        name, _, value = pair.partition("=")
        chosen[name] = value
    return list(chosen.items())


def load_openings(path, count, seed):
    with open(path) as f:
        fens = [" ".join(line.split()[:4]) for line in f if line.strip()]
    random.Random(seed).shuffle(fens)
    return fens[:count]


def score_of_elo(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def log_likelihood_ratio(w, d, l, elo0, elo1):
    """The normal approximation of the generalised SPRT on the trinomial results."""
    n = w + d + l
    if n == 0:
        return 0.0
    mean = (w + 0.5 * d) / n
    variance = (w * (1 - mean) ** 2 + d * (0.5 - mean) ** 2 + l * mean ** 2) / n
    if variance <= 0:
        return 0.0
    s0, s1 = score_of_elo(elo0), score_of_elo(elo1)
    return (s1 - s0) * (2 * mean - s0 - s1) * n / (2 * variance)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("referee", help="a Varnik binary, run in console mode to check the moves")
    parser.add_argument("--new", required=True)
    parser.add_argument("--old", required=True)
    parser.add_argument("--new-option", action="append", default=[])
    parser.add_argument("--old-option", action="append", default=[])
    parser.add_argument("--new-name", default="new")
    parser.add_argument("--old-name", default="old")
    parser.add_argument("--openings", default=os.path.join(HERE, "..", "..", "..", "shared", "openings",
                                                           "noob_3moves.epd"))
    parser.add_argument("--games", type=int, default=600)
    parser.add_argument("--base-ms", type=int, default=10000)
    parser.add_argument("--inc-ms", type=int, default=100)
    parser.add_argument("--grace-ms", type=int, default=500)
    parser.add_argument("--parallel", type=int, default=6)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--sprt", type=float, nargs=2, metavar=("ELO0", "ELO1"))
    parser.add_argument("--out", default="-")
    args = parser.parse_args()

    out = sys.stdout if args.out == "-" else open(args.out, "a", buffering=1)
    openings = load_openings(args.openings, (args.games + 1) // 2, args.seed)
    new_cmd, old_cmd = shlex.split(args.new), shlex.split(args.old)
    new_options, old_options = options_of(args.new_option), options_of(args.old_option)
    tally = {"w": 0, "d": 0, "l": 0, "aborted": 0, "forfeits": 0}
    decided = threading.Event()
    lower = math.log(0.05 / 0.95)
    upper = math.log(0.95 / 0.05)

    def play_one(referee, job):
        if decided.is_set():
            return None
        _, opening, new_is_white = job
        return play_pair(Engine(new_cmd, args.new_name, new_options), Engine(old_cmd, args.old_name, old_options),
                         referee, opening, new_is_white, args)

    def record(job, outcome, error):
        index, _, new_is_white = job
        if error is not None:
            tally["aborted"] += 1
            out.write("game %d: aborted (%s)\n" % (index + 1, error))
            return
        if outcome is None:
            return
        result, reason, plies = outcome
        tally["w" if result == 1 else "d" if result == 0.5 else "l"] += 1
        tally["forfeits"] += reason.startswith("time forfeit")
        w, d, l = tally["w"], tally["d"], tally["l"]
        elo, margin = elo_interval(w, d, l)
        line = "game %3d: %s %s, %s after %d plies (%s); +%d =%d -%d, Elo %+.1f +- %.1f" % (
            index + 1, args.new_name, "white" if new_is_white else "black",
            {1: "won", 0.5: "drew", 0: "lost"}[result], plies, reason, w, d, l, elo, margin)
        if args.sprt:
            llr = log_likelihood_ratio(w, d, l, *args.sprt)
            line += ", LLR %.2f (%.2f, %.2f)" % (llr, lower, upper)
            if llr <= lower or llr >= upper:
                decided.set()
        out.write(line + "\n")

    jobs = [(i, openings[i // 2], i % 2 == 0) for i in range(args.games)]
    run_jobs(args.referee, jobs, args.parallel, play_one, record)
    w, d, l = tally["w"], tally["d"], tally["l"]
    n = max(w + d + l, 1)
    elo, margin = elo_interval(w, d, l)
    summary = "final: %s against %s at %d+%d ms: %d games, +%d =%d -%d, score %.1f %%, Elo %+.1f +- %.1f" % (
        args.new_name, args.old_name, args.base_ms, args.inc_ms, w + d + l, w, d, l, 100.0 * (w + 0.5 * d) / n,
        elo, margin)
    if args.sprt:
        llr = log_likelihood_ratio(w, d, l, *args.sprt)
        verdict = "H1 accepted" if llr >= upper else "H0 accepted" if llr <= lower else "undecided"
        summary += ", SPRT [%g, %g] LLR %.2f: %s" % (args.sprt[0], args.sprt[1], llr, verdict)
    out.write(summary + "; forfeits %d, aborted %d\n" % (tally["forfeits"], tally["aborted"]))


if __name__ == "__main__":
    main()
