"""The bench node count of the binary under test equals that of the reference binary named by
VARNIK_E2E_REFERENCE (see test_cross_build.py); the longest comparison, so a script of its own."""

import re

from test_cross_build import EMULATION_FACTOR, reference, run_native_or_emulated
from varnik_e2e import binary, check, check_equal, main


def bench_nodes(path):
    r = run_native_or_emulated(path, ["--nobook"], "bench\nquit\n", 60 * EMULATION_FACTOR)
    m = re.search(r"^(\d+) nodes \d+ nps$", r.stdout, re.MULTILINE)
    check(m, "no bench line from %s: %r" % (path, r.stdout[-500:]))
    return int(m.group(1))


def test_bench_node_count_matches_the_reference():
    if not reference():
        print("no reference binary (VARNIK_E2E_REFERENCE): comparison skipped")
        return
    check_equal(bench_nodes(binary()), bench_nodes(reference()), "bench node count")


if __name__ == "__main__":
    main(globals())
