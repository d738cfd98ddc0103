#!/usr/bin/env python3
"""A clocked match of Varnik against another UCI engine (by default Debian's stockfish at
UCI_LimitStrength with UCI_Elo 2000; tools/install-bench-deps.sh installs it), with both clocks
kept here: the time from sending "go" to the arrival of "bestmove" comes off the mover's clock,
then the increment is added; a clock below zero loses on time. Varnik's console referees every
move and decides mate, stalemate and the draws (bench/smp_match.py's rules, which this reuses).

    clocked_match.py path/to/varnik [--games 300] [--base-ms 1000] [--inc-ms 10] [--parallel 6]
                     [--opponent stockfish] [--elo 2000] [--hash 64] [--threads 1] [--out FILE]
                     [--check-mate-lines] [--play-out]

Each opening (from the default book's lines) is played twice, once with each colour. Printed per
game and at the end: the score, the results by reason, the time forfeits of each side, Varnik's
smallest clock margin (the clock left when its move arrived) and the load average over the run."""
import argparse
import os
import shutil
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
from smp_match import Engine, play_game, run_games  # noqa: E402

LOAD_SAMPLE_S = 5


class LoadWatch:
    """Samples the one-minute load average while the match runs."""

    def __init__(self):
        self.samples = [os.getloadavg()[0]]
        self.done = threading.Event()
        threading.Thread(target=self._watch, daemon=True).start()

    def _watch(self):
        while not self.done.wait(LOAD_SAMPLE_S):
            self.samples.append(os.getloadavg()[0])

    def text(self):
        return "load average min %.1f, mean %.1f, max %.1f over %d samples on %d processors" % (
            min(self.samples), sum(self.samples) / len(self.samples), max(self.samples), len(self.samples),
            os.cpu_count())


