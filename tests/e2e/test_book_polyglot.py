"""varnik-book reads a real Polyglot book with its built-in key table: Debian's polyglot makes a
.bin from a small PGN, and varnik-book must find in it the same positions and moves as in the
PGN itself.

What is compared: the positions (FEN) that `varnik-book --check` lists for the book made from
the .bin and for the book made from the PGN, and for each position the set of moves (SAN). Every
position of the .bin is found through its key, so a key computed differently from polyglot's
loses that position and all behind it. The values are not compared: polyglot weighs a move by
its score and varnik-book by share and score, so they differ by design.

Both tools are set so that their books hold the same moves: polyglot enters the moves of plies
0-19 with -max-ply 20 as varnik-book does with --max-ply 20, and keeps moves played once with
-min-game 1 (its default is 3); varnik-book keeps every move of a position with --entries 255
(its default is 4). polyglot leaves out a move that scored nothing for the side that made it
(even with -min-score 0 or -uniform), so the games are all drawn: every move then scores.

Without the polyglot program (tools/install-deps.sh installs Debian's package) the test prints
why it skips and passes.
"""

import os
import shutil
import subprocess

from varnik_e2e import binary, check, check_equal, main, run, temp_dir

MAX_PLY = "20"

# Games that share their openings, so that positions have several moves, and that pass through
# the cases of the key: castling on both sides and rights lost by king and rook moves and by a
# rook taken at home (game 8), en-passant files that count (games 4, 5, 6; taken in 4 and 6),
# that count beside a pinned pawn (game 7) and double steps with no pawn beside, transpositions
# (games 10, 11).
GAMES = [
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O",
    "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 Nf6 5. d4 exd4 6. cxd4 Bb4+ 7. Bd2 Bxd2+ 8. Nbxd2 d5",
    "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7 9. Qd2 O-O"
    " 10. O-O-O Nbd7",
    "1. e4 Nf6 2. e5 d5 3. exd6 cxd6 4. d4 g6",
    "1. e4 d5 2. e5 f5 3. Ke2 Kf7",
    "1. a4 b5 2. h4 b4 3. c4 bxc3 4. Ra3 Nf6",
    "1. d4 e5 2. dxe5 Nc6 3. Nc3 Nb4 4. a3 Nd3+ 5. exd3 Qe7 6. Nf3 f5 7. Bf4 d5 8. Be2 Bd7",
    "1. g3 b6 2. Bg2 e5 3. Bxa8 Ba6 4. Nf3 Nc6",
    "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O",
    "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Nf3 Be7 5. Bg5 O-O",
    "1. Nf3 d5 2. d4 Nf6 3. c4 e6 4. Nc3 Be7 5. Bg5 h6",
    "1. d4 d5 2. c4 c6 3. Nf3 Nf6 4. Nc3 dxc4 5. a4 Bf5",
    "1. e4 e5 2. Nf3 Nf6 3. Nxe5 d6 4. Nf3 Nxe4",
]


def pgn_text():
    games = ['[Event "%d"]\n[Result "1/2-1/2"]\n\n%s 1/2-1/2\n' % (i + 1, moves) for i, moves in enumerate(GAMES)]
    return "\n".join(games)


def find_polyglot():
    # Debian installs it under /usr/games, which is not always on the PATH.
    return shutil.which("polyglot", path=os.environ.get("PATH", "") + os.pathsep + "/usr/games")


def book_tool():
    return os.path.join(os.path.dirname(binary()), "varnik-book")


def build_book(inputs, output):
    """Runs varnik-book on the inputs; returns its summary line."""
    r = run(book_tool(), ["--max-ply", MAX_PLY, "--min-games", "1", "--entries", "255", "-o", output] + inputs,
            timeout=120)
    check_equal((r.status, r.stderr), (0, ""), "varnik-book on %s" % inputs)
    return r.stdout.strip()


def listing(book):
    """FEN -> [(move in SAN, value)] best first, from `varnik-book --check`; every row must be reached."""
    r = run(book_tool(), ["--check", book], timeout=120)
    check_equal(r.status, 0, "--check of %s:\n%s" % (book, r.stdout))
    check("not reached" not in r.stdout, "rows not reached from the start in %s:\n%s" % (book, r.stdout))
    positions = {}
    for line in r.stdout_lines:
        fen, separator, entries = line.partition(" : ")
        if not separator or "/" not in fen:
            continue
        moves = entries.split(", ") if entries != "(no entries)" else []
        positions[fen] = [(move, int(value)) for move, value in (m.rsplit(" ", 1) for m in moves)]
    return positions


def checked_positions(book):
    """FEN -> set of moves in SAN, from `varnik-book --check`."""
    return {fen: {move for move, _ in moves} for fen, moves in listing(book).items()}


def test_polyglot_book_holds_the_positions_and_moves_of_its_games():
    polyglot = find_polyglot()
    if polyglot is None:
        print("SKIP: no polyglot program (Debian package polyglot, installed by tools/install-deps.sh)")
        return
    with temp_dir() as d:
        pgn = os.path.join(d, "small.pgn")
        with open(pgn, "w") as f:
            f.write(pgn_text())
        polyglot_book = os.path.join(d, "book.bin")
        made = subprocess.run([polyglot, "make-book", "-pgn", pgn, "-bin", polyglot_book, "-min-game", "1",
                               "-max-ply", MAX_PLY], cwd=d, capture_output=True, text=True, timeout=120)
        check(made.returncode == 0 and os.path.getsize(polyglot_book) > 0,
              "polyglot make-book: %r %r" % (made.stdout, made.stderr))

        # No --polyglot-keys: the built-in table.
        summary = build_book([polyglot_book], os.path.join(d, "from_bin.book"))
        build_book([pgn], os.path.join(d, "from_pgn.book"))
        from_bin = checked_positions(os.path.join(d, "from_bin.book"))
        from_pgn = checked_positions(os.path.join(d, "from_pgn.book"))

        # Every entry of the .bin is reached from the start and is a move of the games.
        entries = sum(len(moves) for moves in from_pgn.values())
        check_equal(summary, "Summary: games read 0, games skipped 0, polyglot entries read %d, polyglot entries "
                    "skipped 0, positions written %d, moves skipped 0" % (entries, len(from_pgn)), "summary")
        check_equal(sorted(set(from_bin) - set(from_pgn)), [], "positions only in the .bin")
        check_equal(sorted(set(from_pgn) - set(from_bin)), [], "positions only in the PGN")
        for fen, moves in from_pgn.items():
            check_equal(sorted(from_bin[fen]), sorted(moves), "moves of %s" % fen)
        # The comparison covers the cases the games were chosen for.
        with_en_passant = [fen for fen in from_pgn if fen.split()[3] != "-"]
        check_equal(len(with_en_passant), 5, "positions with an en-passant square: %r" % with_en_passant)
        check(max(len(moves) for moves in from_pgn.values()) >= 4, "a position with several moves")
        print("%d positions and %d moves alike in both books" % (len(from_pgn), entries))


if __name__ == "__main__":
    main(globals())
