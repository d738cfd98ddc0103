"""varnik-book --polyglot-out writes a Polyglot book that Debian's polyglot reads with the moves
and weights varnik-book itself gives them.

One run of varnik-book on a few games writes varnik.book (-o) and the .bin (--polyglot-out). The
games castle on both sides with both colours, promote, take en passant and transpose, and their
results differ, so that a move's value is not its plain share of the games. Compared:

- the .bin itself: whole 16-byte entries, keys ascending, within a key heaviest first, no weight
  0, learn 0; each position's weights are its values in varnik.book times one whole factor,
  65535 // best value (a value of 0 weighs 1);
- varnik-book reading the .bin back, which gives each move its share of the position's weight
  in percent: the positions and moves of varnik.book, each value that share rounded half up;
- polyglot dump-book for each colour: the same positions and moves with the same shares, which
  polyglot prints rounded half to even; info-book finds no isolated position, so the two dumps
  cover every position of the book.

polyglot names moves in full SAN, varnik-book in its short SAN, so a move is known by the
position it leads to; the engine itself (XBoard mode, "fen") plays the moves.

Without the polyglot program (tools/install-deps.sh installs Debian's package) the test prints
why it skips and passes.
"""

import os
import re
import struct
import subprocess
from fractions import Fraction

from test_book_polyglot import book_tool, find_polyglot, listing
from varnik_e2e import Session, binary, check, check_equal, main, run, temp_dir

MAX_PLY = "20"
BOOK_OPTIONS = ["--max-ply", MAX_PLY, "--min-games", "1", "--entries", "255"]
HEAVIEST = 65535

