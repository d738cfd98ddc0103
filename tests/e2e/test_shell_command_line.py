"""Command-line options: each bad command line gives one line on standard error and status 1."""

import os

from varnik_e2e import binary, check, check_equal, main, read_log, run, temp_dir

BANNER = "Varnik revision 5190"

# Arguments, then the one line expected on standard error.
ERROR_CASES = [
    (["--memory"], "Missing argument to --memory"),
    (["--threads"], "Missing argument to --threads"),
    (["--depth"], "Missing argument to --depth"),
    (["--moves"], "Missing argument to --moves"),
    (["--logfile"], "Missing argument to --logfile"),
    (["--threads", "0"], "Invalid argument to --threads"),
    (["--threads", "abc"], "Invalid argument to --threads"),
    (["--depth", "0"], "Invalid argument to --depth"),
    (["--depth", "61"], "Invalid argument to --depth"),
    (["--moves", "-1"], "Invalid argument to --moves"),
    (["--moves", "4294967296"], "Invalid argument to --moves"),
    (["--memory", "0"], "Invalid argument to --memory"),
    (["--memory", "8589934592"], "Invalid argument to --memory"),
    (["--hash"], "Unknown argument --hash"),
    (["--ponder", "uci", "xboard"], "Command needs to be passed last on command-line."),
    (["uci", "--ponder"], "Command needs to be passed last on command-line."),
]


def test_bad_command_lines_end_with_status_1():
    for args, message in ERROR_CASES:
        r = run(binary(), args, "quit\n", timeout=30)
        check_equal(r.status, 1, "status of %r" % args)
        # The message comes before the logger and the banner: it is all there is.
        check_equal(r.stderr, message + "\n", "standard error of %r" % args)
        check_equal(r.stdout, "", "standard output of %r" % args)


def test_good_values_are_accepted():
    # With an empty input no command follows; the options themselves were accepted.
    for args in (["--memory", "64MB"], ["--depth", "60"], ["--moves", "0"], ["--threads", "1000"],
                 ["--ponder", "--nobook"], ["--depth", "12abc"]):
        r = run(binary(), args, None, timeout=30)
        check_equal(r.status, 1, "status of %r" % args)
        check(r.stderr.startswith(BANNER), "banner missing for %r: %r" % (args, r.stderr))
        check(r.stderr.endswith("Could not read command\n"), "stderr of %r: %r" % (args, r.stderr))


def test_help_prints_the_usage_and_ends_with_status_0():
    for args in (["--help"], ["-h"], ["--nobook", "--help"]):
        r = run(binary(), args, None, timeout=30)
        check_equal(r.status, 0, "status of %r" % args)
        check(r.stdout.startswith("Usage: varnik [options] [command]\n"), "usage of %r: %r" % (args, r.stdout))
        for line in ("  --threads N", "  uci ", "  xboard ", "  -h, --help"):
            check(("\n" + line) in r.stdout, "%r lacks %r: %r" % (args, line, r.stdout))
        check_equal(r.stderr, "", "standard error of %r" % args)


def test_logfile_takes_the_next_argument_as_its_name():
    with temp_dir() as d:
        r = run(binary(), ["--logfile", "--ponder"], None, timeout=30, cwd=d)
        check_equal(r.status, 1, "status")
        log = read_log(os.path.join(d, "--ponder"))
        check(log.startswith(BANNER), "the log file named --ponder lacks the banner: %r" % log)


def test_logfile_that_cannot_be_opened_is_ignored():
    r = run(binary(), ["--logfile", "/nonexistent-dir/x/varnik.log"], None, timeout=30)
    check_equal(r.status, 1, "status")
    check(r.stderr.startswith(BANNER), "stderr: %r" % r.stderr)
    check(r.stderr.endswith("Could not read command\n"), "stderr: %r" % r.stderr)


if __name__ == "__main__":
    main(globals())
