"""UCI engine behaviour through pipes: info lines, mate scores, finished games, searchmoves, Chess960,
the node and mate limits, timed searches, book moves and prepared recaptures."""

import os
import re
import time

from varnik_e2e import Session, binary, check, check_equal, main

ENGINE_ARGS = ["--threads", "1", "--memory", "8", "--nobook"]
SEARCH_TIMEOUT = 60

INFO = re.compile(r"^info depth (-?\d+) seldepth (-?\d+) nodes (\d+) multipv (\d+) "
                  r"score (cp|mate) (-?\d+) time (-?\d+) (?:nps (\d+) )?(?:hashfull (\d+) )?"
                  r"pv ([a-h][1-8][a-h][1-8][nbrq]?(?: [a-h][1-8][a-h][1-8][nbrq]?)*)$")
PV = 10  # the group of the line's moves
# The lines that report no line of a search: a finished game, a book move.
GAME_OVER = re.compile(r"^info depth 0 score (mate|cp) 0$")
BOOK = re.compile(r"^info string book move ([a-h][1-8][a-h][1-8]) from .*varnik\.book$")
# A long search's current root move.
CURRMOVE = re.compile(r"^info currmove [a-h][1-8][a-h][1-8][nbrq]? currmovenumber (\d+)$")


def start(s):
    s.send("uci")
    s.expect(r"^uciok$")


def search(s, *commands):
    """Sends the commands; returns the info lines and the bestmove line of the search."""
    for c in commands:
        s.send(c)
    lines = s.lines_until(r"^bestmove ", timeout=SEARCH_TIMEOUT)
    infos = [l for l in lines if l.startswith("info ") and not CURRMOVE.match(l)]
    for l in infos:
        check(INFO.match(l) or GAME_OVER.match(l) or BOOK.match(l), "info line format: %r" % l)
    return infos, lines[-1]


