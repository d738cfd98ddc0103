"""Real clocks and real memory: the engine never empties its own clock, uses a fixed move time to its
end, reads odd depths sensibly, and pays for its table before the clock runs, never in a run that
does not search. Timing is only ever checked against the engine's own clock, as a GUI keeps it."""
import os
import re
import time

from varnik_e2e import Session, binary, check, check_equal, main

ENGINE_ARGS = ["--threads", "1", "--memory", "8", "--nobook"]
TABLE_MIB = 512
SEARCH_TIMEOUT = 30
BESTMOVE = r"^bestmove (\S+)"
# An emulated build runs about ten times slower, first moves slower still: its clocks run longer.
CLOCK_SCALE = 10 if os.environ.get("VARNIK_E2E_EMULATOR") else 1
DEADLINE_LINE = r"^Time limit is (\d+) ms with deadline of (\d+) ms$"


def uci_engine(args=ENGINE_ARGS):
    s = Session(binary(), args)
    s.send("uci")
    s.expect(r"^uciok$", timeout=SEARCH_TIMEOUT)
    s.send("debug on")  # the time budgets are read from the diagnostics
    return s


def ready(s):
    s.send("isready")
    s.expect(r"^readyok$", timeout=SEARCH_TIMEOUT)


def timed_go(s, command):
    """The move and the seconds from sending the command to reading the move, as a GUI clocks it,
    with the last info line before it."""
    began = time.monotonic()
    s.send(command)
    lines = s.lines_until(BESTMOVE, timeout=SEARCH_TIMEOUT)
    took = time.monotonic() - began
    infos = [l for l in lines if l.startswith("info ")]
    return lines[-1].split()[1], took, infos[-1] if infos else ""


