#!/usr/bin/env python3
"""Speed of Varnik against the other engines installed here (Debian's stockfish, glaurung and
toga2; tools/install-bench-deps.sh installs them), every figure measured in the same run and
driven through pipes. A benchmark, not a test: the figures follow the machine's load.

    peers.py path/to/varnik [--rows perft6,perft-suite,nps,bench,threads] [--quick]

Rows, each printed as Varnik's figure, the peer's, their ratio and the target it should meet:
  perft6       console `perft` to depth 6 against stockfish's `go perft 6`, best of 5, interleaved
  perft-suite  leaves per second over the self-test perft suite, collected from bench_perft
  nps          nodes per second of 4 s searches on the start position and a middlegame (glaurung)
  bench        console `bench` nodes per second against stockfish's `bench`, best of 3
  threads      time to depth 17 on three middlegames with 1, 2, 4 and 8 threads
A row whose peer is not installed says so and is skipped. --quick runs each row once, briefly,
to check that it still works."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from smp_match import Process  # noqa: E402

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
MIDDLEGAMES = [
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/R4R1K w - - 0 14",
]
PERFT6_LEAVES = 119060324
# The recorded signature, kept in one place beside this script.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "signature.txt")) as _signature:
    BENCH_SIGNATURE = int(_signature.read().split()[0])
BUSY_LOAD = 8.0
ROWS = ["perft6", "perft-suite", "nps", "bench", "threads"]
# Each row's target for the ratio Varnik / peer: (limit, whether the ratio must stay at or below it).
TARGETS = {"perft6": (0.75, True), "perft-suite": (1.0, False), "nps": (1.25, False), "bench": (1.0, False),
           "threads": (5.0, False)}

# Repetitions and lengths of the full run and of --quick.
FULL = {"perft_runs": 5, "bench_runs": 3, "movetime_ms": 4000, "depth": 17}
QUICK = {"perft_runs": 1, "bench_runs": 1, "movetime_ms": 500, "depth": 11}
THREAD_COUNTS = [1, 2, 4, 8]
NPS_HASH_MIB = 64
THREADS_HASH_MIB = 256
CONSOLE_HASH_MIB = 16
REPLY_TIMEOUT_S = 60
SEARCH_TIMEOUT_S = 600

SEARCH_INFO = re.compile(r"\bnps (\d+)")
NODES_INFO = re.compile(r"\bnodes (\d+)")
TIME_INFO = re.compile(r"\btime (\d+)")
DEPTH_INFO = re.compile(r"^info depth (\d+)")
BENCH_LAST_LINE = re.compile(r"^(\d+) nodes (\d+) nps$")


class Failure(Exception):
    """A peer or Varnik did not answer as expected: the row fails, the others still run."""


class Row:
    def __init__(self, name, measure, varnik="", peer="", ratio=None, target=None, note=""):
        self.name, self.measure, self.varnik, self.peer = name, measure, varnik, peer
        self.ratio, self.target, self.note = ratio, target, note

    def met(self):
        if self.ratio is None or self.target is None:
            return "-"
        limit, at_most = self.target
        return "yes" if (self.ratio <= limit if at_most else self.ratio >= limit) else "no"

    def target_text(self):
        if self.target is None:
            return "-"
        limit, at_most = self.target
        return ("<= " if at_most else ">= ") + "%.2f" % limit


def skipped(name, measure, why):
    return Row(name, measure, note="skipped: " + why)


def find_engine(name):
    return shutil.which(name) or shutil.which(name, path="/usr/games")


def load_text():
    one, five, fifteen = os.getloadavg()
    text = "load average %.2f %.2f %.2f on %d processors" % (one, five, fifteen, os.cpu_count())
    return text + (" (busy: above %g, figures unreliable)" % BUSY_LOAD if one > BUSY_LOAD else "")


def detail(text):
    print("  " + text, flush=True)


def info_nps(line):
    """The line's nps, or nodes over time where the engine rounds short searches to nps 0."""
    nps = int(SEARCH_INFO.search(line).group(1))
    nodes, ms = NODES_INFO.search(line), TIME_INFO.search(line)
    if nps == 0 and nodes and ms and int(ms.group(1)) > 0:
        return int(nodes.group(1)) * 1000 // int(ms.group(1))
    return nps


