"""Self-play ("auto"): move lines on standard output, progress and runtime on standard error."""

import re

from varnik_e2e import binary, check, check_equal, main, run


def test_one_move_gives_exactly_three_lines():
    r = run(binary(), ["--depth", "5", "--threads", "1", "--memory", "16", "--moves", "1", "auto"], None, timeout=300)
    check_equal(r.status, 0, "status; stderr %r" % r.stderr[-2000:])
    lines = r.stdout.split("\n")
    check_equal(len(lines), 4, "three lines and the final line end: %r" % r.stdout)
    check(re.fullmatch(r"  1\.  [a-h][1-8]-[a-h][1-8]  |  1\. [NBRQK][a-h][1-8]-[a-h][1-8]  ", lines[0]) is not None,
          "White's move line: %r" % lines[0])
    check(re.fullmatch(r"  [a-h][1-8]-[a-h][1-8]  | [NBRQK][a-h][1-8]-[a-h][1-8]  ", lines[1]) is not None,
          "Black's move line: %r" % lines[1])
    check_equal(lines[2:], ["", ""], "the empty line after Black's move")
    err = r.stderr
    check(re.search(r"^Best: [ \d]\d [ \d]\d [ \d-]{6}\d [ \d]{9}\d (\S+ )+$", err, re.MULTILINE) is not None,
          "Best: lines: %r" % err[-2000:])
    check(re.search(r"^Base evaluation \(for white\): -?\d+ -?\d+ centipawns$", err, re.MULTILINE) is not None,
          "base evaluation line")
    check(re.search(r"^Runtime: \d+ ms $", err, re.MULTILINE) is not None, "runtime line")
    check(err.index("Runtime: ") < err.rindex("Node stats:"), "totals after the runtime")


if __name__ == "__main__":
    main(globals())
