"""The evaluation network through the real binary: the options "Use NNUE" and "EvalFile" under UCI
and XBoard, and the command line's --evalfile and --classical. A file that does not load (missing,
truncated, bad checksum) gives one error line and leaves the network in use; searches by the
network repeat themselves node for node."""
import os
import re

from varnik_e2e import Session, binary, check, check_equal, main, run, temp_dir

NETWORK_LINE = re.compile(r"^ +Network( \(off\))? \| +\| +\| +(-?\d+)$")
DEFAULT_NETWORK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "eval", "nnue_default.vnn")


def network_line(stdout):
    (line,) = [NETWORK_LINE.match(line) for line in stdout.splitlines() if NETWORK_LINE.match(line)]
    return line


def bad_files(directory):
    """Files that do not load, each with the words its error line holds."""
    with open(DEFAULT_NETWORK, "rb") as f:
        good = f.read()
    truncated = os.path.join(directory, "truncated.vnn")
    with open(truncated, "wb") as f:
        f.write(good[:1000])
    checksum = os.path.join(directory, "checksum.vnn")
    with open(checksum, "wb") as f:
        f.write(good[:-1] + bytes([good[-1] ^ 1]))
    missing = os.path.join(directory, "missing.vnn")
    return [(missing, "cannot open the network file " + missing),
            (truncated, "network file %s: truncated" % truncated),
            (checksum, "network file %s: checksum mismatch" % checksum)]


def console_eval(args, lines=""):
    r = run(binary(), ["--nobook"] + args, lines + "eval\nquit\n", timeout=30)
    check_equal(r.status, 0, "exit status of %r" % args)
    return network_line(r.stdout)


def test_eval_names_the_network_in_use():
    on = console_eval([])
    check(on.group(1) is None, "the network by default")
    off = console_eval([], "option Use NNUE=0\n")
    check(off.group(1) is not None, "off once switched off")
    check_equal(on.group(2), off.group(2), "the built-in network's score either way")
    check(console_eval(["--classical"]).group(1) is not None, "--classical switches it off")
    check(console_eval(["--evalfile", DEFAULT_NETWORK]).group(1) is None, "in use from --evalfile")
    check(console_eval(["--classical", "--evalfile", DEFAULT_NETWORK]).group(1) is not None,
          "--classical keeps it off")


def test_a_bad_file_on_the_command_line_ends_the_run():
    with temp_dir() as d:
        for path, error in bad_files(d):
            r = run(binary(), ["--evalfile", path], "quit\n", timeout=30)
            check_equal(r.status, 1, "exit status")
            check("Invalid argument to --evalfile: " + error in r.stderr, "the error: %r" % r.stderr)


def uci_nodes(s):
    """The nodes of a fixed search from a fresh game."""
    s.send("ucinewgame")
    s.send("position startpos moves e2e4 e7e5 g1f3")
    s.send("go depth 5")
    lines = s.lines_until(r"^bestmove ", timeout=120)
    counts = [int(m.group(1)) for line in lines for m in re.finditer(r" nodes (\d+)", line)]
    check(bool(counts), "lines with nodes: %r" % lines)
    return counts[-1]


def uci_session():
    return Session(binary(), ["--nobook", "--threads", "1", "--memory", "16"])


def test_uci_searches_repeat_and_a_bad_file_keeps_the_network():
    with uci_session() as s:
        s.send("uci")
        s.expect(r"^uciok$")
        by_network = uci_nodes(s)
        s.send("setoption name Use NNUE value false")
        classical = uci_nodes(s)
        s.send("setoption name Use NNUE value true")
        check(by_network != classical, "the network, not the classical evaluation, searched")
        check_equal(uci_nodes(s), by_network, "nodes of the same search by the network")
        with temp_dir() as d:
            for path, error in bad_files(d):
                s.send("setoption name EvalFile value " + path)
                s.send("isready")
                lines = s.lines_until(r"^readyok$", timeout=30)
                check_equal(len(lines), 2, "one error line: %r" % lines)
                check(lines[0].startswith("info string " + error), "the error: %r" % lines)
                check_equal(uci_nodes(s), by_network, "nodes after %s" % path)
        s.send("quit")
        check_equal(s.wait(30), 0, "exit status")
        check("network file" not in s.stderr, "no error on standard error: %r" % s.stderr)


def test_xboard_a_bad_file_is_an_error_line_and_keeps_the_network():
    with Session(binary(), ["--nobook"]) as s:
        s.send("xboard")
        s.send("protover 2")
        s.expect(r'^feature option="EvalFile -file "$')
        s.expect(r"^feature done=1$")
        s.send("option Use NNUE=1")
        s.send("eval")
        in_use = network_line("\n".join(s.lines_until(r"^ +Network", timeout=30)))
        check(in_use.group(1) is None, "in use once switched on")
        with temp_dir() as d:
            for number, (path, error) in enumerate(bad_files(d)):
                s.send("option EvalFile=" + path)
                s.send("ping %d" % number)
                lines = s.lines_until(r"^pong %d$" % number, timeout=30)
                check_equal(len(lines), 2, "one error line: %r" % lines)
                check(lines[0].startswith("Error (bad option): " + error), "the error: %r" % lines)
                s.send("eval")
                after = network_line("\n".join(s.lines_until(r"^ +Network", timeout=30)))
                check_equal((after.group(1), after.group(2)), (None, in_use.group(2)), "the network after %s" % path)
        s.send("quit")
        check_equal(s.wait(30), 0, "exit status")


if __name__ == "__main__":
    main(globals())