class Uci:
    """A UCI engine on pipes: handshake, options, searches."""

    def __init__(self, args, options):
        self.p = Process(args)
        self.p.send("uci")
        self.name = os.path.basename(args[0])
        for line in self._until("uciok"):
            if line.startswith("id name "):
                self.name = line[len("id name "):].strip()
        for name, value in options.items():
            self.p.send("setoption name %s value %s" % (name, value))
        self.ready()

    def _until(self, first_word, timeout=REPLY_TIMEOUT_S):
        """The lines up to and including the one starting with first_word."""
        lines = []
        while True:
            try:
                line = self.p.read(timeout)
            except (TimeoutError, EOFError) as error:
                raise Failure("%s: %s waiting for %s" % (self.name, error, first_word))
            lines.append(line)
            if line.split()[:1] == [first_word]:
                return lines

    def ready(self):
        self.p.send("isready")
        self._until("readyok")

    def timed(self, command, first_word, timeout):
        """Wall-clock seconds from sending command to the line starting with first_word, and the lines."""
        began = time.perf_counter()
        self.p.send(command)
        lines = self._until(first_word, timeout)
        return time.perf_counter() - began, lines

    def search(self, fen, go, timeout=SEARCH_TIMEOUT_S):
        """Seconds to bestmove, nodes and nps of the last info line that carries them, deepest depth."""
        self.p.send("ucinewgame")
        self.p.send("position fen " + fen)
        self.ready()
        seconds, lines = self.timed(go, "bestmove", timeout)
        with_nps = [line for line in lines if line.startswith("info") and SEARCH_INFO.search(line)]
        if not with_nps:
            raise Failure("%s: no info line with nps" % self.name)
        nodes = NODES_INFO.search(with_nps[-1])
        depths = [int(m.group(1)) for m in map(DEPTH_INFO.match, lines) if m]
        return seconds, int(nodes.group(1)) if nodes else 0, info_nps(with_nps[-1]), max(depths, default=0)

    def close(self):
        self.p.close()


def varnik_uci(varnik, threads, hash_mib):
    args = [varnik, "--nobook", "--threads", str(threads), "--memory", str(hash_mib)]
    return Uci(args, {"Threads": threads, "Hash": hash_mib, "OwnBook": "false"})


def peer_uci(path, hash_mib, book_option=True):
    options = {"Threads": 1, "Hash": hash_mib}
    if book_option:  # stockfish has no book of its own, nor the option
        options["OwnBook"] = "false"
    return Uci([path], options)


def varnik_perft6(varnik):
    """Milliseconds of the console perft's depth 6, as the engine reports them."""
    # The console perft writes its report to standard error.
    p = Process([varnik, "--nobook", "--threads", "1", "--memory", str(CONSOLE_HASH_MIB)], merge_stderr=True)
    try:
        p.send("perft")
        while not p.read(REPLY_TIMEOUT_S).startswith("Calculating number of possible moves in 6 plies"):
            pass
        leaves = int(p.read(REPLY_TIMEOUT_S).split()[1])
        took_ms = int(p.read(REPLY_TIMEOUT_S).split()[1])
    except (TimeoutError, EOFError, IndexError, ValueError) as error:
        raise Failure("Varnik perft: %s" % error)
    finally:
        p.close()  # "quit" ends the perft, which would go on deeper
    if leaves != PERFT6_LEAVES:
        raise Failure("Varnik perft 6 counted %d leaves" % leaves)
    return took_ms / 1000.0


def stockfish_perft6(engine):
    engine.p.send("position fen " + START_FEN)
    engine.ready()
    seconds, lines = engine.timed("go perft 6", "Nodes", REPLY_TIMEOUT_S)
    if lines[-1].split()[-1] != str(PERFT6_LEAVES):
        raise Failure("%s: perft 6 answered %s" % (engine.name, lines[-1]))
    return seconds


def row_perft6(varnik, settings):
    measure = "perft 6 of the start position, seconds, best of %d" % settings["perft_runs"]
    stockfish = find_engine("stockfish")
    if not stockfish:
        return skipped("perft6", measure, "stockfish is not installed")
    engine = peer_uci(stockfish, NPS_HASH_MIB, book_option=False)
    own, peer = [], []
    try:
        for _ in range(settings["perft_runs"]):
            own.append(varnik_perft6(varnik))
            peer.append(stockfish_perft6(engine))
            detail("Varnik %.3f s, %s %.3f s" % (own[-1], engine.name, peer[-1]))
    finally:
        engine.close()
    return Row("perft6", measure, "%.3f s" % min(own), "%s %.3f s" % (engine.name, min(peer)),
               min(own) / min(peer), TARGETS["perft6"])


