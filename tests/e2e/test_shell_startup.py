"""Start-up: banner on standard error only, the first command from standard input, the log file."""

import os

from varnik_e2e import binary, check, check_equal, check_log_order, main, read_log, run, temp_dir

BANNER = "Varnik revision 5190"


def test_empty_input_cannot_give_a_command():
    for stdin in (None, "", "\n\n\n"):
        r = run(binary(), [], stdin, timeout=30)
        check_equal(r.status, 1, "status with input %r" % stdin)
        check_equal(r.stdout, "", "standard output")
        lines = r.stderr.split("\n")
        check(lines[0].startswith(BANNER), "banner first: %r" % r.stderr)
        check_equal(lines[1], "", "the empty line after the banner")
        check_equal(lines[-2:], ["Could not read command", ""], "last line of standard error")


def test_banner_goes_to_standard_error_only():
    r = run(binary(), [], None, timeout=30)
    check(r.stderr.startswith(BANNER + "\n\n") or r.stderr.startswith(BANNER + " 32-bit\n\n"),
          "banner and one empty line: %r" % r.stderr)
    check(BANNER not in r.stdout, "banner leaked to standard output: %r" % r.stdout)


def test_log_gets_banner_and_first_line_and_grows():
    with temp_dir() as d:
        log_path = os.path.join(d, "varnik.log")
        # Empty lines before the command are skipped and never logged.
        r = run(binary(), ["--logfile", log_path], "\n\nquit\n", timeout=60)
        check_equal(r.status, 0, "status after quit; stderr %r" % r.stderr)
        first = check_log_order(log_path, [BANNER, "\n\nquit\n"])
        check("\n\n\n" not in first, "empty input lines were logged: %r" % first)
        # A second run appends.
        r = run(binary(), ["--logfile", log_path], None, timeout=30)
        check_equal(r.status, 1, "status on empty input")
        second = read_log(log_path)
        check(second.startswith(first), "the second run did not append: %r" % second)
        check(second[len(first):].startswith(BANNER), "second banner: %r" % second)
        check(second.endswith("Could not read command\n"), "error line logged: %r" % second)


def test_no_log_file_by_default():
    with temp_dir() as d:
        run(binary(), [], "quit\n", timeout=60, cwd=d)
        check_equal(os.listdir(d), [], "files written without --logfile")


if __name__ == "__main__":
    main(globals())
