#!/usr/bin/env python3
"""How much of a fixed time per move an engine uses: "go movetime T" from the moves of a short game,
timed from sending "go" to reading "bestmove", as a GUI sees it.

    movetime.py path/to/varnik [--times 100,300,1000] [--moves 200] [--reference /usr/games/glaurung]
                [--option NAME=VALUE ...]

Prints, for each engine and time, the median and the largest time to bestmove and the share over
the time; the reference runs in the same invocation, under the same runner (Varnik runs without
its book and with Hash 16 and one thread; the reference with its defaults)."""
import argparse
import os
import statistics
import subprocess
import sys
import time

OPENING = "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6".split()


def run(command, args, times, moves, options):
    p = subprocess.Popen([command] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(line):
        p.stdin.write(line + "\n")
        p.stdin.flush()

    def until(prefix):
        while True:
            line = p.stdout.readline()
            if not line:
                raise RuntimeError("%s ended" % command)
            if line.startswith(prefix):
                return line.strip()

    send("uci")
    until("uciok")
    for name, value in options:
        send("setoption name %s value %s" % (name, value))
    results = {}
    for t in times:
        send("ucinewgame")
        send("isready")
        until("readyok")
        taken = []
        played = list(OPENING)
        for _ in range(moves):
            send("position startpos moves " + " ".join(played))
            send("isready")
            until("readyok")
            start = time.monotonic()
            send("go movetime %d" % t)
            best = until("bestmove")
            taken.append((time.monotonic() - start) * 1000)
            move = best.split()[1]
            played.append(move)
            if move in ("0000", "(none)") or len(played) > 160:
                played = list(OPENING)
        results[t] = taken
    send("quit")
    p.wait(timeout=10)
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("varnik")
    parser.add_argument("--times", default="100,300,1000")
    parser.add_argument("--moves", type=int, default=200)
    parser.add_argument("--reference", default="/usr/games/glaurung")
    parser.add_argument("--option", action="append", default=[])
    a = parser.parse_args()
    times = [int(t) for t in a.times.split(",")]
    engines = [("varnik", a.varnik, ["--nobook", "--threads", "1", "--memory", "16"],
                [o.split("=", 1) for o in a.option])]
    if a.reference and os.path.exists(a.reference):
        engines.append((os.path.basename(a.reference), a.reference, [], []))
    print("load average before: %.1f" % os.getloadavg()[0])
    for name, command, args, options in engines:
        results = run(command, args, times, a.moves, options)
        for t in times:
            taken = results[t]
            print("%-10s movetime %5d ms: median %7.1f ms, max %7.1f ms, over the time %d of %d" %
                  (name, t, statistics.median(taken), max(taken), sum(1 for x in taken if x > t), len(taken)))
    print("load average after: %.1f" % os.getloadavg()[0])


if __name__ == "__main__":
    sys.exit(main())
