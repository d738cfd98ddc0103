"""Varnik's network file (.vnn) and its integer evaluation, in numpy alone.

The network: 768 inputs per perspective (a piece's colour relative to the perspective, its kind and
its square, the board flipped vertically for black) into a hidden layer of H shared by both
perspectives, clamped to [0, QA], and B output buckets chosen by the number of pieces. The
evaluation here is exactly the engine's integer arithmetic, so that the engine's output can be
compared with it position by position.

File layout (little-endian): "VNNU", u32 version 1, u32 inputs 768, u32 hidden H, u32 buckets B,
u32 activation 0 (CReLU), i32 QA, i32 QB, i32 SCALE; i16[768][H] feature weights (input-major),
i16[H] feature biases, i16[B][2H] output weights (the side to move's H first), i32[B] output
biases; u64 FNV-1a 64 of every byte before it.
"""
import dataclasses
import struct

import numpy as np

MAGIC = b"VNNU"
VERSION = 1
INPUTS = 768
CRELU = 0
QA = 255
QB = 64
SCALE = 400
# The trainer keeps weights within this bound so that their quantised values fit with room to spare.
WEIGHT_CLIP = 1.98
MIN_HIDDEN, MAX_HIDDEN, HIDDEN_STEP = 256, 1024, 32
MAX_BUCKETS = 8
# What a loader accepts: 32 pieces plus the bias fit int16, and the output sum fits int32.
MAX_FEATURE_VALUE = 992
MAX_OUTPUT_WEIGHT = 2048
MAX_OUTPUT_BIAS = 1 << 29
HEADER = struct.Struct("<4s5I3i")
FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3
WHITE, BLACK = 0, 1
PIECE_LETTERS = "pnbrqk"
NO_FEATURE = INPUTS  # the padding index of feature lists; an all-zero row in the tables below


@dataclasses.dataclass
class QuantisedNet:
    feature_weights: np.ndarray  # int16 [768][H]
    feature_biases: np.ndarray   # int16 [H]
    output_weights: np.ndarray   # int16 [B][2H]
    output_biases: np.ndarray    # int32 [B]

    @property
    def hidden(self):
        return self.feature_biases.shape[0]

    @property
    def buckets(self):
        return self.output_biases.shape[0]


