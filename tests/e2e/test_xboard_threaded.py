"""XBoard protocol transcripts through pipes, with the search thread searching for real."""

import re
import time

from varnik_e2e import Session, binary, check, check_equal, main

ARGS = ["--nobook", "--threads", "1", "--memory", "16"]
THINKING = re.compile(r"^[ \d]\d [ \d-]{6}-?\d [ \d]{5}\d [ \d]{9}\d (\S+ )+$")


def session(args=ARGS):
    s = Session(binary(), args)
    s.send("xboard")
    return s


def legal_moves(s):
    """The coordinate moves of the current position, asked from the engine itself (force mode)."""
    s.send("moves long")
    s.send("fen")
    lines = s.lines_until(r"^[1-8pnbrqkPNBRQK/]+ [wb] ")
    check_equal(lines[0], "Possible moves:", "move list heading")
    return {line.strip() for line in lines[1:-1]}


def expect_move(s, timeout=60):
    return s.expect(r"^move (\S+)$", timeout=timeout).group(1)


def test_protover_lists_the_features():
    with session() as s:
        s.send("protover 2")
        lines = s.lines_until(r"^feature done=1$")
        check_equal(s.stdout.split("\n")[0], "", "the empty line for xboard")
        check(re.fullmatch(r'feature myname="Varnik revision 5190( 32-bit)?"', lines[1]), lines[1])
        check_equal(lines[:1] + lines[2:], ["feature analyze=1", "feature setboard=1",
                            "feature sigint=0", 'feature variants="normal,fischerandom"', "feature memory=1",
                            "feature smp=1", 'feature option="OwnBook -check 0"',  # --nobook
                            'feature option="MultiPV -spin 1 1 256"',
                            'feature option="UCI_LimitStrength -check 0"', lines[10],
                            'feature option="Move Overhead -spin 50 0 5000"', 'feature option="Clear Hash -button"',
                            'feature option="SyzygyProbeDepth -spin 1 1 100"',
                            'feature option="Syzygy50MoveRule -check 1"',
                            'feature option="SyzygyProbeLimit -spin 7 0 7"',
                            'feature option="Use NNUE -check 1"', 'feature option="EvalFile -file "',
                            'feature egt="syzygy"',
                            "feature exclude=1", "feature ping=1", "feature done=1"], "protover replies")
        # The rating's range: from 1500 up to the top, which is also the default.
        elo = re.fullmatch(r'feature option="UCI_Elo -spin (\d+) 1500 (\d+)"', lines[10])
        check(elo and elo.group(1) == elo.group(2) and int(elo.group(2)) > 1500, lines[10])
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_new_go_plays_a_legal_move_for_white():
    with session() as s:
        s.send("new")
        s.send("force")
        legal = legal_moves(s)
        s.send("sd 4")
        s.send("go")
        m = expect_move(s)
        check(m in legal, "%s is a legal move of White: %s" % (m, sorted(legal)))
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_user_move_gets_a_reply_for_black():
    with session() as s:
        s.send("new")
        s.send("force")
        s.send("e2e4")
        legal = legal_moves(s)
        s.send("undo")
        s.send("new")
        s.send("sd 4")
        s.send("e2e4")
        m = expect_move(s)
        check(m in legal, "%s is a legal reply of Black: %s" % (m, sorted(legal)))
        out = s.stdout
        thinking = [line for line in out.splitlines() if THINKING.match(line)]
        check(thinking, "thinking lines before the move: %r" % out)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_undo_after_new_and_bad_setboard():
    with session() as s:
        s.send("new")
        s.send("undo")
        s.expect(r"^Error \(command not legal now\): undo$")
        s.send("setboard 8/8/8 w")
        s.expect(r"^Error \(bad command\): Not a valid FEN position: String too short to be a legal FEN\.$")
        s.send("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1")
        s.expect(r"^Error \(bad command\): Not a valid FEN position: Invalid side-to-move\.$")
        s.send("setboard rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
        s.expect(r"^Error \(bad command\): Not a valid FEN position: Invalid character in a row\.$")
        s.send("setboard k7/8/8/8/8/8/8/K6R w K - 0 1")
        s.expect(r"^Error \(bad command\): Not a valid FEN position: white's castling rights do not match the "
                 r"(king|rook) positions$")
        s.send("fen")
        s.expect(r"^rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -$")
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_sd_and_multipv_are_clamped():
    with session() as s:
        s.send("new")
        s.send("sd 100")
        s.send("option MultiPV=0")
        s.send("sd 1")
        s.send("go")
        expect_move(s)
        check("Error" not in s.stdout, "no error: %r" % s.stdout)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_a_limited_strength_plays_legal_moves():
    with session() as s:
        s.send("new")
        s.send("option UCI_LimitStrength=1")
        s.send("option UCI_Elo=1000")  # below the range: its lowest rating
        s.send("force")
        legal = legal_moves(s)
        s.send("go")
        check(expect_move(s) in legal, "a legal move")
        check("Error" not in s.stdout, "no error: %r" % s.stdout)
        s.send("option UCI_Elo=strong")
        s.expect(r"^Error \(bad command\): Not a valid value$")
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_edit_mode_example():
    with session() as s:
        s.send("new")
        s.send("force")
        s.send("edit")
        s.send("#")
        for line in ("Ke1", "c", "Ke8", "Qd8", "."):
            s.send(line)
        s.send("fen")
        s.expect(r"^3qk3/8/8/8/8/8/8/4K3 w - -$")
        # Force mode: a move is recorded, no reply comes.
        s.send("Kf2")
        s.send("fen")
        s.expect(r"^3qk3/8/8/8/8/8/5K2/8 b - -$")
        check_equal(s.drain(0.5).strip(), "", "no move in force mode")
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_exclude_all_then_go_draws():
    with session() as s:
        s.send("new")
        s.send("exclude all")
        s.send("go")
        s.expect(r"^1/2-1/2 \{Draw\}$", timeout=30)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_include_restricts_the_search():
    with session() as s:
        s.send("new")
        s.send("sd 3")
        s.send("exclude all")
        s.send("include h2h3")
        s.send("go")
        check_equal(expect_move(s), "h2h3", "the only included move")
        s.send("force")
        s.send("new")
        s.send("sd 3")
        s.send("force")
        for m in legal_moves(s) - {"a2a3"}:
            s.send("exclude " + m)
        s.send("go")
        check_equal(expect_move(s), "a2a3", "the only move not excluded")
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_level_and_time_feed_the_clock():
    with session() as s:
        s.send("new")
        s.send("memory 16")  # the tables are prepared here, so the first search's clock is the GUI's
        s.send("level 40 5 0")
        s.send("post")
        s.send("time 30000")
        s.send("otim 30000")
        s.send("go")
        # 300 s less 50 ms of overhead over 40 moves, less the GUI's 10 ms a move; the deadline keeps
        # both and a thirty-second of the clock back.
        s.expect(r"Time limit is 7488 ms with deadline of 290565 ms", stream="stderr", timeout=30)
        s.send("?")
        expect_move(s)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_lines_that_change_nothing_leave_the_search_running():
    # Sent while the engine thinks on its move, lines that change neither the game, the clock nor
    # the settings neither restart its search nor move its clock: one budget is set, and the move
    # comes when the engine's own account of its search (Elapsed, from usermove) says it does.
    with session() as s:
        for line in ("new", "memory 16", "level 0 1 0", "time 6000", "otim 6000", "post"):
            s.send(line)
        sent = time.monotonic()
        s.send("usermove e2e4")
        limit_ms = int(s.expect(r"^Time limit is (\d+) ms", stream="stderr", timeout=30).group(1))
        harmless = ["nopost", "otim 5000", "computer", "random", "post", "time 5900", "accepted ping",
                    "rejected nps", "rating 2100 1900", "name Someone", "ics -", ".", "hard", "easy", "post"]
        # Spread over twice the budget: searches restarted by them would move only after the last.
        moved = None
        for line in harmless:
            time.sleep(2 * limit_ms / 1000 / len(harmless))
            if moved is None and re.search(r"^move ", s.stdout, re.MULTILINE):
                moved = time.monotonic() - sent
            s.send(line)
        expect_move(s)
        moved = moved or time.monotonic() - sent
        elapsed_ms = int(s.expect(r"^Elapsed: (\d+) ms$", stream="stderr", timeout=30).group(1))
        check_equal(len(re.findall(r"^Time limit is ", s.stderr, re.MULTILINE)), 1, "budgets set")
        check_equal(len(re.findall(r"^ 1 ", s.stdout, re.MULTILINE)), 1, "searches begun")
        check(moved * 1000 < elapsed_ms + limit_ms,
              "the move came %d ms after usermove; the engine counts %d ms of search" % (moved * 1000, elapsed_ms))
        check("Error" not in s.stdout, s.stdout)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_st_moves_within_a_second_every_move():
    # The engine's own account: every move of "st 1" ends inside its second. The first pays for
    # the tables out of its second (on a slow build all of it); the next has at least half of it,
    # whatever it learned of its own lateness.
    with session() as s:
        s.send("new")
        s.send("st 1")
        s.send("force")
        for reply, least_ms in (("e2e4", 0), ("d2d4", 500)):
            s.send(reply)
            s.send("go")
            deadline = s.expect(r"^Time limit is unset with a deadline of (\d+) ms$", stream="stderr", timeout=30)
            check(least_ms <= int(deadline.group(1)) <= 1000, "st 1 gives a deadline of %s ms" % deadline.group(1))
            expect_move(s, timeout=30)
            s.send("force")
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_pong_comes_after_the_move_the_engine_is_thinking_on():
    with session() as s:
        s.send("new")
        s.send("st 1")
        s.send("e2e4")
        s.send("ping 9")
        lines = s.lines_until(r"^pong 9$", timeout=30)
        check(any(l.startswith("move ") for l in lines), "pong before the move: %r" % lines)
        s.send("force")
        s.send("ping 10")
        s.expect(r"^pong 10$", timeout=5)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_analyze_prints_thinking_until_exit():
    with session() as s:
        s.send("new")
        s.send("post")
        s.send("analyze")
        s.expect(r"^ ?\d+ .*$", timeout=30)
        time.sleep(0.5)
        s.send("exit")
        s.send("force")
        s.send("fen")
        s.expect(r"^rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -$", timeout=30)
        lines = [line for line in s.stdout.splitlines() if THINKING.match(line)]
        check(lines, "thinking lines: %r" % s.stdout)
        check("move " not in s.stdout, "analysis never moves: %r" % s.stdout)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


# A move in standard SAN: a pawn capture with its whole target square, "+" after a check, "#" after
# a mate (the forms clients read).
SAN = re.compile(r"^(O-O(-O)?|[KQRBN][a-h]?[1-8]?x?[a-h][1-8]|[a-h](x[a-h])?[1-8](=[QRBN])?)[+#]?$")


def test_analysis_lines_and_status_are_standard_san():
    cases = [
        # (position, what the first move of the last line must be)
        ("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", r"Rd8#"),
        ("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", r"exd5"),
        ("k7/4P3/8/8/8/8/8/K7 w - - 0 1", r"e8=[QR]\+"),
        ("4k3/8/8/8/8/2q5/1P6/4K3 w - - 0 1", r"bxc3\+?"),
    ]
    with session() as s:
        s.send("new")
        s.send("force")
        s.send("post")
        for fen, first in cases:
            s.send("setboard " + fen)
            begin = len(s.stdout)
            s.send("analyze")
            # Deep enough that the best move leads (or a mate is found): a loaded machine may give
            # a fixed pause only a few plies, where a slower win (Kb2 before e8=Q) can still lead.
            s.expect(r"^(?:(?: [89]|\d\d) |[ \d]\d +1\d{5} ).*$", timeout=60)
            s.send(".")
            status = s.expect(r"^stat01: (\d+) (\d+) (\d+) (\d+) (\d+) (\S+)$", timeout=30)
            left, total = int(status.group(4)), int(status.group(5))
            check(0 <= left < total, "moves left among the root moves: %r" % status.group(0))
            check(SAN.match(status.group(6)), "stat01 names a move in SAN: %r" % status.group(0))
            s.send("exit")
            s.send("fen")
            s.lines_until(r"^" + re.escape(fen.split()[0]) + " ", timeout=30)
            out = s.stdout[begin:].splitlines()
            lines = [line for line in out if THINKING.match(line)]
            check(lines, "thinking lines for %s: %r" % (fen, out))
            for line in lines:
                for token in line.split()[4:]:
                    check(SAN.match(token), "%r of %r is standard SAN" % (token, line))
            check(re.fullmatch(first, lines[-1].split()[4]), "%s: the line starts %s: %r" % (fen, first, lines[-1]))
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_commands_in_a_burst_while_pondering():
    with session() as s:
        s.send("new")
        s.send("hard")
        s.send("level 0 1 0")
        s.send("post")
        s.send("e2e4")
        first = expect_move(s)
        # Pondering now; the clock reports and the reply arrive back to back.
        for line in ("time 5000", "otim 5000", "usermove d2d4", "time 5000", "otim 5000"):
            s.send(line)
        check(first != "d2d4", "engine played Black")
        second = expect_move(s)
        check(second not in ("e2e4", "d2d4"), "a reply for Black: %s" % second)
        s.send("quit")
        check_equal(s.wait(timeout=10), 0, "status")
        check(not re.search(r"^Error", s.stdout, re.MULTILINE), "no error: %r" % s.stdout)


def test_quit_and_end_of_input_during_a_search_end_promptly():
    for ending in ("quit", None):
        with session() as s:
            s.send("new")
            s.send("post")
            s.send("analyze")
            s.expect(r"^ ?\d+ .*$", timeout=30)
            if ending:
                s.send(ending)
            start = time.monotonic()
            check_equal(s.wait(timeout=10), 0, "status after %s" % (ending or "end of input"))
            check(time.monotonic() - start < 5, "ended promptly")


def test_hint_comes_from_the_table_after_a_search():
    with session() as s:
        s.send("new")
        s.send("force")
        s.send("hint")
        s.send("sd 4")
        s.send("go")
        first = expect_move(s)
        s.send("force")
        legal = legal_moves(s)
        s.send("hint")
        hint = s.expect(r"^Hint: (\S+)$", timeout=10).group(1)
        check(hint in legal, "hint %s is a legal reply to %s: %s" % (hint, first, sorted(legal)))
        check(s.stdout.index("move ") < s.stdout.index("Hint: "), "no hint before the search: %r" % s.stdout)
        s.send("quit")
        check_equal(s.wait(), 0, "status")


def test_move_now_without_a_search_is_an_error():
    with session() as s:
        s.send("force")
        s.send("?")
        s.expect(r"^Error \(command not legal now\): \?$")
        s.send("quit")
        check_equal(s.wait(), 0, "status")


if __name__ == "__main__":
    main(globals())
