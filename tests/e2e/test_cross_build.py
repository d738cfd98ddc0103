"""The build differences between the 64-bit x86 and the 32-bit ARM build, and the sameness of
everything else.

The constants this build must show follow from the binary's own ELF header. When the environment
variable VARNIK_E2E_REFERENCE names another varnik binary (the x86 build, while this one is the
ARM build under emulation), every deterministic output is compared byte for byte with it; the
bench node count is compared in test_cross_build_bench.py, which runs beside this one.
"""

import os
import re

from varnik_e2e import Session, binary, check, check_equal, main, run

HERE = os.path.dirname(os.path.abspath(__file__))
TEST_POSITIONS = os.path.join(HERE, "..", "..", "testdata", "testpositions.txt")
EMULATION_FACTOR = 10  # generous timeouts: under emulation the program runs about ten times slower

# Leaf counts of the perft suite, depth 1 first, as far as they stay quick under emulation.
PERFT_SUITE = [
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", [20, 400, 8902, 197281]),
    ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", [6, 264, 9467, 422333]),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", [14, 191, 2812, 43238, 674624]),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", [48, 2039, 97862]),
    ("rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq -", [42, 1352, 53392]),
    ("8/5bk1/8/2Pp4/8/1K6/8/8 w - d6", [8, 104, 736, 9287, 62297, 824064]),
    ("8/8/1k6/2b5/2pP4/8/5K2/8 b - d3", [15, 126, 1928, 13931, 206379]),
    ("5k2/8/8/8/8/8/8/4K2R w K -", [15, 66, 1198, 6399, 120330, 661072]),
    ("3k4/8/8/8/8/8/8/R3K3 w Q -", [16, 71, 1286, 7418, 141077, 803711]),
    ("r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq -", [26, 1141, 27826]),
    ("r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq -", [44, 1494, 50509]),
    ("2K2r2/4P3/8/8/8/8/8/3k4 w - -", [11, 133, 1442, 19174, 266199]),
    ("8/8/1P2K3/8/2n5/1q6/8/5k2 b - -", [29, 165, 5160, 31961]),
    ("4k3/1P6/8/8/8/8/K7/8 w - -", [9, 40, 472, 2661, 38983, 217342]),
    ("8/P1k5/K7/8/8/8/8/8 w - -", [6, 27, 273, 1329, 18135, 92683]),
    ("K1k5/8/P7/8/8/8/8/8 w - -", [2, 6, 13, 63, 382, 2217]),
    ("8/k1P5/8/1K6/8/8/8/8 w - -", [10, 25, 268, 926, 10857, 43261, 567584]),
    ("8/8/2k5/5q2/5n2/8/5K2/8 b - -", [37, 183, 6559, 23527]),
    ("r3k2r/8/8/8/3pPp2/8/8/R3K1RR b KQkq e3", [29, 829, 20501]),
    ("8/7p/p5pb/4k3/P1pPn3/8/P5PP/1rB2RK1 b - d3", [5, 117, 3293, 67197]),
    ("8/3K4/2p5/p2b2r1/5k2/8/8/1q6 b - -", [50, 279, 13310, 54703]),
    ("rnbqkb1r/ppppp1pp/7n/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", [31, 570, 17546, 351806]),
    ("8/p7/8/1P6/K1k3p1/6P1/7P/8 w - -", [5, 39, 237, 2002, 14062, 120995]),
    ("n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", [24, 496, 9483, 182838]),
    ("r3k2r/p6p/8/B7/1pp1p3/3b4/P6P/R3K2R w KQkq -", [17, 341, 6666, 150072]),
    ("8/5p2/8/2k3P1/p3K3/8/1P6/8 b - -", [9, 85, 795, 7658, 72120, 703851]),
    ("r3k2r/pb3p2/5npp/n2p4/1p1PPB2/6P1/P2N1PBP/R3K2R w KQkq -", [33, 946, 30962]),
]


def is_arm32(path):
    """True for a 32-bit little-endian ARM executable (ELF class 1, machine 40)."""
    with open(path, "rb") as f:
        header = f.read(20)
    return header[:4] == b"\x7fELF" and header[4] == 1 and int.from_bytes(header[18:20], "little") == 40