def row_perft_suite(varnik, _settings):
    measure = "perft over the self-test suite, M leaves/s (bench_perft, best of 3)"
    tool = os.path.join(os.path.dirname(os.path.abspath(varnik)), "bench", "bench_perft")
    if not os.access(tool, os.X_OK):
        return skipped("perft-suite", measure, "%s is not built" % tool)
    run = subprocess.run([tool], capture_output=True, text=True, timeout=SEARCH_TIMEOUT_S)
    for line in run.stdout.splitlines():
        detail(line)
    if run.returncode != 0:
        raise Failure("bench_perft ended with status %d: %s" % (run.returncode, run.stderr.strip()))
    if "stockfish not installed" in run.stdout:
        return skipped("perft-suite", measure, "stockfish is not installed")
    suite = [line for line in run.stdout.splitlines() if line.startswith("suite")]
    rates = re.findall(r"([\d.]+) M leaves/s", suite[0]) if suite else []
    if len(rates) != 2:
        raise Failure("bench_perft printed no suite figures for both engines")
    own, peer = float(rates[0]), float(rates[1])
    return Row("perft-suite", measure, "%.1f M/s" % own, "stockfish %.1f M/s" % peer, own / peer,
               TARGETS["perft-suite"])


def search_nps(engine, fen, movetime_ms):
    seconds, _, nps, depth = engine.search(fen, "go movetime %d" % movetime_ms)
    detail("%-22s %-10s %9d nps, depth %2d, %.2f s" % (engine.name, "start" if fen == START_FEN else "middlegame",
                                                        nps, depth, seconds))
    return nps


def row_nps(varnik, settings):
    movetime = settings["movetime_ms"]
    measure = "search nps, %.1f s on the start position and a middlegame, mean" % (movetime / 1000.0)
    glaurung = find_engine("glaurung")
    if not glaurung:
        return skipped("nps", measure, "glaurung is not installed")
    others = [path for path in (find_engine("toga2"),) if path]
    starters = [("varnik", lambda: varnik_uci(varnik, 1, NPS_HASH_MIB))]
    starters += [(path, lambda path=path: peer_uci(path, NPS_HASH_MIB)) for path in [glaurung] + others]
    figures = {}
    for fen in (START_FEN, MIDDLEGAMES[0]):
        for key, start in starters:  # each engine in turn on a position: all meet about the same load
            engine = start()
            try:
                figures.setdefault(key, [engine.name, []])[1].append(search_nps(engine, fen, movetime))
            finally:
                engine.close()
    mean = {key: sum(values) / len(values) for key, (_, values) in figures.items()}
    for path in others:
        detail("%s: %.2f M nps, Varnik / it = %.2f (no target)" % (figures[path][0], mean[path] / 1e6,
                                                                   mean["varnik"] / mean[path]))
    return Row("nps", measure, "%.2f M nps" % (mean["varnik"] / 1e6),
               "%s %.2f M nps" % (figures[glaurung][0], mean[glaurung] / 1e6),
               mean["varnik"] / mean[glaurung], TARGETS["nps"])


def varnik_bench(varnik):
    run = subprocess.run([varnik, "--nobook"], input="bench\nquit\n", capture_output=True, text=True,
                         timeout=SEARCH_TIMEOUT_S)
    lines = run.stdout.strip().splitlines()
    match = BENCH_LAST_LINE.match(lines[-1]) if lines else None
    if run.returncode != 0 or not match:
        raise Failure("Varnik bench: status %d, last line %r" % (run.returncode, lines[-1:] or ""))
    return int(match.group(1)), int(match.group(2))


def stockfish_bench(stockfish):
    run = subprocess.run([stockfish, "bench"], capture_output=True, text=True, timeout=SEARCH_TIMEOUT_S)
    match = re.search(r"^Nodes/second\s*:\s*(\d+)", run.stdout + run.stderr, re.MULTILINE)
    if run.returncode != 0 or not match:
        raise Failure("stockfish bench: status %d, no Nodes/second line" % run.returncode)
    return int(match.group(1))