def opponent_command(name):
    path = shutil.which(name) or shutil.which(name, path="/usr/games")
    if path is None:
        raise SystemExit("%s is not installed (tools/install-bench-deps.sh installs it)" % name)
    return [path]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--games", type=int, default=300)
    parser.add_argument("--base-ms", type=int, default=1000)
    parser.add_argument("--inc-ms", type=int, default=10)
    parser.add_argument("--movetime-ms", type=int, default=0,
                        help="a fixed time per move instead of the clocks ('st'); 0: the clocks")
    parser.add_argument("--opponent-margin-ms", type=int, default=0,
                        help="with --movetime-ms: how much later than the time the opponent's move may come")
    parser.add_argument("--parallel", type=int, default=6)
    parser.add_argument("--opponent", default="stockfish")
    parser.add_argument("--elo", type=int, default=2000, help="the opponent's UCI_Elo; 0: full strength")
    parser.add_argument("--hash", default="64", help="Varnik's Hash in MiB, or 'default'")
    parser.add_argument("--threads", type=int, default=1, help="Varnik's search threads")
    parser.add_argument("--plies", type=int, default=8, help="opening plies from the book's lines")
    parser.add_argument("--check-mate-lines", action="store_true",
                        help="play out every line of Varnik's with a mate score and count those that are not that mate")
    parser.add_argument("--play-out", dest="adjudicate", action="store_false",
                        help="play every game to its end instead of adjudicating a decisive score")
    parser.add_argument("--out", default="-")
    args = parser.parse_args()
    args.grace_ms = 0  # a clock below zero is a loss, as a GUI without grace judges it
    if args.movetime_ms:
        args.base_ms = args.movetime_ms  # the margins start from the time of a move
    args.movetime_margins = {"Varnik": 0, args.opponent: args.opponent_margin_ms}

    varnik_argv = [args.binary, "--nobook", "--threads", str(args.threads)]
    varnik_options = [("Threads", args.threads)] + ([("Hash", args.hash)] if args.hash != "default" else [])
    opponent_options = [("Threads", 1), ("Hash", 16)]
    if args.elo:
        opponent_options += [("UCI_LimitStrength", "true"), ("UCI_Elo", args.elo)]
    opponent_argv = opponent_command(args.opponent)

    out = sys.stdout if args.out == "-" else open(args.out, "a", buffering=1)
    tally = {"score": 0.0, "games": 0, "w": 0, "d": 0, "l": 0, "aborted": 0, "reasons": {}, "mate lines": 0,
             "short mate lines": 0, "wrong mate lines": 0,
             "varnik forfeits": 0, "opponent forfeits": 0, "margin": float(args.base_ms)}
    load = LoadWatch()
    control = ("%d ms a move (the opponent %d ms later at most)" % (args.movetime_ms, args.opponent_margin_ms)
               if args.movetime_ms else "%d+%d ms" % (args.base_ms, args.inc_ms))
    out.write("match: Varnik (%s, Hash %s, %d thread(s)) against %s%s at %s, %d games, %d at once; %s\n"
              % (args.binary, args.hash, args.threads, args.opponent, " at Elo %d" % args.elo if args.elo else "",
                 control, args.games, args.parallel, load.text()))

    def play_one(referee, opening, varnik_white):
        varnik = Engine(varnik_argv, "Varnik", varnik_options)
        opponent = Engine(opponent_argv, args.opponent, opponent_options)
        white, black = (varnik, opponent) if varnik_white else (opponent, varnik)
        try:
            return play_game(white, black, referee, opening, args)
        finally:
            tally["mate lines"] += varnik.mate_lines
            tally["short mate lines"] += varnik.short_mate_lines
            tally["wrong mate lines"] += varnik.wrong_mate_lines
            varnik.close()
            opponent.close()

    def record(index, varnik_white, outcome, error):
        if error is not None:
            tally["aborted"] += 1
            out.write("game %d: aborted (%s)\n" % (index + 1, error))
            return
        white_points, reason, plies, margins = outcome
        result = white_points if varnik_white else 1 - white_points
        margin = margins["w" if varnik_white else "b"]
        tally["games"] += 1
        tally["score"] += result
        tally["w" if result == 1 else "d" if result == 0.5 else "l"] += 1
        tally["reasons"][reason] = tally["reasons"].get(reason, 0) + 1
        if reason.startswith("time forfeit"):
            tally["varnik forfeits" if reason.endswith("Varnik") else "opponent forfeits"] += 1
        tally["margin"] = min(tally["margin"], margin)
        out.write("game %3d: Varnik %s, %s after %d plies (%s), smallest margin %.0f ms; Varnik %.1f/%d (+%d =%d -%d)\n"
                  % (index + 1, "white" if varnik_white else "black", {1: "won", 0.5: "drew", 0: "lost"}[result],
                     plies, reason, margin, tally["score"], tally["games"], tally["w"], tally["d"], tally["l"]))

    run_games(args.binary, args.games, args.plies, args.parallel, play_one, record)
    load.done.set()
    games = tally["games"]
    out.write("final: Varnik %.1f/%d = %.1f%% (+%d =%d -%d) at %d+%d ms; %d aborted\n"
              % (tally["score"], games, 100.0 * tally["score"] / max(games, 1), tally["w"], tally["d"], tally["l"],
                 args.base_ms, args.inc_ms, tally["aborted"]))
    out.write("final: results by reason: %s\n" % ", ".join(
        "%s %d" % (reason, count) for reason, count in sorted(tally["reasons"].items())))
    out.write("final: time forfeits: Varnik %d, %s %d; Varnik's smallest clock margin %.0f ms\n"
              % (tally["varnik forfeits"], args.opponent, tally["opponent forfeits"], tally["margin"]))
    out.write("final: Varnik's lines with a mate score: %d, of them shorter than the mate: %d%s\n"
              % (tally["mate lines"], tally["short mate lines"],
                 ", not that mate when played out: %d" % tally["wrong mate lines"] if args.check_mate_lines else ""))
    out.write("final: %s\n" % load.text())
    sys.exit(1 if tally["varnik forfeits"] or tally["aborted"] else 0)


if __name__ == "__main__":
    main()
