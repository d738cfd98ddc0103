"""Console transcripts of the command loop: move lists, FEN, hash, board, bad lines, perft."""

import re

import os

from varnik_e2e import Session, binary, check, check_equal, check_log_order, main, run, temp_dir

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
START_BOARD = (" +-----------------+\n"
               "8| r n b q k b n r |\n"
               "7| p p p p p p p p |\n"
               "6| . . . . . . . . |\n"
               "5| . . . . . . . . |\n"
               "4| . . . . . . . . |\n"
               "3| . . . . . . . . |\n"
               "2| P P P P P P P P |\n"
               "1| R N B Q K B N R |\n"
               " +-----------------+\n"
               "   A B C D E F G H \n")
ARGS = ["--nobook", "--threads", "1", "--memory", "16"]


def console(stdin_text):
    """Runs a console session whose first command is the first line; returns the result."""
    r = run(binary(), ARGS, stdin_text, timeout=60)
    check_equal(r.status, 0, "exit status; stderr %r" % r.stderr)
    return r


def test_fen_and_board_byte_for_byte():
    r = console("fen\nboard\nquit\n")
    check_equal(r.stdout, START_FEN + "\n" + START_BOARD + "White to move\n", "fen and board")


def test_hash_is_an_unsigned_decimal_that_follows_the_position():
    r = console("hash\nforce\ne2e4\nhash\ne7e5\nNf3\nNc6\nNg1\nNb8\nNf3\nNc6\nhash\nquit\n")
    lines = r.stdout_lines
    check_equal(len(lines), 3, "three hash lines: %r" % r.stdout)
    for line in lines:
        check(re.fullmatch(r"\d{1,20}", line) is not None and int(line) < 2 ** 64, "unsigned decimal: %r" % line)
    check(lines[0] != lines[1], "a move changes the hash")
    # The same position reached twice has the same key.
    r2 = console("force\ne2e4\ne7e5\nNf3\nNc6\nhash\nquit\n")
    check_equal(r2.stdout_lines, [lines[2]], "hash of a transposed position")


def test_moves_in_three_forms():
    r = console("moves\nmoves full\nmoves long\nquit\n")
    blocks = r.stdout.split("Possible moves:\n")
    check_equal(blocks[0], "", "nothing before the first list")
    check_equal(len(blocks), 4, "three lists: %r" % r.stdout)
    san, full, long_form = (b.splitlines() for b in blocks[1:])
    for name, lines in (("SAN", san), ("full", full), ("long", long_form)):
        check_equal(len(lines), 20, "%s list length" % name)
        check(all(line.startswith(" ") for line in lines), "%s lines start with a blank" % name)
    check_equal(sorted(san), sorted([" " + f + r for f in "abcdefgh" for r in "34"] + [" Na3", " Nc3", " Nf3", " Nh3"]),
                "SAN moves")
    check(all(len(line) == 9 for line in full), "padded long form is 8 characters: %r" % full)
    check(" Ng1-f3  " in full and "  e2-e4  " in full, "padded long moves: %r" % full)
    check(" g1f3" in long_form and " e2e4" in long_form, "coordinate moves: %r" % long_form)


def test_moves_in_a_mated_position():
    r = console("force\nsetboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\nmoves\nquit\n")
    check_equal(r.stdout, "Possible moves:\n", "no moves after mate")


def test_bad_lines_get_the_parser_message():
    r = console("force\nxyzzy\ne9\nNxz3\ne5\n" + "Q" * 3000 + "\n\x01\x02\xff\nrnbqkbnr/pppp\n8/8/8/8 w - -\nfen\nquit\n")
    lines = r.stdout_lines
    check_equal(lines[:4], ["Error (unknown command): xyzzy", "Error (unknown command): e9",
                            "Error (unknown command): Nxz3", "Illegal move (not valid): e5"], "messages")
    check(lines[4].startswith("Error (unknown command): QQQ"), "a very long line: %r" % lines[4][:60])
    check(lines[5].startswith("Error ("), "binary bytes: %r" % lines[5])
    check_equal(lines[6:8], ["Error (unknown command): rnbqkbnr/pppp",
                             "Error (bad command): Not a valid FEN position: Less than eight rows given."],
                "FEN fragments")
    check_equal(lines[8], START_FEN, "the game is untouched")
    check("Parsed:" not in r.stderr and "Candiates" not in r.stderr, "a parser trace: %r" % r.stderr)


def test_a_bad_fen_gets_the_readers_reason():
    cases = [
        ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "Invalid character in a row."),
        ("rnbqkbnr/pppppppp/8/8/8/8 w KQkq - 0 1", "Less than eight rows given."),
        ("4k3/8/8/8/8/8/8/3 w - - 0 1", "Less than eight squares specified in a row."),
        ("4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "More than eight rows given."),
    ]
    for fen, reason in cases:
        for command in (fen, "setboard " + fen):
            r = console(command + "\nfen\nquit\n")
            check_equal(r.stdout_lines, ["Error (bad command): Not a valid FEN position: " + reason, START_FEN],
                        "%r: the reply and the untouched game" % command)


