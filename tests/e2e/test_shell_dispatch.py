"""The first command selects the front-end by exact comparison."""

import os

from varnik_e2e import binary, check, check_equal, main, read_log, run, temp_dir


def test_uci_after_empty_lines_from_standard_input():
    with temp_dir() as d:
        log_path = os.path.join(d, "varnik.log")
        r = run(binary(), ["--logfile", log_path], "\n\nuci\nquit\n", timeout=60)
        check_equal(r.status, 0, "status (stderr %r)" % r.stderr)
        # The program entry consumed "uci": the protocol answers at once.
        check("uciok" in r.stdout_lines, "no uciok: %r" % r.stdout)
        log = read_log(log_path)
        check("\nuci\n" in log, "the first line is not logged: %r" % log)
        check("\n\n\nuci" not in log, "empty lines were logged: %r" % log)


def test_uci_argument_waits_for_the_uci_line():
    r = run(binary(), ["uci"], "isready\nuci\nquit\n", timeout=60)
    check_equal(r.status, 0, "status (stderr %r)" % r.stderr)
    check("unknown command when not connected: isready" in r.stderr_lines, "stderr: %r" % r.stderr)
    check_equal(r.stdout_lines.count("uciok"), 1, "uciok lines in %r" % r.stdout)
    check("readyok" not in r.stdout_lines, "answered before connection: %r" % r.stdout)


def test_near_misses_of_uci_go_to_the_command_loop():
    for first in ("UCI", "uci ", " uci"):
        r = run(binary(), [], first + "\nquit\n", timeout=60)
        check_equal(r.status, 0, "status for %r (stderr %r)" % (first, r.stderr))
        check("uciok" not in r.stdout, "%r started the UCI protocol: %r" % (first, r.stdout))


def test_lines_ending_in_cr_lf_select_the_same_modes():
    for stdin, answer in (("uci\r\nisready\r\nquit\r\n", "readyok"),
                          ("xboard\r\nprotover 2\r\nping 5\r\nquit\r\n", "pong 5"),
                          ("fen\r\nquit\r\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")):
        r = run(binary(), ["--nobook"], stdin, timeout=60)
        check_equal(r.status, 0, "status for %r (stderr %r)" % (stdin, r.stderr))
        check(answer in r.stdout_lines, "%r: %r" % (stdin, r.stdout))
        check("Error" not in r.stdout, "%r: %r" % (stdin, r.stdout))


def test_xboard_from_either_source_ends_on_quit():
    for args, stdin in ((["xboard"], "quit\n"), ([], "xboard\nquit\n")):
        r = run(binary(), args, stdin, timeout=60)
        check_equal(r.status, 0, "status for %r %r (stderr %r)" % (args, stdin, r.stderr))
        check("uciok" not in r.stdout, "xboard mode answered like UCI: %r" % r.stdout)


if __name__ == "__main__":
    main(globals())