def test_info_lines_and_bestmove_with_ponder():
    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        infos, best = search(s, "position startpos", "go depth 5")
        check(infos, "info lines")
        last = INFO.match(infos[-1])
        check_equal(last.group(1), "5", "depth of the last line")
        pv = last.group(PV).split()
        m = re.fullmatch(r"bestmove (\S+)(?: ponder (\S+))?", best)
        check(m, best)
        check_equal(m.group(1), pv[0], "best move is the first move of the line")
        if len(pv) > 1:
            check_equal(m.group(2), pv[1], "ponder move is the second move of the line")
        for l in infos:
            mt = INFO.match(l)
            # The time is in whole milliseconds; nps is left out only when no time at all has passed,
            # so a line of a few hundred microseconds may show time 0 with its nps.
            check(mt.group(8) is not None or mt.group(7) == "0", "nps whenever time is not zero: " + l)
            check(mt.group(9) is not None and 0 <= int(mt.group(9)) <= 1000, "hashfull in permille: " + l)
        s.expect(r"^Elapsed: \d+ ms$", stream="stderr")
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_mate_scores():
    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        infos, best = search(s, "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 4")
        check("score mate 1 " in infos[-1], infos[-1])
        check_equal(best.split()[1], "d1d8", "the mating move")
        # Black has only Kg8, after which Ra8 mates.
        infos, best = search(s, "position fen 7k/8/6K1/8/8/8/8/R7 b - - 0 1", "go depth 3")
        check(" score mate -1 " in infos[-1], infos[-1])
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_a_finished_game_answers_every_go_with_the_null_move():
    mated = "position startpos moves f2f3 e7e5 g2g4 d8h4"
    stalemated = "position fen 7k/8/6QK/8/8/8/8/8 b - - 0 1"
    # (position, commands, the score line): an infinite or ponder search answers on "stop" or
    # after "ponderhit", the others at once.
    cases = [
        (mated, ["go depth 3"], "score mate 0"),
        (mated, ["go movetime 100"], "score mate 0"),
        (mated, ["go wtime 100 btime 100"], "score mate 0"),
        (stalemated, ["go depth 3"], "score cp 0"),
        (stalemated, ["go infinite", "stop"], "score cp 0"),
        (mated, ["go infinite", "stop"], "score mate 0"),
        (mated, ["go ponder wtime 1000 btime 1000", "stop"], "score mate 0"),
        (mated, ["go ponder wtime 1000 btime 1000", "ponderhit"], "score mate 0"),
    ]
    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        for position, commands, score in cases:
            s.send(position)
            *first, last = commands
            held = []
            for c in first:
                s.send(c)
            if first:
                s.send("isready")
                held = s.lines_until(r"^readyok$", timeout=SEARCH_TIMEOUT)
                time.sleep(0.3)
                s.send("isready")
                held += s.lines_until(r"^readyok$", timeout=SEARCH_TIMEOUT)
                check(not any(l.startswith("bestmove") for l in held), "no answer before %r" % last)
            infos, best = search(s, last)
            infos = [l for l in held if l.startswith("info ")] + infos
            check("Elapsed:" not in s.drain(0.1, stream="stderr"), "no search ran for %r" % commands)
            check_equal(best, "bestmove 0000", "the answer to %r" % commands)
            # One report for each search (the ponder search and the one after the hit report both).
            check(infos and set(infos) == {"info depth 0 %s" % score}, "the reports of %r: %r" % (commands, infos))
            s.send("stop")  # nothing is held back any more: no second answer
            s.send("isready")
            s.expect(r"^readyok$", timeout=SEARCH_TIMEOUT)
            check("bestmove" not in s.drain(0.2), "one answer to %r" % commands)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_searchmoves_restrict_the_root():
    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        infos, best = search(s, "position startpos", "go depth 4 searchmoves a2a3 h2h3")
        check(best.split()[1] in ("a2a3", "h2h3"), best)
        for l in infos:
            check(INFO.match(l).group(PV).split()[0] in ("a2a3", "h2h3"), l)
        infos, best = search(s, "go searchmoves g1f3 depth 3")
        check_equal(best.split()[1], "g1f3", "the only allowed move")
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_chess960_castling_is_written_king_to_rook():
    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        s.send("setoption name UCI_Chess960 value true")
        # King on f1, castling rook on g1: the castle is written f1g1, the king onto its rook.
        infos, best = search(s, "position fen 6k1/pppppppp/8/8/8/8/8/5KR1 w G - 0 1", "go depth 2 searchmoves f1g1")
        check_equal(best.split()[1], "f1g1", "castling onto the rook")
        infos, best = search(s, "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1h1",
                             "go depth 2 searchmoves e8a8")
        check_equal(best.split()[1], "e8a8", "queen-side castling onto the a-rook")
        s.send("setoption name UCI_Chess960 value false")
        infos, best = search(s, "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "go depth 2 searchmoves e1g1")
        check_equal(best.split()[1], "e1g1", "standard castling notation")
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_node_and_mate_limits_end_the_search():
    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        for limit in (20000, 500000):
            infos, best = search(s, "position startpos", "go nodes %d" % limit)
            # The statistics report after the search counts every node it searched.
            nodes = int(s.expect(r"^  Total: +(\d+)$", stream="stderr").group(1))
            check(limit <= nodes <= limit + limit // 100 + 1000, "go nodes %d searched %d nodes" % (limit, nodes))
        infos, best = search(s, "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go mate 1")
        check("score mate 1 " in infos[-1], infos[-1])
        check_equal(best.split()[1], "d1d8", "the mating move")
        # The mate in three is proven at a shallow iteration; its line still runs to the mate.
        infos, best = search(s, "position fen r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1",
                             "go mate 3")
        check("score mate 3 " in infos[-1], infos[-1])
        check_equal(len(INFO.match(infos[-1]).group(PV).split()), 5, "plies of the mate line")
        # Past the report before the first iteration, no line is reported shallower than its depth.
        for l in infos[1:]:
            m = INFO.match(l)
            check(int(m.group(2)) >= int(m.group(1)), "seldepth below depth: " + l)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_timed_searches_answer_in_time():
    # The engine's own account of each budget: a fixed time ends inside it, near its end; a clock's
    # deadline lies inside the clock. That the moves really come in time is the clocked games' test.
    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        s.send("isready")  # the tables are paid for here, not out of the first move's time
        s.expect(r"^readyok$", timeout=SEARCH_TIMEOUT)
        for position, go, least_ms, most_ms in [
                ("position startpos", "go movetime 300", 150, 300),
                ("position startpos moves e2e4 e7e5", "go wtime 2000 btime 2000 winc 0 binc 0", 1, 2000 - 1)]:
            s.send(position)
            s.send(go)
            budget = s.expect(r"^Time limit is .*deadline of (\d+) ms$", stream="stderr", timeout=SEARCH_TIMEOUT)
            deadline = int(budget.group(1))
            check(least_ms <= deadline <= most_ms, "%s: %s" % (go, budget.group(0)))
            s.lines_until(r"^bestmove ", timeout=SEARCH_TIMEOUT)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_prepared_recapture_answers_at_once():
    fen = "6k1/5ppp/4p3/3n4/8/2N5/5PPP/3R2K1 w - - 0 1"
    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        infos, best = search(s, "position fen " + fen, "go depth 6")
        pv = INFO.match(infos[-1]).group(PV).split()
        check_equal(pv[:3], ["c3d5", "e6d5", "d1d5"], "the exchange on d5")
        s.expect(r"^Elapsed: ", stream="stderr")
        s.drain(0.2, stream="stderr")
        # The opponent recaptures as expected: the prepared answer comes without a search.
        infos, best = search(s, "position fen %s moves c3d5 e6d5" % fen, "go wtime 60000 btime 60000")
        expected = "bestmove d1d5" + (" ponder " + pv[3] if len(pv) > 3 else "")
        check_equal(best, expected, "the prepared recapture")
        # Its report is the planned line: two plies less deep, from the recapture on.
        check_equal(len(infos), 1, "one report for the prepared recapture")
        report = INFO.match(infos[0])
        check_equal(report.group(PV).split(), pv[2:], "the planned line")
        check_equal(report.group(3), "0", "no nodes searched")
        check_equal(int(report.group(1)), 6 - 2, "the depth left in the planned line")
        check(int(report.group(2)) >= int(report.group(1)), "seldepth at least depth: %r" % infos[0])
        s.send("isready")
        s.expect(r"^readyok$")
        check("Elapsed" not in s.drain(0.2, stream="stderr"), "no search for the prepared recapture")
        # Another reply: the memo does not fit, a real search runs.
        infos, best = search(s, "position fen %s moves c3d5 h7h6" % fen, "go wtime 60000 btime 60000")
        check(infos, "a search for an unexpected reply")
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_book_move_from_the_start_position():
    if not os.path.exists(os.path.join(os.path.dirname(binary()), "varnik.book")):
        print("no varnik.book beside the engine: nothing to check")
        return
    with Session(binary(), ["--threads", "1", "--memory", "8"]) as s:
        s.send("uci")
        check("option name OwnBook type check default true" in s.lines_until(r"^uciok$"), "OwnBook on")
        # As a match runner's compliance check sends it: a report comes before the book move.
        infos, best = search(s, "ucinewgame", "position startpos", "go wtime 100 btime 100")
        m = re.fullmatch(r"bestmove ([a-h][1-8][a-h][1-8])", best)
        check(m, best)
        check_equal(len(infos), 2, "the book line and the move's report: %r" % infos)
        check_equal(BOOK.match(infos[0]).group(1), m.group(1), "the book line names the move")
        report = INFO.match(infos[1])
        check_equal((report.group(1), report.group(3), report.group(PV)), ("0", "0", m.group(1)),
                    "the book move's report: depth 0, no nodes, the move")
        # Not after a FEN, not with the book switched off, not for an infinite search.
        for commands in (["position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "go wtime 4000 btime 4000"],
                         ["setoption name OwnBook value false", "position startpos", "go wtime 4000 btime 4000"]):
            infos, best = search(s, *commands)
            check(infos and not any(BOOK.match(l) for l in infos), "a search for %r" % commands)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")



def test_the_last_word_and_the_current_move_of_a_long_search():
    # A long search tells its current root move from its third second, four times a second at
    # most, and every search ends with its totals: the last info line has the most nodes, the
    # time of the whole search and the line of the move. When the current move is first told
    # depends on when the iterations start their moves, so the test waits for it.
    def check_last_word(lines, least_ms):
        infos = [INFO.match(l) for l in lines if INFO.match(l)]
        last = infos[-1]
        check_equal(last.group(PV).split()[0], lines[-1].split()[1], "the last line is the line of the move")
        check(int(last.group(3)) >= max(int(i.group(3)) for i in infos), "the last line has the totals")
        check(int(last.group(7)) >= least_ms, "the last line has the time of the whole search: %r" % lines[-2:])
        return int(last.group(7))

    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        s.send("position startpos moves e2e4 c7c5")
        s.send("go infinite")
        first = s.lines_until(CURRMOVE.pattern, timeout=SEARCH_TIMEOUT)
        meanwhile = s.drain(1.5).strip("\n").split("\n")
        s.send("stop")
        lines = first + meanwhile + s.lines_until(r"^bestmove ", timeout=SEARCH_TIMEOUT)
        # The engine tells the current move only once its own clock has passed 3 s.
        searched_ms = check_last_word(lines, 3000)
        current = [l for l in lines if CURRMOVE.match(l)]
        told_seconds = (searched_ms - 3000) / 1000
        check(len(current) <= 4 * told_seconds + 1, "at most four a second: %d in %.1f s" % (len(current), told_seconds))

        # A timed search ends with its totals too, not with the line of its last iteration.
        s.send("go movetime 1000")
        check_last_word(s.lines_until(r"^bestmove ", timeout=SEARCH_TIMEOUT), 500)
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


def test_every_game_starts_as_a_fresh_process():
    # After ucinewgame a search counts the nodes a fresh process counts.
    def nodes_of(s):
        s.send("position startpos moves d2d4 g8f6")
        infos, _ = search(s, "go depth 9")
        return INFO.match(infos[-1]).group(3)
    with Session(binary(), ENGINE_ARGS + ["--nobook"]) as fresh:
        start(fresh)
        first = nodes_of(fresh)
        fresh.send("ucinewgame")
        fresh.send("isready")
        fresh.expect(r"^readyok$")
        check_equal(nodes_of(fresh), first, "nodes after ucinewgame")
        fresh.send("setoption name Clear Hash")
        check_equal(nodes_of(fresh), first, "nodes after Clear Hash")
        fresh.send("quit")
        check_equal(fresh.wait(), 0, "exit status")


def test_win_draw_loss_goes_with_every_score_when_asked_for():
    scored = re.compile(r"^info .*score (?:cp|mate) -?\d+ wdl (\d+) (\d+) (\d+)( |$)")
    with Session(binary(), ENGINE_ARGS) as s:
        start(s)
        s.send("setoption name UCI_ShowWDL value true")
        s.send("position startpos moves e2e4")
        s.send("go depth 6")
        lines = s.lines_until(r"^bestmove ", timeout=SEARCH_TIMEOUT)
        s.send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1")  # mated
        s.send("go depth 3")
        lines += s.lines_until(r"^bestmove ", timeout=SEARCH_TIMEOUT)
        with_score = [l for l in lines if " score " in l]
        check(with_score, "lines with a score")
        for l in with_score:
            m = scored.match(l)
            check(m, "wdl after the score: %r" % l)
            check_equal(sum(int(m.group(i)) for i in (1, 2, 3)), 1000, "the chances of %r" % l)
        check("info depth 0 score mate 0 wdl 0 0 1000" in lines, "the mated side's certain loss: %r" % lines)
        s.send("setoption name UCI_ShowWDL value false")
        infos, _ = search(s, "position startpos", "go depth 3")
        check(not any(" wdl " in l for l in infos), "no wdl once it is switched off")
        s.send("quit")
        check_equal(s.wait(), 0, "exit status")


if __name__ == "__main__":
    main(globals())