def test_board_says_whose_move_it_is():
    r = console("board\nforce\ne4\nboard\nquit\n")
    after_e4 = START_BOARD.replace("4| . . . . . . . . |", "4| . . . . P . . . |").replace(
        "2| P P P P P P P P |", "2| P P P P . P P P |")
    check_equal(r.stdout, START_BOARD + "White to move\n" + after_e4 + "Black to move\n", "both diagrams")


def test_move_and_fen_lines():
    r = console("force\ne2e4\nfen\n8/8/8/4k3/8/8/8/K7 b - - 0 1\nfen\nquit\n")
    check_equal(r.stdout_lines, ["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", "8/8/8/4k3/8/8/8/K7 b - -"],
                "move and FEN lines")


def test_eval_and_score_print_the_breakdown():
    r = console("eval\nscore\nquit\n")
    lines = r.stdout_lines
    check_equal(len(lines) % 2, 0, "two equal reports: %r" % r.stdout)
    half = len(lines) // 2
    check_equal(lines[:half], lines[half:], "eval and score agree")
    check_equal(lines[0], "                    |    White    |    Black    |       Total", "header")
    check_equal(lines[half - 2], "              Total |             |             |     9     0     9", "total line")
    check(re.fullmatch(r" +Network \| +\| +\| +-?\d+", lines[half - 1]) is not None,
          "the network's score, in use: %r" % lines[half - 1])
    check(all(len(line) == 67 for line in lines[1:half]), "67-character lines: %r" % lines[:half])


def test_see_command():
    r = console("setboard 4k3/8/1n6/3p4/4P3/8/8/4K3 w - - 0 1\nsee exd5\nsee Qd5\nquit\n")
    lines = r.stdout_lines
    check_equal(len(lines), 2, "two lines: %r" % r.stdout)
    check(re.fullmatch(r"See score: 0", lines[0]) is not None, "pawn takes defended pawn: %r" % lines[0])
    check_equal(lines[1], "Illegal move (not valid): see Qd5", "unparsable move")


def test_first_perft_blocks():
    with Session(binary(), ARGS) as s:
        s.send("perft")
        s.expect(r"^Calculating number of possible moves in 4 plies:$", timeout=60, stream="stderr")
        err = s.stderr
        s.send("quit")
        check_equal(s.wait(timeout=30), 0, "quit ends perft and the program")
    blocks = err[err.index("Calculating number of possible moves in 1 plies:"):].split("\n\n")
    for depth, count in ((1, 20), (2, 400), (3, 8902)):
        lines = blocks[depth - 1].strip("\n").split("\n")
        check_equal(lines[0], "Calculating number of possible moves in %d plies:" % depth, "heading")
        check_equal(lines[1], "Moves:     %d" % count, "count at depth %d" % depth)
        check(re.fullmatch(r"Took:      \d+ ms", lines[2]) is not None, "time line %r" % lines[2])
        check(re.fullmatch(r"Time/move: \d+\.\d ns", lines[3]) is not None, "time per move %r" % lines[3])


def test_perft_ends_at_the_end_of_input_and_on_the_next_command():
    with Session(binary(), ARGS) as s:
        s.send("perft")
        s.expect(r"^Calculating number of possible moves in 5 plies:$", timeout=60, stream="stderr")
        # "wait" leaves it running; the next command stops it and is carried out.
        s.send("wait 100")
        s.send("fen")
        s.expect("^" + re.escape(START_FEN) + "$", timeout=30)
        s.drain(0.3, stream="stderr")
        check("Calculating" not in s.drain(0.5, stream="stderr"), "perft ran on after the next command")
        s.send("perft")
        s.expect(r"^Calculating number of possible moves in 5 plies:$", timeout=60, stream="stderr")
        check_equal(s.wait(timeout=30), 0, "the end of input ends perft and the program")


def test_perft_to_a_depth_counts_in_full_before_the_next_command():
    r = console("perft 4\nfen\nquit\n")
    check_equal(r.stdout, START_FEN + "\n", "the fen after the count")
    counts = re.findall(r"^Moves:     (\d+)$", r.stderr, re.MULTILINE)
    check_equal(counts, ["20", "400", "8902", "197281"], "the counts to depth 4")
    # At the end of input too the count runs to its depth.
    r = console("perft 3\n")
    check_equal(re.findall(r"^Moves:     (\d+)$", r.stderr, re.MULTILINE), ["20", "400", "8902"], "to depth 3")


def test_every_line_and_answer_reaches_the_log():
    with temp_dir() as d:
        log = os.path.join(d, "varnik.log")
        r = run(binary(), ARGS + ["--logfile", log], "fen\nforce\ne2e4\nhash\nbogus\n", timeout=60)
        check_equal(r.status, 0, "status")
        text = check_log_order(log, ["fen\n", START_FEN + "\n", "force\n", "e2e4\n", "hash\n", r.stdout_lines[1],
                                     "bogus\n", "Error (unknown command): bogus\n", "EOF\n"])
        check_equal(text.count("fen\n"), 1, "the first line is logged once")


def test_end_of_input_ends_the_console():
    r = run(binary(), ARGS, "fen\n", timeout=30)
    check_equal(r.status, 0, "exit status")
    check_equal(r.stdout, START_FEN + "\n", "output")
    check("EOF" in r.stderr_lines, "EOF on the diagnostics stream: %r" % r.stderr)


if __name__ == "__main__":
    main(globals())
