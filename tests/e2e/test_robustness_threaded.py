"""Faults found by fuzzing and soaking, each kept as a transcript (also run under ThreadSanitizer)."""

from varnik_e2e import Session, binary, check, check_equal, main

ENGINE_ARGS = ["--threads", "1", "--memory", "8", "--nobook"]
TIMEOUT = 60


def test_stopped_ponder_search_on_a_mated_root_still_answers():
    # The predicted reply mates the engine; the opponent plays something else, so the GUI stops
    # the ponder search and waits for its bestmove.
    with Session(binary(), ENGINE_ARGS) as s:
        s.send("uci")
        s.expect(r"^uciok$", timeout=TIMEOUT)
        s.send("position startpos moves f2f3 e7e5 g2g4 d8h4")
        s.send("go ponder wtime 1000 btime 1000")
        s.send("isready")
        s.expect(r"^readyok$", timeout=TIMEOUT)
        s.send("stop")
        s.expect(r"^bestmove 0000$", timeout=TIMEOUT)
        # The engine goes on normally afterwards.
        s.send("position startpos moves e2e4")
        s.send("go depth 2")
        s.expect(r"^bestmove [a-h][1-8][a-h][1-8]", timeout=TIMEOUT)
        s.send("quit")
        check_equal(s.wait(timeout=TIMEOUT), 0, "exit status")
        check(s.stdout.count("bestmove") == 2, "one bestmove per go: %r" % s.stdout)


def test_search_stopped_at_once_answers_for_its_own_position():
    # With helper threads, a search stopped before its first iteration once answered with the
    # best move of the previous search, a move of another position.
    with Session(binary(), ["--memory", "8", "--nobook"]) as s:
        s.send("uci")
        s.expect(r"^uciok$", timeout=TIMEOUT)
        s.send("setoption name Threads value 2")
        for _ in range(40):
            s.send("position startpos")
            s.send("go depth 4")
            s.expect(r"^bestmove ", timeout=TIMEOUT)
            # Only the king can move here.
            s.send("position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1")
            s.send("go depth 4")
            s.send("stop")
            answer = s.expect(r"^bestmove (\S+)", timeout=TIMEOUT).group(1)
            check(answer.startswith("e1"), "bestmove %s is not a king move" % answer)
        s.send("quit")
        check_equal(s.wait(timeout=TIMEOUT), 0, "exit status")


if __name__ == "__main__":
    main(globals())
