"""The network in PyTorch (float), its quantisation to the engine's integers, and the check of the
quantised network against the float one."""
import numpy as np
import torch
from torch import nn
from torch.nn import functional

import vnn


def on_grid(tensor, factor):
    """The tensor rounded to steps of 1 / factor going forward, unchanged going backward: the
    network computes with the weights the engine will have, and the weights still learn in
    steps smaller than the grid."""
    return tensor + (torch.round(tensor * factor) / factor - tensor).detach()


class Network(nn.Module):
    """768 inputs per perspective -> hidden (shared by both perspectives) -> clamp(0, 1) -> one
    output per bucket. forward() returns net(x); SCALE * net(x) is centipawns for the side to move.

    With quantise_aware, forward() computes with every weight rounded as the file stores it. The
    output weights need it: one step of theirs (1 / QB) is SCALE / QB = 6 centipawns per fully
    active unit, and rounding the weights of a network trained without it moved its evaluation of
    held-out self-play positions by 10 to 20 centipawns on average (with it: half a centipawn, the
    engine's truncation)."""

    def __init__(self, hidden, buckets, quantise_aware=True):
        super().__init__()
        vnn.check_shape(hidden, buckets)
        self.hidden, self.buckets, self.quantise_aware = hidden, buckets, quantise_aware
        # The feature weights, input-major as the file stores them: row i is input i's column.
        self.features = nn.EmbeddingBag(vnn.INPUTS, hidden, mode="sum")
        self.feature_bias = nn.Parameter(torch.zeros(hidden))
        self.output = nn.Linear(2 * hidden, buckets)
        with torch.no_grad():
            # About 30 pieces on the board: accumulators start with a spread of about 0.5, across
            # the activation's range rather than far beyond it.
            nn.init.normal_(self.features.weight, 0.0, 0.1)
            nn.init.uniform_(self.feature_bias, 0.0, 0.5)
            self.output.bias.zero_()

    def forward(self, features, offsets, bucket):
        """features and offsets: two bags per position, the side to move's first (data.Batch)."""
        table, bias = self.features.weight, self.feature_bias
        weights, out_bias = self.output.weight, self.output.bias
        if self.quantise_aware:
            table, bias = on_grid(table, vnn.QA), on_grid(bias, vnn.QA)
            weights, out_bias = on_grid(weights, vnn.QB), on_grid(out_bias, vnn.QA * vnn.QB)
        accumulators = functional.embedding_bag(features, table, offsets, mode="sum") + bias
        # hardtanh is clamp(x, 0, 1) with a backward pass much faster than clamp's.
        hidden = functional.hardtanh(accumulators, 0.0, 1.0).view(-1, 2 * self.hidden)
        out = functional.linear(hidden, weights, out_bias)
        return out.gather(1, bucket.unsqueeze(1)).squeeze(1)

    def clip(self):
        """Keeps every weight inside what the integers hold (after each optimiser step)."""
        with torch.no_grad():
            for parameter in (self.features.weight, self.feature_bias, self.output.weight):
                parameter.clamp_(-vnn.WEIGHT_CLIP, vnn.WEIGHT_CLIP)

    def quantised(self):
        def rounded(tensor, factor, dtype):
            return np.rint(tensor.detach().cpu().double().numpy() * factor).astype(dtype)

        return vnn.QuantisedNet(rounded(self.features.weight, vnn.QA, np.int16),
                                rounded(self.feature_bias, vnn.QA, np.int16),
                                rounded(self.output.weight, vnn.QB, np.int16),
                                rounded(self.output.bias, vnn.QA * vnn.QB, np.int32))


def tensors(batch, buckets):
    """The torch inputs of a data.Batch."""
    return (torch.from_numpy(batch.features), torch.from_numpy(batch.offsets),
            torch.from_numpy(vnn.bucket_of(batch.piece_count, buckets)))


def float_centipawns(model, batch):
    with torch.no_grad():
        return (vnn.SCALE * model(*tensors(batch, model.buckets))).double().numpy()


def quantisation_error(model, batch, chunk=2048):
    """The engine's integer evaluation of the quantised network against the float network, over
    the positions of a batch: (mean, max) absolute difference in centipawns against the network
    as it computes, and the mean against its unrounded weights."""
    net = model.quantised()
    stm, other = batch.padded()
    integers = np.concatenate([vnn.evaluate_batch(net, stm[i:i + chunk], other[i:i + chunk],
                                                  batch.piece_count[i:i + chunk])
                               for i in range(0, len(batch), chunk)])
    difference = np.abs(integers - float_centipawns(model, batch))
    rounding, model.quantise_aware = model.quantise_aware, False
    unrounded = np.abs(integers - float_centipawns(model, batch))
    model.quantise_aware = rounding
    return float(difference.mean()), float(difference.max()), float(unrounded.mean())