def physical_memory_mib():
    return (os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE")) >> 20


def uci_options():
    r = run(binary(), [], "uci\nquit\n", timeout=30)
    check_equal(r.status, 0, "status; stderr %r" % r.stderr)
    return r


def test_banner_names_the_bitness():
    r = run(binary(), [], None, timeout=30)
    suffix = " 32-bit" if is_arm32(binary()) else ""
    check(r.stderr.startswith("Varnik revision 5190" + suffix + "\n\n"), "banner: %r" % r.stderr)
    check_equal(uci_options().stdout.split("\n")[0], "id name Varnik revision 5190" + suffix, "UCI name")


def test_thread_ceiling():
    ceiling = 1 if is_arm32(binary()) else min(os.sysconf("SC_NPROCESSORS_ONLN"), 64)
    threads = [line for line in uci_options().stdout.split("\n") if line.startswith("option name Threads ")]
    check_equal(threads, ["option name Threads type spin default %d min 1 max %d" % (ceiling, ceiling)], "Threads option")


def available_memory_mib():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1]) >> 10
    return None


def test_default_hash_size():
    """A third of the machine, but never more than a third of what is available as it starts; what
    is available moves while the engine starts, so the default lies between the readings before and
    after."""
    def expected(available):
        mib = physical_memory_mib() // 3
        if is_arm32(binary()):
            mib = min(mib, 1024)
        return mib if available is None else min(mib, available // 3)
    before = expected(available_memory_mib())
    options = uci_options().stdout
    after = expected(available_memory_mib())
    m = re.search(r"^option name Hash type spin default (\d+) ", options, re.MULTILINE)
    check(m, "no Hash option")
    slack = 64  # MiB that other processes may take or give back within a reading's moment
    low, high = min(before, after) - slack, max(before, after) + slack
    check(low <= int(m.group(1)) <= high, "default hash %s MiB, expected %d..%d" % (m.group(1), low, high))


def perft_counts(fen, depth):
    """The console perft's counts (on standard error) for depths 1..depth; the run is stopped after that."""
    with Session(binary(), ["--nobook", "--memory", "4"]) as s:
        s.send("force")
        s.send("setboard " + fen)
        s.send("perft")
        counts = [int(s.expect(r"^Moves: +(\d+)$", timeout=30 * EMULATION_FACTOR, stream="stderr").group(1))
                  for _ in range(depth)]
    return counts


def test_perft_suite_counts():
    for fen, expected in PERFT_SUITE:
        check_equal(perft_counts(fen, len(expected)), expected, "perft of %s" % fen)


def reference():
    return os.environ.get("VARNIK_E2E_REFERENCE", "")


def run_native_or_emulated(path, args, stdin_text, timeout):
    """The reference binary is native: it runs without the emulator that the binary under test needs."""
    if path != reference():
        return run(path, args, stdin_text, timeout=timeout)
    emulator = os.environ.pop("VARNIK_E2E_EMULATOR", None)
    try:
        return run(path, args, stdin_text, timeout=timeout)
    finally:
        if emulator is not None:
            os.environ["VARNIK_E2E_EMULATOR"] = emulator


def console_report(path, positions):
    """FEN, hash key, evaluation report and move list of every position, through the console."""
    script = ["force"]
    for fen in positions:
        script += ["setboard " + fen, "fen", "hash", "eval", "moves", "moves full"]
    script.append("quit")
    r = run_native_or_emulated(path, ["--nobook", "--memory", "4"], "\n".join(script) + "\n", 60 * EMULATION_FACTOR)
    check_equal(r.status, 0, "status of %s" % path)
    return r.stdout


def test_console_reports_match_the_reference():
    if not reference():
        print("no reference binary (VARNIK_E2E_REFERENCE): comparison skipped")
        return
    with open(TEST_POSITIONS) as f:
        positions = [line.strip() for line in f if line.strip()]
    ours, theirs = console_report(binary(), positions), console_report(reference(), positions)
    check(len(ours) > 100000, "report too short: %d bytes" % len(ours))
    if ours != theirs:
        for n, (a, b) in enumerate(zip(ours.split("\n"), theirs.split("\n"))):
            check_equal(a, b, "report line %d" % (n + 1))
    check_equal(ours, theirs, "console report")


if __name__ == "__main__":
    main(globals())
