#!/usr/bin/python3
"""Writes a valid network of small random weights, so that the engine's inference can be built and
tested before a trained network exists. Numpy only.

    random_net.py --hidden 256 [--buckets 1] [--seed 1] --out FILE

The same options give the same file. The weights are drawn wide enough that every part of the
arithmetic shows in the result: accumulators that clamp at both ends, both perspectives' halves
of the output, and (with --buckets above 1) a different output per bucket.
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vnn  # noqa: E402


def random_net(hidden, buckets, seed):
    vnn.check_shape(hidden, buckets)
    rng = np.random.default_rng(seed)
    limit = round(vnn.WEIGHT_CLIP * vnn.QA)
    feature_weights = np.clip(np.rint(rng.normal(0.0, 40.0, (vnn.INPUTS, hidden))), -limit, limit)
    feature_biases = np.rint(rng.uniform(-60.0, 200.0, hidden))
    output_weights = np.clip(np.rint(rng.normal(0.0, 5.0, (buckets, 2 * hidden))), -127, 127)
    output_biases = np.rint(rng.uniform(-0.3, 0.3, buckets) * vnn.QA * vnn.QB)
    return vnn.QuantisedNet(feature_weights.astype(np.int16), feature_biases.astype(np.int16),
                            output_weights.astype(np.int16), output_biases.astype(np.int32))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hidden", type=int, default=256)
    parser.add_argument("--buckets", type=int, default=1)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    size = vnn.write(args.out, random_net(args.hidden, args.buckets, args.seed))
    print(f"{args.out}: {size} bytes, hidden {args.hidden}, {args.buckets} bucket(s), seed {args.seed}")


if __name__ == "__main__":
    main()
