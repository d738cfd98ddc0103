"""Self-play training data: reading the piece files, holding out validation games, decoding records
into the network's inputs (numpy, vectorised), and writing synthetic files for tests.

A folder holds piece files `<seed>-<NNNNN>.vdat` of whole games (a game never spans two files;
files still being written have another name and are left alone). A record is 32 bytes,
little-endian: u64 occupancy (bit i = square i, a1 = 0 ... h8 = 63); 16 bytes of 4-bit piece codes,
one per occupied square in increasing square order, the first in the low nibble (code = colour * 8 +
kind, colour 0 white, kind 0 pawn ... 5 king); i16 the search's score in centipawns and i8 the
game's result (1 win, 0 draw, -1 loss), both from the side to move; u8 the side to move (0 white);
u16 the full-move number; u8 the half-move clock; one byte reserved.
"""
import glob
import os
import sys
import zlib

import numpy as np

import vnn

RECORD = np.dtype([("occupancy", "<u8"), ("pieces", "u1", 16), ("score", "<i2"), ("result", "i1"),
                   ("side_to_move", "u1"), ("fullmove", "<u2"), ("halfmove", "u1"), ("reserved", "u1")])
assert RECORD.itemsize == 32
MAX_PIECES = 32
KINGS = 5
# Every HELD_OUT_EVERY-th file, by a hash of its name, is held out: the choice stays put as files
# are added.
HELD_OUT_EVERY = 20


def piece_files(folder):
    files = sorted(glob.glob(os.path.join(folder, "*.vdat")))
    if not files:
        raise SystemExit(f"no *.vdat files in {folder}")
    return files


def split_files(files):
    """(training files, held-out files): whole files, so whole games, are held out."""
    held = [f for f in files if zlib.crc32(os.path.basename(f).encode()) % HELD_OUT_EVERY == 0]
    if not held and len(files) > 1:
        held = files[-1:]
    return [f for f in files if f not in held], held


def load(files):
    """The records of the files in one array; a torn tail of a file is dropped with a warning."""
    parts = []
    for path in files:
        raw = np.fromfile(path, dtype=np.uint8)
        whole = raw.size - raw.size % RECORD.itemsize
        if whole != raw.size:
            print(f"warning: {path}: {raw.size - whole} trailing bytes ignored", file=sys.stderr)
        parts.append(raw[:whole].view(RECORD))
    return np.concatenate(parts) if parts else np.zeros(0, RECORD)


def valid(records, chunk=1 << 20):
    """Which records hold a position the inputs can describe: at most 32 pieces, known piece codes,
    one king of each colour. (A chunk at a time: the working arrays take 100 bytes a record.)"""
    if len(records) > chunk:
        return np.concatenate([valid(records[i:i + chunk], chunk) for i in range(0, len(records), chunk)])
    bits = occupied(records)
    counts = bits.sum(axis=1)
    ok = counts <= MAX_PIECES
    codes = np.where(np.arange(MAX_PIECES) < counts[:, None], nibbles(records), 0)
    kinds, colours = codes & 7, codes >> 3
    ok &= ~((kinds > KINGS) & (np.arange(MAX_PIECES) < counts[:, None])).any(axis=1)
    for colour in (0, 1):
        kings = ((kinds == KINGS) & (colours == colour) & (np.arange(MAX_PIECES) < counts[:, None])).sum(axis=1)
        ok &= kings == 1
    return ok & (records["side_to_move"] <= 1) & (np.abs(records["result"]) <= 1)


def occupied(records):
    """bool [N][64]: square s of position n is occupied."""
    as_bytes = records["occupancy"].astype("<u8").view(np.uint8).reshape(-1, 8)
    return np.unpackbits(as_bytes, axis=1, bitorder="little").astype(bool)


def nibbles(records):
    """uint8 [N][32]: the piece codes in order, padded with whatever the unused nibbles hold."""
    packed = records["pieces"]
    codes = np.empty((packed.shape[0], MAX_PIECES), np.uint8)
    codes[:, 0::2] = packed & 15
    codes[:, 1::2] = packed >> 4
    return codes


