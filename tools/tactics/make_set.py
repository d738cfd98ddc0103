#!/usr/bin/python3
"""Makes the tactical test set: positions where one move is clearly the only good one, as a
reference engine sees it, and which a very shallow search of Varnik gets wrong.

    make_set.py VARNIK --reference /usr/games/stockfish [--data /work/data/selfplay]
                [--positions testdata/testpositions.txt] [--count 300] [--seed 1]
                [--depth 10] [--verify-depth 14] [--parallel 6] [--out testdata/tactics.epd]

Candidates are positions of Varnik's own self-play records (a sample drawn with the seed, of those
whose recorded score is within [LOWEST, HIGHEST]) and of the test positions, with at least
MIN_PIECES pieces. The reference engine (one thread, Hash 16, MultiPV 2, a fixed depth, a new game
each: the same answers on every run) names its two best moves. A position is kept when
- the best move scores at least GAP over the second, or mates where the second does not, with a
  score within [LOWEST, HIGHEST] or a mate for the side to move;
- Varnik at `go depth 2` plays another move (so that the set is about tactics, not recaptures);
- the reference, searching again to the deeper verifying depth, still finds the same move clearly
  best.
The first COUNT kept, in the seed's order, are written as EPD lines
`FEN bm MOVE; id "varnik-tactics-N";` with the move in UCI notation."""
import argparse
import concurrent.futures
import os
import random
import sys


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "nnue"))
import uci_client  # noqa: E402
import data  # noqa: E402

MIN_PIECES = 10
GAP = 150
LOWEST, HIGHEST = -300, 1500
MATE_BOUND = uci_client.MATE - 1000
LETTERS = "pnbrqk"
# Records of one game follow each other; a sample of SAMPLE_PER_FILE a file spreads over many games.
SAMPLE_PER_FILE = 64
BATCH = 120


def record_fen(record):
    """The FEN of a training record: castling rights and en passant are not recorded, so none."""
    board = [None] * 64
    occupancy = int(record["occupancy"])
    codes = []
    for byte in record["pieces"]:
        codes += [int(byte) & 15, int(byte) >> 4]
    slot = 0
    for square in range(64):
        if occupancy >> square & 1:
            code = codes[slot]
            slot += 1
            letter = LETTERS[code & 7]
            board[square] = letter.upper() if code >> 3 == 0 else letter
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            piece = board[rank * 8 + file]
            if piece is None:
                empty += 1
                continue
            row += (str(empty) if empty else "") + piece
            empty = 0
        rows.append(row + (str(empty) if empty else ""))
    side = "w" if int(record["side_to_move"]) == 0 else "b"
    return f"{'/'.join(rows)} {side} - - {int(record['halfmove'])} {max(1, int(record['fullmove']))}"


def piece_count(fen):
    return sum(ch.isalpha() for ch in fen.split()[0])


def candidates(folder, positions_file, rng):
    """Distinct candidate FENs (by placement and side to move) in the seed's order."""
    fens = []
    with open(positions_file) as f:
        fens += [line.strip() for line in f if line.strip() and not line.startswith("#")]
    for path in data.piece_files(folder):
        records = data.load([path])
        score = records["score"].astype(int)
        records = records[data.valid(records) & (score >= LOWEST) & (score <= HIGHEST)]
        if len(records) == 0:
            continue
        picks = rng.sample(range(len(records)), min(SAMPLE_PER_FILE, len(records)))
        fens += [record_fen(records[i]) for i in sorted(picks)]
    seen, unique = set(), []
    for fen in fens:
        key = " ".join(fen.split()[:2])
        if key not in seen and piece_count(fen) >= MIN_PIECES:
            seen.add(key)
            unique.append(fen)
    rng.shuffle(unique)
    return unique


def clear_best(lines):
    """The reference's best move when it scores GAP over the second or mates where the second
    does not, else None."""
    if 1 not in lines or 2 not in lines:
        return None
    (best, move), (second, _) = lines[1], lines[2]
    if best >= MATE_BOUND:
        return move if second < MATE_BOUND else None
    return move if best - second >= GAP else None


def only_move(lines):
    """The clear best move of a position not yet decided (or a mate for the side to move)."""
    move = clear_best(lines)
    if move is None or (lines[1][0] < MATE_BOUND and not LOWEST <= lines[1][0] <= HIGHEST):
        return None
    return move


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("varnik", help="the engine's command, e.g. build/release/varnik")
    parser.add_argument("--reference", default="/usr/games/stockfish")
    parser.add_argument("--data", default="/work/data/selfplay")
    parser.add_argument("--positions", default="testdata/testpositions.txt")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--depth", type=int, default=10)
    parser.add_argument("--verify-depth", type=int, default=14)
    parser.add_argument("--parallel", type=int, default=6)
    parser.add_argument("--out", default="testdata/tactics.epd")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    pool = candidates(args.data, args.positions, rng)
    print(f"{len(pool)} candidates", file=sys.stderr)
    reference = uci_client.Pool(args.reference, [("Threads", "1"), ("Hash", "16"), ("MultiPV", "2")])
    varnik = uci_client.Pool(args.varnik, [("Threads", "1"), ("Hash", "16")])

    def judge(fen):
        """The set's move of the position, or None to leave it out."""
        try:
            move = only_move(reference.engine().search(fen, f"depth {args.depth}")[1])
            if move is None or varnik.engine().search(fen, "depth 2")[0] == move:
                return None
            confirmed = clear_best(reference.engine().search(fen, f"depth {args.verify_depth}")[1])
            return move if confirmed == move else None
        except uci_client.EngineError:
            reference.forget()
            varnik.forget()
            return None

    kept = []
    try:
        with concurrent.futures.ThreadPoolExecutor(args.parallel) as workers:
            for start in range(0, len(pool), BATCH):
                batch = pool[start:start + BATCH]
                for fen, move in zip(batch, workers.map(judge, batch)):
                    if move is not None and len(kept) < args.count:
                        kept.append((fen, move))
                print(f"{start + len(batch)} judged, {len(kept)} kept", file=sys.stderr)
                if len(kept) == args.count:
                    break
    finally:
        reference.close()
        varnik.close()
    with open(args.out, "w") as out:
        for number, (fen, move) in enumerate(kept, 1):
            board = " ".join(fen.split()[:4])
            out.write(f'{board} bm {move}; id "varnik-tactics-{number}";\n')
    print(f"{len(kept)} positions written to {args.out}", file=sys.stderr)
    return 0 if len(kept) == args.count else 1


if __name__ == "__main__":
    sys.exit(main())
