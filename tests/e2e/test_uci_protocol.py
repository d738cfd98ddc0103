"""UCI wire protocol through pipes: connection, option lines, complaints, position and go handling."""

import re
import sys

import os

from varnik_e2e import Session, binary, check, check_equal, check_log_order, main, read_log, run, temp_dir

ENGINE_ARGS = ["--threads", "1", "--memory", "8", "--nobook"]
SEARCH_TIMEOUT = 60  # generous: the sanitizer builds search slowly


def connect(s):
    s.send("uci")
    return s.lines_until(r"^uciok$")


def ready(s):
    s.send("isready")
    s.expect(r"^readyok$", timeout=SEARCH_TIMEOUT)


def test_uci_answer_with_identity_and_options():
    with Session(binary(), ENGINE_ARGS) as s:
        lines = connect(s)
        check(re.fullmatch(r"id name Varnik revision 5190( 32-bit)?", lines[0]), lines[0])
        check_equal(lines[1], "id author Quelmor", "id author")
        check_equal(lines[2], "option name Hash type spin default 8 min 4 max 1048576", "Hash line")
        check(re.fullmatch(r"option name Threads type spin default 1 min 1 max \d+", lines[3]), lines[3])
        check(re.fullmatch(r"option name OwnBook type check default (true|false)", lines[4]), lines[4])
        check_equal(lines[5:], ["option name Ponder type check default false",
                                "option name MultiPV type spin default 1 min 1 max 256",
                                "option name UCI_Chess960 type check default false",
                                "option name UCI_ShowWDL type check default false",
                                "option name UCI_LimitStrength type check default false", lines[10],
                                "option name Move Overhead type spin default 50 min 0 max 5000",
                                "option name Clear Hash type button",
                                "option name SyzygyPath type string default <empty>",
                                "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
                                "option name Syzygy50MoveRule type check default true",
                                "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
                                "option name Use NNUE type check default true",
                                "option name EvalFile type string default <empty>", "uciok"],
                    "option lines")
        # The rating's range: from 1500 up to the engine's full strength, which is also the default.
        elo = re.fullmatch(r"option name UCI_Elo type spin default (\d+) min 1500 max (\d+)", lines[10])
        check(elo and elo.group(1) == elo.group(2) and int(elo.group(2)) > 1500, lines[10])
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_uci_on_the_command_line_waits_for_the_uci_line():
    with Session(binary(), ENGINE_ARGS + ["uci"]) as s:
        s.send("isready")
        s.expect(r"^unknown command when not connected: isready$", stream="stderr")
        check_equal(s.drain(0.3), "", "standard output before uci")
        connect(s)
        ready(s)
        check_equal(s.wait(), 0, "exit status")


def test_unknown_commands_before_and_after_uci():
    r = run(binary(), ENGINE_ARGS + ["uci"], "go\nuci\nuci\nfoo bar\nIsReady\nisready\n", timeout=30)
    check_equal(r.status, 0, "exit status")
    errors = [line for line in r.stderr_lines if "unknown command" in line]
    check_equal(errors, ["unknown command when not connected: go", "unknown command when connected: foo bar",
                         "unknown command when connected: IsReady"], "complaints")
    # The second "uci" is answered as the first.
    check_equal(r.stdout_lines.count("uciok"), 2, "uciok lines in %r" % r.stdout)
    check_equal(r.stdout_lines.count("id author Quelmor"), 2, "id lines in %r" % r.stdout)
    check_equal(r.stdout_lines[-1], "readyok", "last reply")


def test_setoption_complaints():
    commands = ["name Hash value abc", "name Hash valu 64", "name OwnBook value Maybe", "name Clear Hash",
                "name Hash value 0", "name Hash value 0x40", "name MultiPV value 500", "name Ponder value false",
                "name Threads value 0", "name", ""]
    text = "uci\n" + "".join("setoption %s\n" % c for c in commands) + "isready\n"
    r = run(binary(), ENGINE_ARGS, text, timeout=30)
    check_equal(r.status, 0, "exit status")
    complaints = [line for line in r.stderr_lines if "setoption" in line or "option:" in line]
    check_equal(complaints, [
        "malformed setoption: name Hash value abc",
        "malformed setoption: name Hash valu 64",
        "malformed setoption: name OwnBook value Maybe",
        "malformed setoption: name",
        "Unknown option: name",
        "malformed setoption: ",
        "Unknown option: ",
    ], "complaints")
    check_equal(r.stdout_lines[-1], "readyok", "last reply")