class Batch:
    """The inputs of a set of positions. For the trainer's embedding bag, one flat list of inputs
    with two bags per position, the side to move's and then the other's (so that the hidden layer
    comes out as [N][2H] with no copy); for the integer evaluation, the same lists padded to 32."""

    def __init__(self, records):
        bits = occupied(records)
        rows, squares = np.nonzero(bits)
        counts = bits.sum(axis=1)
        starts = np.cumsum(counts) - counts
        slot = np.arange(rows.size) - starts[rows]
        codes = nibbles(records)[rows, slot].astype(np.int64)
        colours, kinds = codes >> 3, codes & 7
        white = vnn.feature_index(vnn.WHITE, colours, kinds, squares)
        black = vnn.feature_index(vnn.BLACK, colours, kinds, squares)
        white_moves = records["side_to_move"][rows] == vnn.WHITE
        self.stm_place = 2 * starts[rows] + slot
        self.other_place = self.stm_place + counts[rows]
        self.features = np.empty(2 * rows.size, np.int64)
        self.features[self.stm_place] = np.where(white_moves, white, black)
        self.features[self.other_place] = np.where(white_moves, black, white)
        self.offsets = np.empty(2 * counts.size, np.int64)
        self.offsets[0::2] = 2 * starts
        self.offsets[1::2] = 2 * starts + counts
        self.rows, self.slot = rows, slot
        self.piece_count = counts
        self.score = records["score"].astype(np.float32)
        self.result = records["result"].astype(np.float32)

    def __len__(self):
        return self.piece_count.size

    def padded(self):
        """(side to move's, other's) inputs as int [N][32], padded with vnn.NO_FEATURE."""
        out = []
        for place in (self.stm_place, self.other_place):
            lists = np.full((len(self), MAX_PIECES), vnn.NO_FEATURE, np.int64)
            lists[self.rows, self.slot] = self.features[place]
            out.append(lists)
        return out


def fit_scale(records, low=50.0, high=2000.0, decided=3000):
    """The K of sigmoid(score / K) that best predicts the games' results (least squares), over the
    positions not yet decided: the scale on which the search's centipawns meet the results."""
    keep = np.abs(records["score"].astype(np.int64)) < decided
    score = records["score"][keep].astype(np.float64)
    outcome = (records["result"][keep].astype(np.float64) + 1) / 2

    def error(k):
        return np.mean((1 / (1 + np.exp(-score / k)) - outcome) ** 2)

    golden = (np.sqrt(5) - 1) / 2
    a, b = low, high
    for _ in range(60):
        c, d = b - golden * (b - a), a + golden * (b - a)
        if error(c) < error(d):
            b = d
        else:
            a = c
    return (a + b) / 2


# Synthetic data for tests: legal-looking placements scored by material.
PIECE_VALUES = np.array([100, 300, 300, 500, 900, 0])


def encode(pieces, side_to_move, score, result, fullmove=1, halfmove=0):
    """One record of (colour, kind, square) pieces."""
    record = np.zeros(1, RECORD)
    occupancy = 0
    for _, _, square in pieces:
        occupancy |= 1 << square
    codes = [colour * 8 + kind for colour, kind, square in sorted(pieces, key=lambda p: p[2])]
    codes += [0] * (MAX_PIECES - len(codes))
    record["occupancy"] = occupancy
    record["pieces"] = [codes[2 * i] | codes[2 * i + 1] << 4 for i in range(16)]
    record["score"], record["result"], record["side_to_move"] = score, result, side_to_move
    record["fullmove"], record["halfmove"] = fullmove, halfmove
    return record


def random_position(rng):
    count = int(rng.integers(2, MAX_PIECES + 1))
    squares = rng.permutation(64)
    pieces = [(0, KINGS, int(squares[0])), (1, KINGS, int(squares[1]))]
    for square in squares[2:]:
        if len(pieces) == count:
            break
        kind = int(rng.choice(5, p=[0.55, 0.12, 0.12, 0.14, 0.07]))
        if kind == 0 and not 8 <= square < 56:
            continue
        pieces.append((int(rng.integers(2)), kind, int(square)))
    return pieces


def write_synthetic(folder, files=4, games_per_file=20, plies=30, seed=1):
    """Piece files of made-up games: each position's score is the material balance for the side to
    move plus noise, and the result follows the score."""
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(seed)
    for number in range(files):
        records = []
        for _ in range(games_per_file * plies):
            pieces = random_position(rng)
            side = int(rng.integers(2))
            balance = sum(PIECE_VALUES[k] * (1 if c == side else -1) for c, k, _ in pieces)
            score = int(np.clip(balance + rng.normal(0, 30), -32000, 32000))
            win, draw = 1 / (1 + np.exp(-score / 200)), 0.2
            chance = rng.random()
            result = 1 if chance < (1 - draw) * win else (-1 if chance < 1 - draw else 0)
            records.append(encode(pieces, side, score, result, fullmove=1 + len(records) % plies))
        np.concatenate(records).tofile(os.path.join(folder, f"{seed}-{number:05d}.vdat"))
