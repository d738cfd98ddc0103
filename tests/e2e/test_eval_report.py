"""The evaluation breakdown through the console commands "eval" and "score"."""

from varnik_e2e import binary, check, check_equal, main, run

START_REPORT = [
    "                    |    White    |    Black    |       Total",
    "         Term       |   MG   EG   |   MG   EG   |   MG   EG  Scaled",
    "=" * 67,
    "           Material |  4340  4550 |  4340  4550 |     0     0     0",
    "                PST |             |             |     0     0     0",
    "     Pawn structure |    88     8 |    88     8 |     0     0     0",
    "        Pawn shield |    93    12 |    93    12 |     0     0     0",
    "       King tropism |    24     8 |    24     8 |     0     0     0",
    "           Mobility |   -45  -167 |   -45  -167 |     0     0     0",
    "     Center control |    16     4 |    16     4 |     0     0     0",
    "       Trapped rook |   -16     0 |   -16     0 |     0     0     0",
    "      Double bishop |    52    33 |    52    33 |     0     0     0",
    "       Side to move |     9     0 |     0     0 |     9     0     9",
    "=" * 67,
    "              Total |             |             |     9     0     9",
]


def report_lines(stdout):
    lines = stdout.splitlines()
    start = [i for i, line in enumerate(lines) if line == START_REPORT[0]]
    return lines, start


def test_eval_and_score_print_the_start_report():
    r = run(binary(), ["--nobook"], "eval\nscore\nquit\n", timeout=30)
    check_equal(r.status, 0, "exit status")
    lines, starts = report_lines(r.stdout)
    check_equal(len(starts), 2, "reports printed")
    for start in starts:
        check_equal(lines[start:start + len(START_REPORT)], START_REPORT, "start position report")


def test_known_ending_prints_only_its_value():
    r = run(binary(), ["--nobook"], "setboard 8/5K2/6R1/2r5/1k6/8/8/8 w - - 0 1\neval\nquit\n", timeout=30)
    check_equal(r.status, 0, "exit status")
    endgame = [line for line in r.stdout.splitlines() if line.startswith("Endgame: ")]
    check_equal(len(endgame), 1, "Endgame lines: %r" % r.stdout)
    check("Material" not in r.stdout, "no term lines for a known ending")


if __name__ == "__main__":
    main(globals())
