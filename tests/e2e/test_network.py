"""The evaluation network through the real binary, switched on from the environment (for now the
only way): the console's eval names it, a refused file is said and leaves the classical
evaluation, and its searches repeat themselves node for node."""
import contextlib
import os
import re

from varnik_e2e import Session, binary, check, check_equal, main, run

NETWORK_LINE = re.compile(r"^ +Network( \(off\))? \| +\| +\| +(-?\d+)$")


@contextlib.contextmanager
def environment(**values):
    saved = {name: os.environ.get(name) for name in values}
    os.environ.update(values)
    try:
        yield
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


def network_lines(stdout):
    return [NETWORK_LINE.match(line) for line in stdout.splitlines() if NETWORK_LINE.match(line)]


def test_eval_names_the_network_in_use():
    off = run(binary(), ["--nobook"], "eval\nquit\n", timeout=30)
    with environment(VARNIK_NNUE="1"):
        on = run(binary(), ["--nobook"], "eval\nquit\n", timeout=30)
    (off_line,), (on_line,) = network_lines(off.stdout), network_lines(on.stdout)
    check(off_line.group(1) is not None, "marked off without the switch: %r" % off.stdout)
    check(on_line.group(1) is None, "in use with the switch: %r" % on.stdout)
    check_equal(on_line.group(2), off_line.group(2), "the built-in network's score either way")


def test_a_refused_file_is_said_and_the_classical_evaluation_stays():
    with environment(VARNIK_EVALFILE="/nonexistent/net.vnn"):
        r = run(binary(), ["--nobook"], "eval\nquit\n", timeout=30)
    check_equal(r.status, 0, "exit status")
    check("cannot open the network file /nonexistent/net.vnn" in r.stderr, "the error line: %r" % r.stderr)
    (line,) = network_lines(r.stdout)
    check(line.group(1) is not None, "the network is off: %r" % r.stdout)


def test_network_searches_repeat_node_for_node():
    def nodes():
        with Session(binary(), ["--nobook", "--threads", "1", "--memory", "16"]) as s:
            s.send("uci")
            s.send("position startpos moves e2e4 e7e5 g1f3")
            s.send("go depth 5")
            lines = s.lines_until(r"^bestmove ", timeout=120)
            s.send("quit")
            s.wait(30)
        counts = [int(m.group(1)) for line in lines for m in re.finditer(r" nodes (\d+)", line)]
        check(bool(counts), "lines with nodes: %r" % lines)
        return counts[-1]
    classical = nodes()
    with environment(VARNIK_NNUE="1"):
        first, second = nodes(), nodes()
    check_equal(second, first, "nodes of the same search by the network")
    check(first != classical, "the network, not the classical evaluation, searched (%d nodes)" % first)


if __name__ == "__main__":
    main(globals())