def test_hash_option_is_clamped_without_harm():
    # 2000000 MiB becomes the maximum; it is set back before any search sizes the table.
    r = run(binary(), ENGINE_ARGS,
            "uci\nsetoption name Hash value 2000000\nsetoption name Hash value 0\nposition startpos\n"
            "go depth 1\nisready\n", timeout=SEARCH_TIMEOUT)
    check_equal(r.status, 0, "exit status")
    check(any(line.startswith("bestmove ") for line in r.stdout_lines), r.stdout)
    check(not any("setoption" in line for line in r.stderr_lines), r.stderr)


def test_multipv_500_reports_every_root_move():
    with Session(binary(), ENGINE_ARGS) as s:
        connect(s)
        s.send("setoption name MultiPV value 500")
        s.send("position startpos")
        s.send("go depth 2")
        lines = s.lines_until(r"^bestmove ", timeout=SEARCH_TIMEOUT)
        indexes = {int(m.group(1)) for m in (re.search(r" multipv (\d+) ", l) for l in lines) if m}
        check_equal(indexes, set(range(1, 21)), "multipv indexes of the twenty root moves")
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def best_move_after(s, commands):
    for c in commands:
        s.send(c)
    line = s.lines_until(r"^bestmove ", timeout=SEARCH_TIMEOUT)[-1]
    return line.split()[1]


def test_position_commands():
    with Session(binary(), ENGINE_ARGS) as s:
        connect(s)
        # The unknown parameter is reported, and its moves are not played: the game stays as it was.
        move = best_move_after(s, ["position foo moves e2e4", "go depth 1"])
        s.expect(r"^unknown parameter with position command: foo moves e2e4 \(its moves are not played\)$",
                 stream="stderr")
        check(move[1] in "12", "a white move from the start: " + move)
        # The second e2e4 fails and is reported; the first stays played.
        move = best_move_after(s, ["position startpos moves e2e4 e2e4", "go depth 1"])
        s.expect(r": e2e4$", stream="stderr")
        check(move[1] in "78", "a black move after e2e4: " + move)
        # A FEN that cannot be used keeps the game as it was.
        for bad in ["position fen", "position fen ", "position fen garbage", "position fen 8/8/8 w - - 0 1",
                    "position fen moves e2e4"]:
            s.send("position startpos moves e2e4 e7e5")
            s.send(bad)
            moves_dropped = r" \(its moves are not played\)" if " moves " in bad else ""
            s.expect(r"^failed to set position%s$" % moves_dropped, stream="stderr")
            move = best_move_after(s, ["go depth 1"])
            check(move[1] in "12", "%r: a white move expected, got %s" % (bad, move))
        move = best_move_after(s, ["position fen 4k3/8/8/8/8/8/8/4K2R b K - 0 1 moves e8d8", "go depth 1"])
        check(move[1] in "12", "a white move after the FEN and e8d8: " + move)
        # A refused FEN's moves are not played on the game held before it: the search is of 1.e4,
        # where f1c4 is no move of Black's.
        move = best_move_after(s, ["position startpos moves e2e4", "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e7e5",
                                   "go depth 4 searchmoves f1c4 d7d5"])
        s.expect(r"^failed to set position \(its moves are not played\)$", stream="stderr")
        check(move[1] in "78", "a black move after 1.e4 alone: " + move)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_infinite_search_until_stop_and_isready_at_once():
    with Session(binary(), ENGINE_ARGS) as s:
        connect(s)
        s.send("position startpos")
        s.send("go infinite")
        s.expect(r"^info ", timeout=SEARCH_TIMEOUT)
        # The search has no end: a readyok before bestmove is one answered while it runs.
        s.send("isready")
        answered = s.lines_until(r"^readyok$", timeout=SEARCH_TIMEOUT)
        check(not any(l.startswith("bestmove") for l in answered), "readyok during the search: %r" % answered)
        check("bestmove" not in s.drain(0.5), "no bestmove before stop")
        s.send("stop")
        s.expect(r"^bestmove \S+", timeout=SEARCH_TIMEOUT)
        s.send("stop")
        check("bestmove" not in s.drain(0.3), "a second stop writes nothing")
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_ponder_then_ponderhit():
    with Session(binary(), ENGINE_ARGS) as s:
        connect(s)
        s.send("debug on")
        s.send("position startpos moves e2e4")
        s.send("go ponder wtime 3000 btime 3000")
        s.expect(r"^Pondering\.\.\.$", stream="stderr", timeout=SEARCH_TIMEOUT)
        check("bestmove" not in s.drain(0.5), "no bestmove while pondering")
        s.send("ponderhit")
        s.expect(r"^bestmove \S+", timeout=SEARCH_TIMEOUT)
        # A ponder search ended by stop reports its own move.
        s.send("go ponder wtime 3000 btime 3000")
        s.drain(0.3)
        s.send("stop")
        s.expect(r"^bestmove \S+", timeout=SEARCH_TIMEOUT)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_end_of_input_while_connected_ends_the_program():
    with Session(binary(), ENGINE_ARGS) as s:
        connect(s)
        s.send("go infinite")
        s.expect(r"^info ", timeout=SEARCH_TIMEOUT)
        status = s.wait(timeout=SEARCH_TIMEOUT)
        check_equal(status, 0, "exit status")
        check("bestmove" not in s.stdout, "an infinite search ended by the end of input writes no bestmove")