GAMES = [
    ("1-0", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O"),
    ("0-1", "1. e4 e5 2. Nf3 Nc6 3. Bb5 Nf6 4. O-O Nxe4 5. d4 Nd6"),
    ("1/2-1/2", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 Nf6 5. d4 exd4"),
    ("0-1", "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7 9. Qd2 O-O"
     " 10. O-O-O Nbd7"),
    ("1-0", "1. e4 c5 2. Nf3 Nc6 3. d4 cxd4 4. Nxd4 Nf6"),
    ("1/2-1/2", "1. e4 d5 2. e5 f5 3. exf6 Nxf6 4. d4 e6"),
    ("1-0", "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O"),
    ("0-1", "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Nf3 Be7 5. Bg5 O-O"),
    ("1-0", "1. Nf3 d5 2. d4 Nf6 3. c4 e6 4. Nc3 Be7 5. Bg5 h6"),
    ("1/2-1/2", "1. d4 d5 2. Nc3 Nc6 3. Bf4 Bf5 4. Qd2 Qd7 5. O-O-O O-O-O"),
    ("1-0", "1. h4 g5 2. hxg5 h6 3. gxh6 Bg7 4. hxg7 Nf6 5. gxh8=Q+ Ng8"),
]

FEN = re.compile(r"^\S+/\S+ [wb] \S+ \S+( \d+ \d+)?$")


def pgn_text():
    return "\n".join('[Event "%d"]\n[Result "%s"]\n\n%s %s\n' % (i + 1, result, moves, result)
                     for i, (result, moves) in enumerate(GAMES))


def short_fen(fen):
    """The FEN without its move counters, as varnik-book --check prints it."""
    return " ".join(fen.split()[:4])


def polyglot_weights(values):
    best = max(values)
    factor = HEAVIEST // best if best > 0 else 1
    return [value * factor if value > 0 else 1 for value in values]


def shares(values):
    """Each move's share of its position's Polyglot weight, in percent, exactly."""
    weights = polyglot_weights(values)
    return [Fraction(100 * weight, sum(weights)) for weight in weights]


def round_half_up(x):
    return int((x + Fraction(1, 2)) // 1)


def bin_entries(path):
    with open(path, "rb") as f:
        data = f.read()
    check(len(data) > 0 and len(data) % 16 == 0, "%d bytes are whole 16-byte entries" % len(data))
    return [struct.unpack(">QHHI", data[at:at + 16]) for at in range(0, len(data), 16)]


def dumped_lines(polyglot, book, colour, d):
    """The lines of polyglot dump-book: each a list of (SAN, percent or None for the other side)."""
    out = os.path.join(d, "dump_%s.txt" % colour)
    r = subprocess.run([polyglot, "dump-book", "-bin", book, "-color", colour, "-out", out], cwd=d,
                       capture_output=True, text=True, timeout=120)
    check(r.returncode == 0, "polyglot dump-book: %r %r" % (r.stdout, r.stderr))
    lines = []
    with open(out) as f:
        for text in f:
            # A line that transposes into an earlier one ends with a note where: "{trans: line=8, ply=7}".
            numbered = re.match(r"^\d+: (.*?)(?:\{trans:[^}]*\})?$", text.strip())
            if not numbered:
                continue
            line = []
            for token in numbered.group(1).split():
                if re.match(r"^\d+\.+$", token):
                    continue
                move = re.match(r"^([^{]+)(?:\{(\d+)%\})?$", token)
                check(move is not None, "dump token %r" % token)
                line.append((move.group(1), None if move.group(2) is None else int(move.group(2))))
            lines.append(line)
    check(lines, "polyglot dumped lines for %s" % colour)
    return lines


class Board:
    """The engine in XBoard force mode as a move player: FENs along lines, positions after moves."""

    def __init__(self, session):
        self.s = session
        self.s.send("xboard")
        self.s.send("protover 2")
        self.s.expect(r"^feature done=1$", timeout=30)

    def fen(self):
        self.s.send("fen")
        lines = self.s.lines_until(FEN.pattern, timeout=30)
        check(not any(line.startswith("Error") for line in lines), "the engine refused a move: %r" % lines)
        return short_fen(lines[-1])

    def along(self, moves):
        self.s.send("new")
        self.s.send("force")
        fens = [self.fen()]
        for move in moves:
            self.s.send("usermove " + move)
            fens.append(self.fen())
        return fens

    def after(self, fen, move):
        self.s.send("setboard %s 0 1" % fen)
        self.s.send("usermove " + move)
        return self.fen()


def test_exported_book_reads_alike_in_polyglot_and_varnik_book():
    polyglot = find_polyglot()
    if polyglot is None:
        print("SKIP: no polyglot program (Debian package polyglot, installed by tools/install-deps.sh)")
        return
    with temp_dir() as d, Session(binary(), ["--nobook", "--threads", "1", "--memory", "16"]) as engine:
        board = Board(engine)
        pgn = os.path.join(d, "games.pgn")
        with open(pgn, "w") as f:
            f.write(pgn_text())
        book_path, bin_path, reread_path = (os.path.join(d, name)
                                            for name in ("games.book", "games.bin", "reread.book"))
        r = run(book_tool(), BOOK_OPTIONS + ["-o", book_path, "--polyglot-out", bin_path, pgn], timeout=120)
        check_equal((r.status, r.stderr), (0, ""), "varnik-book exporting")
        book = listing(book_path)
        entries = sum(len(moves) for moves in book.values())

        # The file: order, weights and the values they stand for.
        table = bin_entries(bin_path)
        check_equal(len(table), entries, "one entry per move of the book")
        keys = [key for key, _, _, _ in table]
        check_equal(keys, sorted(keys), "keys ascending")
        by_key = {}
        for key, _, weight, learn in table:
            check(weight > 0 and learn == 0, "weight %d, learn %d" % (weight, learn))
            by_key.setdefault(key, []).append(weight)
        for weights in by_key.values():
            check_equal(weights, sorted(weights, reverse=True), "weights of a key heaviest first")
        check_equal(sorted(by_key.values()), sorted(polyglot_weights([v for _, v in moves]) for moves in book.values()),
                    "each position's weights: its values times one factor")

        # varnik-book reading the .bin back.
        r = run(book_tool(), BOOK_OPTIONS + ["-o", reread_path, bin_path], timeout=120)
        check_equal((r.status, r.stderr), (0, ""), "varnik-book reading the .bin")
        check("polyglot entries read %d, polyglot entries skipped 0," % entries in r.stdout, r.stdout)
        reread = listing(reread_path)
        check_equal(sorted(reread), sorted(book), "positions read back")
        for fen, moves in book.items():
            expected = {move: round_half_up(share) for (move, _), share in zip(moves, shares([v for _, v in moves]))}
            check_equal(dict(reread[fen]), expected, "moves and values read back in %s" % fen)

        # polyglot's reading: every position on a line, the same moves and shares.
        info = subprocess.run([polyglot, "info-book", "-bin", bin_path], cwd=d, capture_output=True, text=True,
                              timeout=120)
        check(re.search(r"^Isolated positions\s*:\s*0$", info.stdout, re.MULTILINE), "info-book: %r" % info.stdout)
        dumped = {}
        for colour in ("white", "black"):
            for line in dumped_lines(polyglot, bin_path, colour, d):
                fens = board.along([move for move, _ in line])
                for i, (move, percent) in enumerate(line):
                    if percent is not None:
                        moves = dumped.setdefault(fens[i], {})
                        check(moves.get(fens[i + 1], percent) == percent, "one percentage per move in %s" % fens[i])
                        moves[fens[i + 1]] = percent
        check_equal(sorted(dumped), sorted(book), "positions polyglot dumped")
        for fen in book:
            expected = {board.after(fen, move): round(share)  # Fraction rounds half to even
                        for (move, _), share in zip(book[fen], shares([v for _, v in book[fen]]))}
            check_equal(dumped[fen], expected, "moves and percentages polyglot gives in %s" % fen)
        played = {(fen.split()[1], move) for fen, moves in book.items() for move, _ in moves}
        for case in [("w", "O-O"), ("w", "O-O-O"), ("b", "O-O"), ("b", "O-O-O"), ("w", "gxh8=Q+"), ("w", "exf6")]:
            check(case in played, "the book holds %s %s" % case)
        print("%d positions and %d moves alike in polyglot and varnik-book" % (len(book), entries))


if __name__ == "__main__":
    main(globals())
