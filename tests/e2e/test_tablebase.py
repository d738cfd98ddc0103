"""The endgame tables: the lines told when their folders are set under each protocol, a won KRPvKR
played out against itself, a drawn KRvKR held where only one move draws, tbhits on the info lines,
and the console's probe."""

import os
import re

from varnik_e2e import Session, binary, check, check_equal, main

HERE = os.path.dirname(os.path.abspath(__file__))
COMMITTED = os.path.normpath(os.path.join(HERE, "..", "..", "testdata", "syzygy"))


def five_piece_folder():
    """The folder of the 5-piece tables (too large to commit), or None."""
    named = os.environ.get("VARNIK_SYZYGY_DIR") or os.path.join(HERE, "..", "..", "..", "shared", "syzygy")
    return named if os.path.exists(os.path.join(named, "KRPvKR.rtbw")) else None


SUMMARY = "found 35 WDL and 35 DTZ tables, up to 4 pieces"
MISSING = os.path.join(COMMITTED, "no_such_folder")


def test_setting_the_path_tells_what_was_found():
    with Session(binary(), ["--nobook", "--threads", "1", "--memory", "16"]) as s:
        s.send("uci")
        s.expect(r"^option name SyzygyPath type string default <empty>$", timeout=30)
        s.expect(r"^uciok$", timeout=30)
        s.send("setoption name SyzygyPath value " + COMMITTED)
        s.send("isready")
        told = [line for line in s.lines_until(r"^readyok$", timeout=30) if line.startswith("info")]
        check_equal(told, ["info string " + SUMMARY], "the one line after the path")
        # A folder that is not there: its line, and the engine goes on without tables.
        s.send("setoption name SyzygyPath value " + MISSING)
        s.send("isready")
        told = [line for line in s.lines_until(r"^readyok$", timeout=30) if line.startswith("info")]
        check_equal(told, ["info string tablebase folder %s not found" % MISSING, "info string found no tablebases"],
                    "the lines of a missing folder")
        s.send("position fen 8/8/8/8/8/2k5/8/KR6 w - - 0 1")
        s.send("go depth 4")
        s.expect(r"^bestmove \S+", timeout=30)
        s.send("quit")
        check_equal(s.wait(30), 0, "exit status")
    with Session(binary(), ["--nobook", "--threads", "1", "--memory", "16"]) as s:
        s.send("xboard")
        s.send("protover 2")
        features = s.lines_until(r"^feature done=1$", timeout=30)
        check('feature egt="syzygy"' in features, "the tables' feature: %r" % features)
        s.send("egtpath syzygy " + COMMITTED)
        s.expect("^" + SUMMARY + "$", stream="stderr", timeout=30)
        s.send("ping 1")
        s.expect(r"^pong 1$", timeout=30)
        s.send("quit")
        check_equal(s.wait(30), 0, "exit status")
    check(SUMMARY not in s.stdout, "the line goes to standard error only")


def test_krpvkr_win_is_played_out():
    folder = five_piece_folder()
    if folder is None:
        print("note: no KRPvKR table (VARNIK_SYZYGY_DIR names its folder); the game is not played")
        return
    # The Lucena position, White to move; the engine plays both sides, a fifth of a second a move.
    with Session(binary(), ["--nobook", "--threads", "1", "--memory", "16"]) as s:
        for line in ["xboard", "protover 2", "egtpath syzygy %s:%s" % (COMMITTED, folder), "st 0.2",
                     "setboard 1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1"]:
            s.send(line)
        result = None
        for _ in range(160):
            s.send("go")
            m = s.expect(r"^(move \S+|1-0 \{.*\}|0-1 \{.*\}|1/2-1/2 \{.*\})$", timeout=30)
            if not m.group(1).startswith("move"):
                result = m.group(1)
                break
            s.send("force")
        s.send("quit")
        s.wait(30)
    check(result is not None and result.startswith("1-0"), "White wins: %r" % result)


def test_drawn_krvkr_is_held():
    # Only Ra7 draws; a shallow search without the tables plays Kh7, which loses.
    with Session(binary(), ["--nobook", "--threads", "1", "--memory", "16"]) as s:
        s.send("uci")
        s.send("setoption name SyzygyPath value " + COMMITTED)
        s.send("position fen r6k/5K2/8/8/8/8/5R2/8 b - - 0 1")
        s.send("go depth 3")
        m = s.expect(r"^bestmove (\S+)", timeout=30)
        check_equal(m.group(1), "a8a7", "the drawing move")
        # Every move keeps the tables' best value: the info lines count their hits.
        s.send("position fen 8/8/8/4k3/8/2R5/8/K6r w - - 0 1")
        s.send("go depth 8")
        lines = s.lines_until(r"^bestmove ", timeout=30)
        last = [line for line in lines if line.startswith("info depth")][-1]
        m = re.search(r" tbhits (\d+) ", last)
        check(m is not None and int(m.group(1)) > 0, "tbhits on the last line: %r" % last)
        s.send("quit")
        s.wait(30)


def test_console_probe():
    with Session(binary(), ["--nobook", "--syzygy", COMMITTED]) as s:
        s.send("8/8/8/8/8/2k5/8/KR6 w - - 0 1")
        s.send("probe")
        s.expect(r"^Tablebases: WDL 2 \(win\), DTZ 27 plies, best move b1d1$", timeout=30)
        s.send("8/8/8/8/8/8/2k5/K2R4 b - - 0 1")  # the rook falls
        s.send("probe")
        s.expect(r"^Tablebases: WDL 0 \(draw\), DTZ 0 plies", timeout=30)
        s.send("quit")
        s.wait(30)
    with Session(binary(), ["--nobook", "--syzygy", MISSING]) as s:
        s.send("probe")
        s.expect(r"^Tablebases: none loaded$", timeout=30)
        s.send("quit")
        s.wait(30)
    check(re.search(r"tablebase folder .*no_such_folder not found", s.stderr) is not None, "the folder's line")


if __name__ == "__main__":
    main(globals())