def test_bad_input_never_ends_the_program():
    junk = [
        "x" * 100000,
        "\x01\x02\x7f binary \x1b[0m",
        "go wtime -5 btime -5 winc -1 binc -1 movestogo -3",
        "go movetime 99999999999999999999999999 depth 1",
        "go depth -3 movetime 50",
        "go wtime abc",
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w - - 0 1",
        "position fen " + "9" * 1000,
        "position startpos moves " + "e2e4 " * 50,
        "position startpos moves \x00\xff",
        "setoption name",
        "setoption value",
        "setoption name Threads value",
        "setoption name Hash value -99",
        "go searchmoves zz9",
    ]
    with Session(binary(), ENGINE_ARGS) as s:
        connect(s)
        for line in junk:
            s.proc.stdin.write(line.encode("latin-1") + b"\n")
            s.proc.stdin.flush()
            s.send("stop")
            ready(s)
        best = best_move_after(s, ["position startpos", "go depth 2"])
        check(re.fullmatch(r"[a-h][1-8][a-h][1-8][nbrq]?", best), "a sane move after the junk: " + best)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_odd_clock_values_still_answer():
    with Session(binary(), ENGINE_ARGS) as s:
        connect(s)
        s.send("position startpos")
        for go in ["go movetime 0", "go movetime -5", "go wtime -5 btime -5", "go wtime 0 btime 0 winc 0 binc 0",
                   "go movetime 99999999999999999999 depth 2", "go wtime 1 btime 1 movestogo 0"]:
            s.send(go)
            s.expect(r"^bestmove \S+", timeout=SEARCH_TIMEOUT)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_diagnostics_reach_standard_error_only_after_debug_on():
    with Session(binary(), ENGINE_ARGS) as s:
        connect(s)
        s.send("debug on")
        s.send("position startpos")
        s.send("go wtime 5000 btime 5000")
        s.expect(r"^bestmove ", timeout=SEARCH_TIMEOUT)  # the statistics come before it
        s.send("debug off")
        s.send("go depth 2")
        s.expect(r"^bestmove ", timeout=SEARCH_TIMEOUT)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")
        check_equal(s.stderr.count("Node stats:"), 1, "the first search only: %r" % s.stderr)
        check("Time limit is " in s.stderr, "the time plan: %r" % s.stderr)


def test_log_file_holds_input_and_replies_in_order():
    with temp_dir() as d:
        log = os.path.join(d, "uci.log")
        r = run(binary(), ENGINE_ARGS + ["--logfile", log],
                "uci\nisready\nbogus\nposition startpos\ngo depth 1\nisready\nquit\n", timeout=SEARCH_TIMEOUT)
        check_equal(r.status, 0, "exit status")
        check_log_order(log, ["uci\n", "uciok\n", "isready\n", "readyok\n", "bogus\n",
                              "unknown command when connected: bogus\n", "go depth 1\n", "bestmove "])
        # Without "debug on" the diagnostics go into the log alone; standard error keeps the
        # banner and the complaint.
        check("Node stats:" in read_log(log), "the log file keeps the diagnostics")
        check_equal(r.stderr.split("\n")[2:], ["unknown command when connected: bogus", ""], "standard error")


if __name__ == "__main__":
    main(globals())
