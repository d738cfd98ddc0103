"""The built-in self test: headings in their fixed order, each passed, then "Self test passed"."""

import re

from varnik_e2e import binary, check, check_equal, main, run, temp_dir

ORDER = [
    "popcount", "bitscan", "time classes", "static exchange evaluation", "disambiguations",
    "checking smoothness of game phase scaling", "evaluation", "endgame evaluation", "transposition table",
    "pst symmetry", "fen validation", "move generation", "move legality test", "zobrist hashing",
    "lazy evaluation", "condition wait", "context isolation", "perft",
]


def test_self_test_passes_in_order_from_another_directory():
    # Started from elsewhere, the data files are still found beside the executable;
    # "--threads 1" must not reach the tests' own configuration.
    with temp_dir() as d:
        # The condition-wait test aborts when a timed wait overshoots by more than 10 ms, which a
        # loaded machine can cause; only that timing miss earns another run.
        for _ in range(3):
            r = run(binary(), ["--threads", "1", "test"], None, timeout=900, cwd=d)
            if "Difference is more than 10ms" not in r.stderr:
                break
    check_equal(r.status, 0, "status (stderr %r, stdout %r)" % (r.stderr[-2000:], r.stdout[-2000:]))
    check(r.stderr.endswith("Self test passed\n"), "stderr: %r" % r.stderr[-2000:])
    check_equal(r.stderr.count("Self test passed"), 1, "Self test passed lines")

    chunks = r.stdout.split("Checking ")
    check_equal(chunks[0], "", "output before the first heading")
    names = []
    for chunk in chunks[1:]:
        m = re.match(r"(.+?)\.\.\. ", chunk)
        check(m is not None, "heading without its dots: %r" % chunk)
        names.append(m.group(1))
        check(re.search(r"(^|\n|\.\.\. )pass\n", chunk) is not None, "test %r did not pass: %r" % (m.group(1), chunk))
    # Every numbered test writes its heading (test 12 has none), in the fixed order.
    check_equal(names, ORDER, "headings")
    check(r.stdout.startswith("Checking popcount... pass\n"), "first heading: %r" % r.stdout[:80])
    check("Checking checking smoothness of game phase scaling... pass\n" in r.stdout, "the doubled word of test 6")

if __name__ == "__main__":
    main(globals())