def resident_mib(s):
    """The resident memory of the engine (of the emulator running it, in a cross build)."""
    with open("/proc/%d/status" % s.proc.pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    raise AssertionError("no VmRSS line")


def answer_floor_ms():
    """The median time, as this driver sees it, of an answer to a clock of one millisecond: what
    this build on this machine, at this moment, needs to answer at all. A fresh engine measures
    it, so that the engines of the game learn nothing from it."""
    with uci_engine() as s:
        ready(s)
        s.send("position startpos")
        took = sorted(timed_go(s, "go wtime 1 btime 1")[1] * 1000 for _ in range(11))
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")
    return took[len(took) // 2]


def test_thirty_moves_on_a_short_clock_never_empty_it():
    # Two engines play each other; this driver keeps both clocks as a GUI does: the time from "go"
    # to "bestmove" is taken off the mover's clock, then the increment is added. The increment
    # covers three answers at the least (a sanitizer's build or a loaded machine answers slower),
    # and the clock starts at as many increments as 50 ms are of 3 ms.
    inc_ms = max(3.0 * CLOCK_SCALE, 3 * answer_floor_ms())
    base_ms, moves_each = inc_ms * 50 / 3, 30
    engines = [uci_engine(), uci_engine()]
    try:
        for e in engines:
            e.send("ucinewgame")
            ready(e)
        clocks = [base_ms, base_ms]
        played, emptied, smallest = [], [], base_ms
        for ply in range(2 * moves_each):
            side = ply % 2
            e = engines[side]
            e.send("position startpos" + (" moves " + " ".join(played) if played else ""))
            move, took, last_info = timed_go(e, "go wtime %d btime %d winc %d binc %d" % (
                int(clocks[0]), int(clocks[1]), inc_ms, inc_ms))
            clocks[side] -= took * 1000
            smallest = min(smallest, clocks[side])
            if clocks[side] <= 0:
                emptied.append("ply %d: %.1f ms" % (ply + 1, clocks[side]))
            clocks[side] = max(clocks[side], 0.0) + inc_ms
            played.append(move)
            if " score mate 1 " in last_info:  # the next side is mated: a new game, the clocks go on
                played = []
        check(not emptied, "the clock reached zero: %s (smallest margin %.1f ms, %.0f ms + %.1f ms)"
              % (emptied, smallest, base_ms, inc_ms))
        for e in engines:
            e.send("quit")
            check_equal(e.wait(), 0, "exit status")
    finally:
        for e in engines:
            e.__exit__(None, None, None)


def test_nearly_empty_clocks_get_a_deadline_inside_them():
    # The engine's own account of its budget: the deadline lies inside the clock, however small.
    cases = [("go wtime 1 btime 1", 1), ("go wtime 2 btime 5000 winc 3 binc 3", 2),
             ("go wtime 20 btime 20", 20), ("go wtime 1000 btime 1000 movestogo 1", 1000 - 50)]
    with uci_engine() as s:
        for go, clock_ms in cases:
            s.send("ucinewgame")
            ready(s)
            s.send("position startpos")
            s.send(go)
            m = s.expect(DEADLINE_LINE, stream="stderr", timeout=SEARCH_TIMEOUT)
            limit, deadline = int(m.group(1)), int(m.group(2))
            check(deadline < clock_ms, "%s: deadline %d ms, clock %d ms" % (go, deadline, clock_ms))
            check(limit <= deadline, "%s: time limit %d ms past the deadline %d ms" % (go, limit, deadline))
            s.expect(BESTMOVE, timeout=SEARCH_TIMEOUT)
        # Move Overhead is where the learned overhead starts: 990 ms over 40 moves and the increment.
        s.send("setoption name Move Overhead value 10")
        s.send("ucinewgame")
        ready(s)
        s.send("position startpos")
        s.send("go wtime 1000 btime 1000 winc 10 binc 10")
        s.expect(r"^Time limit is 34 ms with deadline of 958 ms$", stream="stderr", timeout=SEARCH_TIMEOUT)
        s.expect(BESTMOVE, timeout=SEARCH_TIMEOUT)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_movetime_is_searched_to_its_end():
    # Not before the move time less the overhead (a busy machine only makes it later), and not far
    # beyond it (the slack is for a busy machine). The old rule stopped after 3/5 of it.
    movetime_ms, overhead_ms = 1000, 50
    positions = ["startpos", "fen r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
                 "fen r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/R4R1K w - - 0 14"]
    with uci_engine() as s:
        ready(s)
        for p in positions:
            s.send("position " + p)
            _, took, _ = timed_go(s, "go movetime %d" % movetime_ms)
            check(took * 1000 >= movetime_ms - overhead_ms - 10, "%s: answered after %.0f ms" % (p, took * 1000))
            check(took * 1000 <= movetime_ms + 1500, "%s: answered after %.0f ms" % (p, took * 1000))
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_depths_below_one_answer_like_depth_one():
    with uci_engine() as s:
        ready(s)
        for go in ("go depth 0", "go depth -1", "go depth 1"):
            s.send("position startpos")
            s.send(go)
            lines = s.lines_until(BESTMOVE, timeout=SEARCH_TIMEOUT)
            depths = {re.match(r"info depth (\d+)", l).group(1) for l in lines if l.startswith("info depth")}
            check_equal(depths, {"1"}, go + ": depths reported")
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_the_table_is_paid_for_before_readyok_and_never_by_the_console():
    with uci_engine(["--threads", "2", "--memory", "8", "--nobook"]) as s:
        s.send("setoption name Hash value %d" % TABLE_MIB)
        ready(s)
        check(resident_mib(s) >= TABLE_MIB, "after readyok: %d MiB resident" % resident_mib(s))
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")
    # Setting the size only records it; the console never maps the table.
    with uci_engine(["--threads", "1", "--memory", "8", "--nobook"]) as s:
        s.send("setoption name Hash value %d" % TABLE_MIB)
        s.send("position startpos")
        s.send("uci")  # answered again: its uciok shows that the lines before are done
        s.expect(r"^uciok$", timeout=SEARCH_TIMEOUT)
        check(resident_mib(s) < TABLE_MIB // 2, "after setoption: %d MiB resident" % resident_mib(s))
    with Session(binary(), ["--memory", str(TABLE_MIB), "--nobook"]) as s:
        for command in ("moves", "fen", "eval"):
            s.send(command)
        s.expect(r"^[1-8pnbrqkPNBRQK/]+ w KQkq -", timeout=SEARCH_TIMEOUT)
        check(resident_mib(s) < TABLE_MIB // 2, "console: %d MiB resident" % resident_mib(s))
        # XBoard's "memory" pays at once.
        s.send("memory %d" % TABLE_MIB)
        s.send("fen")
        s.expect(r"^[1-8pnbrqkPNBRQK/]+ w KQkq -", timeout=SEARCH_TIMEOUT)
        check(resident_mib(s) >= TABLE_MIB, "after memory: %d MiB resident" % resident_mib(s))
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


if __name__ == "__main__":
    main(globals())
