#!/usr/bin/python3
"""How many positions of the tactical set an engine solves at a fixed time each: the position is
solved when the engine's best move is the set's.

    tactics.py COMMAND [--movetime-ms 1000] [--parallel N] [--option Name=Value ...]
               [--set testdata/tactics.epd] [--compare "Name=Value[,Name=Value]" "..."]
               [--against COMMAND2] [--quiet]

COMMAND is the engine's command line as one string, so the environment may be set on it
(`"env NAME=VALUE build/release/varnik"`). Each engine runs with one thread and Hash 16 plus the
given options, and a new game before each position. With --compare, the set runs once for each
option set in the same invocation (under the same load), and both counts are printed."""
import argparse
import concurrent.futures
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "tactics"))
import uci_client  # noqa: E402

BASE_OPTIONS = [("Threads", "1"), ("Hash", "16")]


def read_set(path):
    """[(id, FEN, best move)] of the EPD lines `FEN bm MOVE; id "NAME";`."""
    positions = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            board, sep, operations = line.partition(" bm ")
            if not sep:
                raise SystemExit(f"{path}:{number}: no bm operation")
            fields = {}
            for operation in operations.split(";"):
                words = operation.strip().split(None, 1)
                if words:
                    fields[words[0]] = words[1].strip('"') if len(words) > 1 else ""
            positions.append((fields.get("id", str(number)), board + " 0 1", operations.split(";")[0].strip()))
    return positions


def run_set(command, options, positions, movetime, parallel):
    """[(id, expected, played)] of every position, in the set's order."""
    engines = uci_client.Pool(command, BASE_OPTIONS + options)

    def solve(position):
        name, fen, expected = position
        return name, expected, engines.engine().search(fen, f"movetime {movetime}")[0]

    try:
        with concurrent.futures.ThreadPoolExecutor(parallel) as workers:
            return list(workers.map(solve, positions))
    finally:
        engines.close()


def report(label, results, seconds, show_failures):
    failed = [r for r in results if r[1] != r[2]]
    print(f"{label}: {len(results) - len(failed)} of {len(results)} solved ({seconds:.0f} s)")
    for name, expected, played in failed if show_failures else []:
        print(f"  failed {name}: bm {expected}, played {played}")
    return len(results) - len(failed)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", help="the engine's command line, e.g. 'env NAME=VALUE build/release/varnik'")
    parser.add_argument("--movetime-ms", type=int, default=1000)
    parser.add_argument("--parallel", type=int, default=1)
    parser.add_argument("--option", action="append", default=[], help="Name=Value, for every run")
    parser.add_argument("--set", default=os.path.join(HERE, "..", "testdata", "tactics.epd"))
    parser.add_argument("--compare", nargs=2, metavar="OPTIONS",
                        help="two option sets, each Name=Value[,Name=Value...], run one after the other")
    parser.add_argument("--against", metavar="COMMAND",
                        help="a second engine command line (e.g. the same binary with another environment), "
                             "run after the first with the same options")
    parser.add_argument("--quiet", action="store_true", help="counts only, no list of failures")
    args = parser.parse_args()

    positions = read_set(args.set)
    common = uci_client.parse_options(args.option)
    runs = [(args.command, args.command, common)]
    if args.compare:
        runs = [(text, args.command, common + uci_client.parse_options([p for p in text.split(",") if p.strip()]))
                for text in args.compare]
    elif args.against:
        runs.append((args.against, args.against, common))
    counts = []
    for label, command, options in runs:
        start = time.monotonic()
        try:
            results = run_set(command, options, positions, args.movetime_ms, args.parallel)
        except (OSError, uci_client.EngineError) as error:
            raise SystemExit(f"{command}: {error}")
        seconds = time.monotonic() - start
        counts.append((label, report(label, results, seconds, not args.quiet)))
    if len(counts) == 2:
        print(" vs ".join(f"{label} {solved}" for label, solved in counts) + f" of {len(positions)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
