"""Exchange evaluation and hint on the console, and the opening book found beside the program."""

import os
import shutil
import struct

from varnik_e2e import Session, binary, check, check_equal, main, run, temp_dir

ARGS = ["--threads", "1", "--memory", "16"]


def test_see_prints_the_exchange_value_or_the_parser_message():
    r = run(binary(), ARGS + ["--nobook"],
            "setboard r3r3/p4ppp/4k3/R3n3/1N1KP3/8/6BP/8 w - -\nsee Rxe5\nsee Qxz9\nquit\n", timeout=60)
    check_equal(r.status, 0, "exit status; stderr %r" % r.stderr)
    check_equal(r.stdout_lines[0], "See score: 320", "rook takes a knight the king can only win back at a loss")
    check(r.stdout_lines[1].endswith(": see Qxz9"), "parser message and the line: %r" % r.stdout_lines[1])


def test_hint_needs_a_search_first():
    with Session(binary(), ARGS + ["--nobook"]) as s:
        s.send("hint")
        s.send("sd 3")
        s.send("go")
        s.expect(r"^move \S+$", timeout=60)
        check("Hint" not in s.stdout, "no hint before any search: %r" % s.stdout)
        s.send("hint")
        s.expect(r"^Hint: [a-h][1-8][a-h][1-8][qrbn]?$", timeout=10)
        s.send("quit")
        check_equal(s.wait(timeout=10), 0, "exit status")


def start_position_hash():
    r = run(binary(), ARGS + ["--nobook"], "hash\nquit\n", timeout=30)
    return int(r.stdout_lines[0])


def book_with_start_row(key, entries):
    """A book of one row; entries are (1-based index into the encoding-sorted legal moves, value)."""
    data = struct.pack("<HHB", 5, 1, len(entries))
    data += struct.pack("<Q", key)
    for index, value in entries:
        data += struct.pack("<Bh", index, value)
    return data


def test_book_move_from_the_program_directory():
    key = start_position_hash()
    with temp_dir() as d:
        program = os.path.join(d, "varnik")
        shutil.copy(binary(), program)
        # Sorted by encoding, the first legal move of the start position is Nb1-a3.
        with open(os.path.join(d, "varnik.book"), "wb") as f:
            f.write(book_with_start_row(key, [(1, 30), (0, 0)]))
        r = run(program, ARGS, "uci\nposition startpos\ngo wtime 60000 btime 60000\nisready\nquit\n", timeout=60)
        check("bestmove b1a3" in r.stdout_lines, "UCI plays the book move: %r" % r.stdout)
        r = run(program, ARGS, "xboard\nnew\nwhite\ngo\nquit\n", timeout=60)
        check("move b1a3" in r.stdout_lines, "XBoard plays the book move: %r" % r.stdout)
        # Without the book, or with a malformed one, the engine searches as usual.
        r = run(program, ARGS + ["--nobook"], "uci\nposition startpos\ngo depth 2\nisready\nquit\n", timeout=60)
        check(any(l.startswith("bestmove ") and l != "bestmove b1a3" for l in r.stdout_lines),
              "--nobook searches: %r" % r.stdout)
        with open(os.path.join(d, "varnik.book"), "wb") as f:
            f.write(book_with_start_row(key, [(1, 30)])[:-1])  # a truncated row
        r = run(program, ARGS, "uci\nposition startpos\ngo depth 2\nisready\nquit\n", timeout=60)
        check(any(l.startswith("bestmove ") and l != "bestmove b1a3" for l in r.stdout_lines),
              "a truncated book is no book: %r" % r.stdout)


if __name__ == "__main__":
    main(globals())
