"""Several search threads through the front-ends: every way of ending a search ends it at once,
thread counts change between searches and while pondering, and the node counts keep growing."""

import re
import time

from varnik_e2e import Session, binary, check, check_equal, main

FEN = "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10"
BESTMOVE = r"^bestmove ([a-h][1-8][a-h][1-8][nbrq]?)"


def uci_session(threads):
    s = Session(binary(), ["--threads", str(threads), "--memory", "16", "--nobook"])
    s.__enter__()
    s.send("uci")
    s.expect(r"^uciok$")
    return s


def timed_bestmove(s, timeout):
    began = time.monotonic()
    match = s.expect(BESTMOVE, timeout=timeout)
    return time.monotonic() - began, match.group(1)


def check_clean_end(s):
    s.send("quit")
    check_equal(s.wait(timeout=60), 0, "exit status")
    check("ThreadSanitizer" not in s.stderr, "sanitizer report:\n" + s.stderr[-4000:])
    check("AddressSanitizer" not in s.stderr, "sanitizer report:\n" + s.stderr[-4000:])


def test_uci_search_ends_on_stop_time_and_ponderhit():
    s = uci_session(4)
    try:
        s.send("setoption name Threads value 4")
        s.send("position fen " + FEN)
        s.send("go depth 6")
        lines = s.lines_until(BESTMOVE, timeout=120)
        nodes = [int(m.group(1)) for m in (re.search(r" nodes (\d+)", l) for l in lines) if m]
        check(nodes and nodes == sorted(nodes), "node counts grow: %r" % nodes)

        s.send("go infinite")
        time.sleep(0.5)
        s.send("stop")
        took, _ = timed_bestmove(s, 30)
        check(took < 2.0, "stop answered after %.2f s" % took)

        s.send("go movetime 300")
        took, _ = timed_bestmove(s, 30)
        check(took < 3.0, "movetime 300 took %.2f s" % took)

        s.send("go ponder wtime 1000 btime 1000")
        time.sleep(0.3)
        s.send("ponderhit")
        took, _ = timed_bestmove(s, 30)
        check(took < 5.0, "ponderhit search took %.2f s" % took)
    finally:
        check_clean_end(s)


def test_uci_thread_count_changes_between_searches_and_while_pondering():
    s = uci_session(2)
    try:
        for threads in ["1", "0", "3", "1000", "2"]:
            s.send("setoption name Threads value " + threads)
            s.send("position fen " + FEN)
            s.send("go depth 4")
            s.expect(BESTMOVE, timeout=120)
        s.send("go ponder wtime 5000 btime 5000")
        time.sleep(0.2)
        s.send("setoption name Threads value 4")  # applied once the ponder search is over
        s.send("stop")
        s.expect(BESTMOVE, timeout=30)
        s.send("isready")
        s.expect(r"^readyok$", timeout=30)
        s.send("go depth 4")
        s.expect(BESTMOVE, timeout=120)
        s.send("go infinite")
        time.sleep(0.3)
    finally:
        began = time.monotonic()
        check_clean_end(s)  # quit while four threads search
        check(time.monotonic() - began < 10, "quit while searching took too long")


def test_xboard_move_now_and_cores():
    with Session(binary(), ["--threads", "4", "--memory", "16", "--nobook"]) as s:
        for line in ["xboard", "protover 2", "new", "cores 4", "post", "st 30", "go"]:
            s.send(line)
        # "?" once the search has a line to play: the first search also pays for the tables, which
        # under ThreadSanitizer on a loaded machine can take longer than a fixed pause.
        s.expect(r"^ *\d+ +-?\d+ +\d+ +\d+ ", timeout=30)
        time.sleep(0.3)
        began = time.monotonic()
        s.send("?")
        s.expect(r"^move \S+", timeout=30)
        check(time.monotonic() - began < 2.0, "move now answered too late")
        s.send("cores 1")
        s.send("st 1")
        s.send("go")
        s.expect(r"^move \S+", timeout=30)
        s.send("quit")
        check_equal(s.wait(timeout=60), 0, "exit status")
        check("ThreadSanitizer" not in s.stderr, "sanitizer report:\n" + s.stderr[-4000:])


if __name__ == "__main__":
    main(globals())