def row_bench(varnik, settings):
    runs = settings["bench_runs"]
    measure = "bench nps, best of %d" % runs
    stockfish = find_engine("stockfish")
    if not stockfish:
        return skipped("bench", measure, "stockfish is not installed")
    own, peer, counts = [], [], set()
    for _ in range(runs):
        nodes, nps = varnik_bench(varnik)
        counts.add(nodes)
        own.append(nps)
        peer.append(stockfish_bench(stockfish))
        detail("Varnik %d nodes %d nps, stockfish %d nps" % (nodes, nps, peer[-1]))
    signature = "signature %s" % ("kept" if counts == {BENCH_SIGNATURE} else
                                  "CHANGED: %s nodes, not %d" % (sorted(counts), BENCH_SIGNATURE))
    detail(signature)
    return Row("bench", measure, "%.2f M nps" % (max(own) / 1e6), "stockfish %.2f M nps" % (max(peer) / 1e6),
               max(own) / max(peer), TARGETS["bench"], signature)


def row_threads(varnik, settings):
    depth = settings["depth"]
    measure = "time to depth %d on %d middlegames, 8 threads against 1" % (depth, len(MIDDLEGAMES))
    totals = {count: [0.0, 0] for count in THREAD_COUNTS}  # seconds, nodes
    if os.cpu_count() < THREAD_COUNTS[-1]:
        detail("only %d processors: the larger thread counts share them" % os.cpu_count())
    for fen in MIDDLEGAMES:
        for count in THREAD_COUNTS:  # every thread count meets each stretch of the load
            engine = varnik_uci(varnik, count, THREADS_HASH_MIB)
            try:
                seconds, nodes, _, reached = engine.search(fen, "go depth %d" % depth)
            finally:
                engine.close()
            if reached < depth:
                raise Failure("Varnik with %d threads stopped at depth %d" % (count, reached))
            totals[count][0] += seconds
            totals[count][1] += nodes
    base_seconds, base_nodes = totals[1]
    detail("threads   seconds        nodes        nps  speed-up  nps ratio")
    for count, (seconds, nodes) in totals.items():
        detail("%7d %9.2f %12d %10d %9.2f %10.2f" % (count, seconds, nodes, nodes / seconds, base_seconds / seconds,
                                                      nodes / seconds / (base_nodes / base_seconds)))
    eight = totals[THREAD_COUNTS[-1]][0]
    return Row("threads", measure, "%.1f s with 8, %.1f s with 1" % (eight, base_seconds), "-",
               base_seconds / eight, TARGETS["threads"])


MEASURES = {"perft6": row_perft6, "perft-suite": row_perft_suite, "nps": row_nps, "bench": row_bench,
            "threads": row_threads}


def print_table(rows):
    print("\n%-12s %-30s %-30s %6s %8s %4s  %s" % ("row", "Varnik", "peer", "ratio", "target", "met", "measure"))
    for row in rows:
        ratio = "%.2f" % row.ratio if row.ratio is not None else "-"
        print("%-12s %-30s %-30s %6s %8s %4s  %s" % (row.name, row.varnik or "-", row.peer or "-", ratio,
                                                   row.target_text(), row.met(), "; ".join(
                                                       text for text in (row.measure, row.note) if text)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--rows", default=",".join(ROWS), help="comma-separated: " + ", ".join(ROWS))
    parser.add_argument("--quick", action="store_true", help="one short run of each row")
    args = parser.parse_args()
    names = [name for name in args.rows.split(",") if name]
    unknown = [name for name in names if name not in MEASURES]
    if unknown:
        parser.error("unknown rows: " + ", ".join(unknown))
    if not os.access(args.binary, os.X_OK):
        parser.error("no engine at " + args.binary)
    settings = QUICK if args.quick else FULL

    print("Start: " + load_text(), flush=True)
    rows, failed = [], False
    for name in names:
        print("%s (%s)" % (name, load_text()), flush=True)
        try:
            rows.append(MEASURES[name](args.binary, settings))
        except (Failure, subprocess.TimeoutExpired) as error:
            failed = True
            rows.append(Row(name, "", note="failed: %s" % error))
        if rows[-1].note.startswith(("skipped", "failed")):
            detail(rows[-1].note)
    print_table(rows)
    print("End: " + load_text())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
