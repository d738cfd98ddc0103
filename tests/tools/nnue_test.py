#!/usr/bin/env python3
"""Tests of the network tools in tools/nnue: the file format and its integer evaluation, the
decoding of training records (numpy), and a short training run (PyTorch).

Runs under Debian's own Python (/usr/bin/python3, which holds python3-torch) when the one it was
started with lacks torch. Exits 77 (skipped) when numpy or torch is missing, after running what
does not need the missing part.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

DEBIAN_PYTHON = "/usr/bin/python3"
SKIPPED = 77


def has(module):
    try:
        __import__(module)
        return True
    except ImportError:
        return False


if not (has("torch") and has("numpy")) and os.path.exists(DEBIAN_PYTHON) and \
        os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON):
    os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON] + sys.argv)
if not has("numpy"):
    print("skipped: python3-numpy is missing")
    sys.exit(SKIPPED)

import numpy as np  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "nnue"))
import data  # noqa: E402
import random_net  # noqa: E402
import vnn  # noqa: E402

FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1",
    "2r3k1/1q3pp1/p3p2p/1p1nP3/3P4/P1rB1Q1P/1P3PP1/R4RK1 b - - 1 24",
    "4k3/8/8/8/8/8/8/4KQ2 w - - 0 1",
    "8/8/4k3/8/8/3K4/8/8 w - - 0 1",
]


def reference_evaluation(net, fen):
    """The evaluation as the format describes it, one number at a time in Python integers."""
    pieces, stm = vnn.parse_fen(fen)
    accumulators = []
    for perspective in (stm, 1 - stm):
        acc = [int(b) for b in net.feature_biases]
        for colour, kind, square in pieces:
            index = (0 if colour == perspective else 384) + kind * 64 + (square if perspective == 0 else square ^ 56)
            acc = [a + int(w) for a, w in zip(acc, net.feature_weights[index])]
        accumulators.append([min(max(a, 0), vnn.QA) for a in acc])
    bucket = min(net.buckets - 1, (len(pieces) - 2) * net.buckets // 32)
    weights = [int(w) for w in net.output_weights[bucket]]
    out = int(net.output_biases[bucket]) + sum(a * w for a, w in zip(accumulators[0] + accumulators[1], weights))
    magnitude = abs(out) * vnn.SCALE // (vnn.QA * vnn.QB)
    return magnitude if out >= 0 else -magnitude


def mirrored(fen):
    """The same position with the colours exchanged and the board flipped vertically."""
    board, side = fen.split()[:2]
    return "/".join(reversed(board.swapcase().split("/"))) + (" b" if side == "w" else " w") + " - - 0 1"


class FileFormat(unittest.TestCase):
    def test_round_trip_and_size(self):
        for hidden, buckets in ((256, 1), (288, 8)):
            net = random_net.random_net(hidden, buckets, seed=3)
            raw = vnn.to_bytes(net)
            self.assertEqual(len(raw), vnn.file_size(hidden, buckets))
            self.assertEqual(raw[:4], b"VNNU")
            back = vnn.from_bytes(raw)
            for name in ("feature_weights", "feature_biases", "output_weights", "output_biases"):
                np.testing.assert_array_equal(getattr(back, name), getattr(net, name))

    def test_checksum_is_fnv1a_64(self):
        self.assertEqual(vnn.fnv1a64(b""), 0xCBF29CE484222325)
        self.assertEqual(vnn.fnv1a64(b"a"), 0xAF63DC4C8601EC8C)

    def test_loader_rejects_bad_files(self):
        good = vnn.to_bytes(random_net.random_net(256, 2, seed=4))

        def resealed(body):
            return body + vnn.fnv1a64(body).to_bytes(8, "little")

        def with_field(offset, value, size=4):
            body = bytearray(good[:-8])
            body[offset:offset + size] = value.to_bytes(size, "little", signed=True)
            return resealed(bytes(body))

        big_weight = vnn.HEADER.size  # the first feature weight
        cases = {
            "truncated": good[:-1],
            "one byte more": good + b"\0",
            "magic": resealed(b"VNNX" + good[4:-8]),
            "version": with_field(4, 2),
            "hidden not a multiple of 32": with_field(12, 260),
            "nine buckets": with_field(16, 9),
            "activation": with_field(20, 1),
            "QA": with_field(24, 256),
            "checksum": good[:100] + bytes([good[100] ^ 1]) + good[101:],
            "feature weight beyond 992": with_field(big_weight, 993, size=2),
        }
        for name, raw in cases.items():
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    vnn.from_bytes(raw)


class IntegerEvaluation(unittest.TestCase):
    def test_matches_the_format_and_mirrors(self):
        for buckets in (1, 8):
            net = random_net.random_net(256, buckets, seed=buckets)
            for fen in FENS:
                with self.subTest(fen=fen, buckets=buckets):
                    value = vnn.evaluate_fen(net, fen)
                    self.assertEqual(value, reference_evaluation(net, fen))
                    self.assertEqual(value, vnn.evaluate_fen(net, mirrored(fen)))

    def test_random_networks_exercise_the_arithmetic(self):
        # Accumulators clamped at both ends and evaluations that differ, or the comparison above
        # proves little.
        net = random_net.random_net(256, 1, seed=1)
        self.assertGreater(len({vnn.evaluate_fen(net, fen) for fen in FENS}), 3)
        stm, other = vnn.features_of(*vnn.parse_fen(FENS[0]))
        acc = net.feature_biases.astype(np.int32) + net.feature_weights[stm[0]].astype(np.int32).sum(axis=0)
        self.assertTrue((acc < 0).any() and (acc > vnn.QA).any())

    def test_truncates_toward_zero(self):
        self.assertEqual(vnn.truncating_division(np.array([-16319, 16319, -16320, 0]), 16320).tolist(), [0, 0, -1, 0])


class Records(unittest.TestCase):
    def test_decoded_inputs_match_the_fen(self):
        for fen in FENS:
            pieces, stm = vnn.parse_fen(fen)
            batch = data.Batch(data.encode(pieces, stm, 57, -1))
            stm_lists, other_lists = batch.padded()
            expected_stm, expected_other = vnn.features_of(pieces, stm)
            with self.subTest(fen=fen):
                self.assertEqual(sorted(stm_lists[0]), sorted(expected_stm[0]))
                self.assertEqual(sorted(other_lists[0]), sorted(expected_other[0]))
                self.assertEqual(int(batch.piece_count[0]), len(pieces))
                self.assertEqual((batch.score[0], batch.result[0]), (57, -1))

    def test_invalid_records(self):
        pieces, stm = vnn.parse_fen(FENS[0])
        good = data.encode(pieces, stm, 0, 0)
        no_black_king = data.encode([p for p in pieces if p != (1, data.KINGS, 60)], stm, 0, 0)
        unknown_kind = good.copy()
        unknown_kind["pieces"][0, 0] = (unknown_kind["pieces"][0, 0] & 0xF0) | 6
        too_many = good.copy()
        too_many["occupancy"] |= 1 << 20
        records = np.concatenate([good, no_black_king, unknown_kind, too_many])
        self.assertEqual(data.valid(records).tolist(), [True, False, False, False])

    def test_held_out_files_are_whole_and_stable(self):
        files = [f"/d/7-{n:05d}.vdat" for n in range(200)]
        training, held = data.split_files(files)
        self.assertEqual(sorted(training + held), files)
        self.assertTrue(5 <= len(held) <= 20)
        self.assertEqual(data.split_files(files[:150])[1], [f for f in held if f in files[:150]])


@unittest.skipUnless(has("torch"), "python3-torch is missing")
class Training(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="varnik-nnue-")
        data.write_synthetic(os.path.join(cls.folder, "data"), files=4, games_per_file=10, plies=30, seed=5)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def run_trainer(self, name, *extra):
        import train
        out = os.path.join(self.folder, name)
        args = train.options(["--data", os.path.join(self.folder, "data"), "--out", out, "--batch-size", "128",
                              "--lr", "0.003", "--threads", "2", "--seed", "3", "--quiet", *extra])
        return out, train.train(args)

    def test_training_writes_a_network_that_the_integers_reproduce(self):
        import network
        out, (model, history) = self.run_trainer("full", "--epochs", "3")
        for name in ("net.vnn", "best.vnn", "epoch-003.vnn", "loss.png", "train.log", "checkpoint.pt"):
            self.assertTrue(os.path.exists(os.path.join(out, name)), name)
        self.assertLess(history[-1]["validation"], history[0]["validation"])
        self.assertLess(history[-1]["quantisation_mean"], 1.0)
        self.assertLessEqual(history[-1]["quantisation_max"], 2.0)
        net = vnn.read(os.path.join(out, "net.vnn"))
        pieces, stm = vnn.parse_fen(FENS[1])
        floats = network.float_centipawns(model, data.Batch(data.encode(pieces, stm, 0, 0)))[0]
        self.assertLess(abs(vnn.evaluate_fen(net, FENS[1]) - floats), 1.0)

        # The same seed gives the same network, also when the run stops and resumes.
        stopped, _ = self.run_trainer("resumed", "--epochs", "3", "--stop-after", "2")
        self.run_trainer("resumed", "--epochs", "3", "--resume")
        with open(os.path.join(out, "net.vnn"), "rb") as a, open(os.path.join(stopped, "net.vnn"), "rb") as b:
            self.assertEqual(a.read(), b.read())


def main():
    result = unittest.main(exit=False, verbosity=1).result
    if not result.wasSuccessful():
        sys.exit(1)
    if not has("torch"):
        print("skipped: python3-torch is missing (the training test did not run)")
        sys.exit(SKIPPED)


if __name__ == "__main__":
    main()
