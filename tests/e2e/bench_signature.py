"""The node count of the console `bench` equals the one recorded in bench/signature.txt.

Run by CTest as bench_signature, in the optimised native build only: under the sanitizers a whole
bench takes too long, and the ARM build compares its count with the x86 engine's instead."""

import os
import re

from varnik_e2e import binary, check, check_equal, main, run

SIGNATURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "signature.txt")


def recorded_nodes():
    with open(SIGNATURE, encoding="utf-8") as text:
        return int(text.read().strip())


def test_bench_nodes_equal_the_recorded_signature():
    r = run(binary(), ["--nobook"], "bench\nquit\n", timeout=300)
    check_equal(r.status, 0, "exit status")
    lines = r.stdout_lines
    m = re.fullmatch(r"(\d+) nodes \d+ nps", lines[-1] if lines else "")
    check(m, "the last line is not the bench signature: %r" % r.stdout[-300:])
    check_equal(int(m.group(1)), recorded_nodes(),
                "bench nodes (a commit that changes them says 'Bench: N' and updates bench/signature.txt)")


if __name__ == "__main__":
    main(globals())