def fnv1a64(data):
    h = FNV_OFFSET
    for byte in data:
        h = ((h ^ byte) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return h


def check_shape(hidden, buckets):
    if not (MIN_HIDDEN <= hidden <= MAX_HIDDEN and hidden % HIDDEN_STEP == 0):
        raise ValueError(f"hidden width {hidden} is not a multiple of {HIDDEN_STEP} in {MIN_HIDDEN}..{MAX_HIDDEN}")
    if not 1 <= buckets <= MAX_BUCKETS:
        raise ValueError(f"{buckets} output buckets, not 1..{MAX_BUCKETS}")


def check_values(net):
    if np.abs(net.feature_weights.astype(np.int64)).max() > MAX_FEATURE_VALUE or \
            np.abs(net.feature_biases.astype(np.int64)).max() > MAX_FEATURE_VALUE:
        raise ValueError(f"a feature weight or bias beyond {MAX_FEATURE_VALUE}")
    if np.abs(net.output_weights.astype(np.int64)).max() > MAX_OUTPUT_WEIGHT:
        raise ValueError(f"an output weight beyond {MAX_OUTPUT_WEIGHT}")
    if np.abs(net.output_biases.astype(np.int64)).max() > MAX_OUTPUT_BIAS:
        raise ValueError(f"an output bias beyond {MAX_OUTPUT_BIAS}")


def to_bytes(net):
    check_shape(net.hidden, net.buckets)
    check_values(net)
    h, b = net.hidden, net.buckets
    body = b"".join([
        HEADER.pack(MAGIC, VERSION, INPUTS, h, b, CRELU, QA, QB, SCALE),
        np.ascontiguousarray(net.feature_weights, dtype="<i2").reshape(INPUTS, h).tobytes(),
        np.ascontiguousarray(net.feature_biases, dtype="<i2").reshape(h).tobytes(),
        np.ascontiguousarray(net.output_weights, dtype="<i2").reshape(b, 2 * h).tobytes(),
        np.ascontiguousarray(net.output_biases, dtype="<i4").reshape(b).tobytes(),
    ])
    return body + struct.pack("<Q", fnv1a64(body))


def write(path, net):
    data = to_bytes(net)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


def file_size(hidden, buckets):
    return HEADER.size + 2 * INPUTS * hidden + 2 * hidden + 2 * buckets * 2 * hidden + 4 * buckets + 8


def from_bytes(data):
    """The network of a file's bytes; ValueError for anything a loader must reject."""
    if len(data) < HEADER.size:
        raise ValueError("shorter than the header")
    magic, version, inputs, h, b, activation, qa, qb, scale = HEADER.unpack_from(data)
    if magic != MAGIC:
        raise ValueError("not a network file (magic)")
    if version != VERSION or inputs != INPUTS or activation != CRELU:
        raise ValueError(f"version {version}, inputs {inputs}, activation {activation}: not understood")
    if (qa, qb, scale) != (QA, QB, SCALE):
        raise ValueError(f"QA {qa}, QB {qb}, SCALE {scale}: not {QA}, {QB}, {SCALE}")
    check_shape(h, b)
    if len(data) != file_size(h, b):
        raise ValueError(f"{len(data)} bytes where hidden {h} and {b} buckets take {file_size(h, b)}")
    (stored,) = struct.unpack_from("<Q", data, len(data) - 8)
    if stored != fnv1a64(data[:-8]):
        raise ValueError("checksum mismatch")
    offset = HEADER.size

    def take(dtype, count, shape):
        nonlocal offset
        array = np.frombuffer(data, dtype=dtype, count=count, offset=offset).reshape(shape)
        offset += array.nbytes
        return array.astype(dtype[1:])  # native byte order

    net = QuantisedNet(take("<i2", INPUTS * h, (INPUTS, h)), take("<i2", h, (h,)),
                       take("<i2", b * 2 * h, (b, 2 * h)), take("<i4", b, (b,)))
    check_values(net)
    return net


def read(path):
    with open(path, "rb") as f:
        return from_bytes(f.read())


def feature_index(perspective, colour, kind, square):
    """The input a piece sets for one perspective (works elementwise on arrays too)."""
    own = np.where(colour == perspective, 0, 384)
    seen_square = np.where(perspective == WHITE, square, square ^ 56)
    return own + kind * 64 + seen_square


def bucket_of(piece_count, buckets):
    return np.minimum(buckets - 1, (piece_count - 2) * buckets // 32)


def evaluate_batch(net, stm_features, other_features, piece_count):
    """Centipawns from the side to move, by the engine's integer arithmetic, for many positions.

    stm_features, other_features: int [N][32], each position's inputs for the side to move's and
    the other perspective, padded with NO_FEATURE. piece_count: int [N], kings included."""
    table = np.vstack([net.feature_weights, np.zeros((1, net.hidden), np.int16)]).astype(np.int32)
    bias = net.feature_biases.astype(np.int32)
    stm = np.clip(table[stm_features].sum(axis=1) + bias, 0, QA).astype(np.int64)
    other = np.clip(table[other_features].sum(axis=1) + bias, 0, QA).astype(np.int64)
    bucket = bucket_of(np.asarray(piece_count), net.buckets)
    weights = net.output_weights.astype(np.int64)[bucket]
    out = net.output_biases.astype(np.int64)[bucket] + (stm * weights[:, :net.hidden]).sum(axis=1) \
        + (other * weights[:, net.hidden:]).sum(axis=1)
    return truncating_division(out * SCALE, QA * QB)


def truncating_division(numerator, denominator):
    """numerator / denominator rounded toward zero, as C++ integer division does."""
    quotient = np.abs(numerator) // denominator
    return np.where(numerator < 0, -quotient, quotient)


def parse_fen(fen):
    """The pieces of a FEN as (colour, kind, square) and the side to move."""
    fields = fen.split()
    if len(fields) < 2 or fields[1] not in ("w", "b"):
        raise ValueError(f"not a FEN: {fen!r}")
    rows = fields[0].split("/")
    if len(rows) != 8:
        raise ValueError(f"not 8 rows: {fields[0]!r}")
    pieces = []
    for row_index, row in enumerate(rows):
        rank = 7 - row_index
        file = 0
        for char in row:
            if char.isdigit():
                file += int(char)
            elif char.lower() in PIECE_LETTERS:
                pieces.append((WHITE if char.isupper() else BLACK, PIECE_LETTERS.index(char.lower()), rank * 8 + file))
                file += 1
            else:
                raise ValueError(f"bad character {char!r} in {fields[0]!r}")
        if file != 8:
            raise ValueError(f"row {row!r} does not hold 8 squares")
    return pieces, WHITE if fields[1] == "w" else BLACK


def features_of(pieces, side_to_move):
    """The padded input lists of both perspectives (the side to move's first) of one position."""
    lists = []
    for perspective in (side_to_move, 1 - side_to_move):
        indices = [int(feature_index(perspective, c, k, s)) for c, k, s in pieces]
        lists.append(indices + [NO_FEATURE] * (32 - len(indices)))
    return np.array([lists[0]]), np.array([lists[1]])


def evaluate_fen(net, fen):
    pieces, side_to_move = parse_fen(fen)
    if len(pieces) > 32:
        raise ValueError("more than 32 pieces")
    stm, other = features_of(pieces, side_to_move)
    return int(evaluate_batch(net, stm, other, np.array([len(pieces)]))[0])
