"""The node count of the console `bench` equals the one recorded in bench/signature.txt.

Run by CTest as bench_signature, in the optimised native build only: under the sanitizers a whole
bench takes too long, and the ARM build compares its count with the x86 engine's instead."""

import os
import re

import subprocess
import tempfile

from varnik_e2e import binary, check, check_equal, main, run

SIGNATURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "signature.txt")


def recorded_nodes():
    with open(SIGNATURE, encoding="utf-8") as text:
        return int(text.read().strip())


def check_signature(stdout):
    lines = stdout.splitlines()
    m = re.fullmatch(r"(\d+) nodes \d+ nps", lines[-1] if lines else "")
    check(m, "the last line is not the bench signature: %r" % stdout[-300:])
    check_equal(int(m.group(1)), recorded_nodes(),
                "bench nodes (a commit that changes them says 'Bench: N' and updates bench/signature.txt)")


def test_bench_nodes_equal_the_recorded_signature():
    r = run(binary(), ["--nobook"], "bench\nquit\n", timeout=300)
    check_equal(r.status, 0, "exit status")
    check_signature(r.stdout)


def test_bench_on_the_command_line_ends_without_reading_input():
    # As OpenBench runs it: standard error joins standard output, and the input stays open.
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen([binary(), "bench"], stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)
        try:
            status = proc.wait(timeout=300)
        except subprocess.TimeoutExpired:
            status = "still running"
        finally:
            proc.kill()
            proc.wait()
            proc.stdin.close()
        out.seek(0)
        text = out.read().decode(errors="replace")
    check_equal(status, 0, "exit status")
    check_signature(text)


if __name__ == "__main__":
    main(globals())
