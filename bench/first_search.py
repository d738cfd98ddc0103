#!/usr/bin/env python3
"""What a large hash table costs the first search of a fresh process. For each table size a new
engine is started, told the size, asked "isready" as a GUI does, and then given a fixed middlegame
and `go depth 9` with one thread; the time from "go" to "bestmove" is compared with the time the
same search takes with Hash 16. A benchmark, not a test: the figures follow the machine's load.

    first_search.py path/to/varnik [--runs 5] [--sizes 16,4096,default] [--movetime 3000]

Printed per size: the median time of the first search, its ratio to Hash 16 (target: at most 1.5),
the median wait for "readyok" (where the table is now paid for), and the engine's user and system
time. With --movetime, also the depth and nodes that a first `go movetime N` reaches per size."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smp_match import Process  # noqa: E402

MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7"
TARGET_RATIO = 1.5
REPLY_TIMEOUT_S = 120
DEPTH_INFO = re.compile(r"^info depth (\d+) .*\bnodes (\d+)")


def load_text():
    one, five, fifteen = os.getloadavg()
    return "load average %.2f %.2f %.2f on %d processors" % (one, five, fifteen, os.cpu_count())


def wait_for(p, word):
    lines = []
    while True:
        line = p.read(REPLY_TIMEOUT_S)
        lines.append(line)
        if line.split()[:1] == [word]:
            return lines


def first_search(program, size, go):
    """(seconds from go to bestmove, seconds waiting for readyok, deepest info line, user s, system s)."""
    p = Process([program, "--nobook", "--threads", "1", "uci"])
    p.send("uci")
    wait_for(p, "uciok")
    if size != "default":
        p.send("setoption name Hash value %s" % size)
    began = time.monotonic()
    p.send("isready")
    wait_for(p, "readyok")
    ready = time.monotonic() - began
    p.send("position fen " + MIDDLEGAME)
    began = time.monotonic()
    p.send(go)
    lines = wait_for(p, "bestmove")
    searched = time.monotonic() - began
    depth_lines = [DEPTH_INFO.match(l) for l in lines]
    deepest = [m for m in depth_lines if m][-1:]
    p.send("quit")
    _, _, usage = os.wait4(p.proc.pid, 0)
    p.proc.returncode = 0
    reached = (int(deepest[0].group(1)), int(deepest[0].group(2))) if deepest else (0, 0)
    return searched, ready, reached, usage.ru_utime, usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="16,4096,default")
    parser.add_argument("--movetime", type=int, default=0, help="also a first go movetime of this many ms")
    args = parser.parse_args()
    sizes = args.sizes.split(",")
    print(load_text(), flush=True)
    medians = {}
    for size in sizes:
        runs = [first_search(args.program, size, "go depth 9") for _ in range(args.runs)]
        medians[size] = statistics.median(r[0] for r in runs)
        print("Hash %-7s go depth 9: %s s; readyok after %s s; user %.2f s, system %.2f s (medians)" % (
            size, " ".join("%.3f" % r[0] for r in runs), "%.3f" % statistics.median(r[1] for r in runs),
            statistics.median(r[3] for r in runs), statistics.median(r[4] for r in runs)), flush=True)
    base = medians.get("16")
    if base:
        for size in sizes:
            ratio = medians[size] / base
            print("ratio Hash %-7s / Hash 16: %.2f (target <= %.1f: %s)" % (
                size, ratio, TARGET_RATIO, "met" if ratio <= TARGET_RATIO else "not met"))
    if args.movetime:
        for size in sizes:
            searched, _, (depth, nodes), _, system = first_search(args.program, size, "go movetime %d" % args.movetime)
            print("Hash %-7s go movetime %d: depth %d, %d nodes, answered after %.2f s, system %.2f s" % (
                size, args.movetime, depth, nodes, searched, system), flush=True)
    print(load_text())


if __name__ == "__main__":
    main()
