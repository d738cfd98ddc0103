#!/usr/bin/env python3
"""Writes the Polyglot seeds of fuzz/corpus/polyglot: entries keyed with the made-up splitmix64
table of polyglot_target.cpp for the start position and the first plies of 1.e4 e5 2.Nf3."""
import os
import struct

MASK = (1 << 64) - 1


def table():
    keys, state = [], 0
    for _ in range(781):
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        keys.append(z ^ (z >> 31))
    return keys


KINDS = "pPnNbBrRqQkK"


def key(t, board, white_to_move, castling):
    k = 0
    for sq, piece in board.items():
        k ^= t[64 * KINDS.index(piece) + sq]
    for i, right in enumerate("KQkq"):
        if right in castling:
            k ^= t[768 + i]
    if white_to_move:
        k ^= t[780]
    return k


def square(name):
    return (ord(name[1]) - ord("1")) * 8 + ord(name[0]) - ord("a")


def start_board():
    board = {}
    for f, piece in enumerate("rnbqkbnr"):
        board[square(chr(97 + f) + "8")] = piece
        board[square(chr(97 + f) + "1")] = piece.upper()
        board[square(chr(97 + f) + "7")] = "p"
        board[square(chr(97 + f) + "2")] = "P"
    return board


def pg_move(frm, to):
    f, t = square(frm), square(to)
    return (t % 8) | (t // 8) << 3 | (f % 8) << 6 | (f // 8) << 9


def entry(k, m, weight):
    return struct.pack(">QHHI", k, m, weight, 0)


def main():
    t = table()
    board = start_board()
    line = [("e2", "e4"), ("e7", "e5"), ("g1", "f3"), ("b8", "c6")]
    entries = []
    white = True
    for frm, to in line:
        k = key(t, board, white, "KQkq")
        entries.append(entry(k, pg_move(frm, to), 10))
        entries.append(entry(k, pg_move("d2" if white else "d7", "d4" if white else "d5"), 3))
        board[square(to)] = board.pop(square(frm))
        white = not white
    entries.sort()
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "polyglot")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "seed000"), "wb") as f:
        f.write(b"".join(entries))
    with open(os.path.join(out, "seed001"), "wb") as f:  # out of order and a partial entry
        f.write(b"".join(reversed(entries)) + b"\x01\x02\x03")
    with open(os.path.join(out, "seed002"), "wb") as f:  # an illegal move for the start position
        f.write(entry(key(t, start_board(), True, "KQkq"), pg_move("e1", "e8"), 1))
    with open(os.path.join(out, "seed003"), "w") as f:  # the text of a key table
        f.write(", ".join("0x%016XULL" % k for k in t) + "\n")


if __name__ == "__main__":
    main()
