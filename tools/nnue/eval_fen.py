#!/usr/bin/python3
"""Evaluates positions with a network file by the engine's own integer arithmetic (numpy only) and
prints the centipawns from the side to move, one line per FEN, for comparing the engine with.

    eval_fen.py NET.vnn FEN [FEN ...]       (or the FENs one a line on standard input)
    eval_fen.py NET.vnn --trace FEN          also the bucket, the inputs and the first accumulators
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vnn  # noqa: E402

TRACED_UNITS = 8


def trace(net, fen):
    pieces, side_to_move = vnn.parse_fen(fen)
    stm, other = vnn.features_of(pieces, side_to_move)
    print(f"  pieces {len(pieces)}, bucket {int(vnn.bucket_of(len(pieces), net.buckets))}")
    for name, features in (("side to move", stm[0]), ("other", other[0])):
        active = features[features != vnn.NO_FEATURE]
        acc = net.feature_biases.astype(np.int32) + net.feature_weights[active].astype(np.int32).sum(axis=0)
        print(f"  {name}: inputs {sorted(active.tolist())}")
        print(f"  {name}: accumulator[0:{TRACED_UNITS}] {acc[:TRACED_UNITS].tolist()}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("net")
    parser.add_argument("fens", nargs="*")
    parser.add_argument("--trace", action="store_true")
    args = parser.parse_args()
    net = vnn.read(args.net)
    fens = args.fens or [line.strip() for line in sys.stdin if line.strip()]
    for fen in fens:
        print(f"{vnn.evaluate_fen(net, fen)} {fen}")
        if args.trace:
            trace(net, fen)


if __name__ == "__main__":
    main()
