#!/usr/bin/python3
"""Trains Varnik's evaluation network on self-play data and writes it quantised (.vnn).

    /usr/bin/python3 tools/nnue/train.py --data SELFPLAY --out RUN [--hidden 256] [--buckets 1]
        [--epochs 10] [--threads 7] [--seed 1] [--resume]      (all the options: --help)

Needs Debian's python3-torch, python3-numpy and python3-matplotlib (Debian's own /usr/bin/python3).
RUN receives net.vnn (the last epoch's network), best.vnn (the one of the lowest validation loss),
epoch-NNN.vnn, loss.png (training and validation loss by epoch), train.log and checkpoint.pt, from
which --resume continues. The same data and options give the same networks.

The loss is the mean squared error between sigmoid(SCALE * net(x) / K) and the target
lambda * sigmoid(score / K) + (1 - lambda) * (result + 1) / 2, where K (centipawns) is fitted to
the training games by default: it is the scale on which the search's scores predict the results,
so both parts of the target speak the same centipawns, and SCALE * net(x) is the search's
centipawns. Squared error in probability rather than cross-entropy: its pull on the output fades
as the prediction nears 0 or 1, so a position the net already calls decided (a large score, or a
game lost from a won-looking position, as fast self-play has a few) does not steer it the way
cross-entropy's undiminished pull would. Whole piece files (one in twenty, by name) are held out
for the validation loss and for the check of the quantised network against the float one.
"""
import argparse
import math
import os
import queue
import sys
import threading
import time

# Threads waiting for work sleep rather than spin: on a shared machine with more runnable threads
# than cores, spinning threads took the cores from working ones (7 threads at a load of 20 on 15
# cores: 32k positions a second spinning, 55k sleeping). Set before torch starts its threads.
os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import numpy as np  # noqa: E402
import torch  # noqa: E402

import data  # noqa: E402
import network  # noqa: E402
import vnn  # noqa: E402

CHECKPOINT = "checkpoint.pt"
SCALE_FIT_POSITIONS = 2_000_000
QUANTISATION_CHECK_POSITIONS = 50_000
EVAL_CHUNK = 65536


def options(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True, help="folder of *.vdat piece files")
    parser.add_argument("--out", required=True, help="folder of this run's outputs")
    parser.add_argument("--hidden", type=int, default=256, help="hidden width (multiple of 32, 256..1024)")
    parser.add_argument("--buckets", type=int, default=1, help="output buckets by piece count (1..8)")
    parser.add_argument("--epochs", type=int, default=10)
    parser.add_argument("--epoch-positions", type=int, default=0,
                        help="positions per epoch (0: one pass over the training positions)")
    parser.add_argument("--batch-size", type=int, default=16384)
    parser.add_argument("--lr", type=float, default=1e-3, help="Adam's learning rate at the start")
    parser.add_argument("--lr-end", type=float, default=2e-5, help="the rate at the end (cosine decay)")
    parser.add_argument("--lambda", dest="score_weight", type=float, default=0.8,
                        help="weight of the search's score in the target (the rest is the result)")
    parser.add_argument("--k", type=float, default=0.0,
                        help="the sigmoid's centipawn scale (0: fit it to the training games)")
    parser.add_argument("--validation-positions", type=int, default=1_000_000,
                        help="at most this many held-out positions for the validation loss")
    parser.add_argument("--float-epochs", type=int, default=0,
                        help="epochs at the start that train with unrounded weights; the others compute "
                             "with the weights rounded as the file stores them")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--threads", type=int, default=7)
    parser.add_argument("--resume", action="store_true", help="continue from RUN/checkpoint.pt")
    parser.add_argument("--stop-after", type=int, default=0,
                        help="end after this epoch (a later --resume with the same options continues)")
    parser.add_argument("--quiet", action="store_true", help="no progress bar")
    return parser.parse_args(argv)


class Log:
    """Lines to standard error and to the run's log file, once where standard error is that file
    (a run started with its output sent to the log: two writers at their own offsets would
    overwrite each other's lines)."""

    def __init__(self, path):
        self.path = path
        with open(path, "a"):
            pass
        try:
            self.stderr_is_log = os.path.samefile(f"/proc/self/fd/{sys.stderr.fileno()}", path)
        except (OSError, ValueError):
            self.stderr_is_log = False

    def __call__(self, line):
        print(line, file=sys.stderr, flush=True)
        if not self.stderr_is_log:
            with open(self.path, "a") as file:
                print(line, file=file)


class Progress:
    """A text progress bar on standard error: redrawn in place on a terminal, a line every tenth
    otherwise (a log file)."""
    WIDTH = 30

    def __init__(self, total, label, quiet):
        self.total, self.label, self.quiet = total, label, quiet
        self.done, self.start, self.drawn, self.tenth = 0, time.monotonic(), 0.0, 0
        self.terminal = sys.stderr.isatty()

    def update(self, count, loss):
        self.done += count
        if self.quiet:
            return
        now = time.monotonic()
        tenth = 10 * self.done // self.total
        if self.terminal and now - self.drawn < 0.25 and self.done < self.total:
            return
        if not self.terminal and tenth == self.tenth:
            return
        self.drawn, self.tenth = now, tenth
        elapsed = max(now - self.start, 1e-9)
        rate = self.done / elapsed
        left = (self.total - self.done) / max(rate, 1e-9)
        filled = self.WIDTH * self.done // self.total
        line = (f"{self.label} [{'#' * filled}{'.' * (self.WIDTH - filled)}] {100 * self.done // self.total:3d}% "
                f"{self.done}/{self.total} {rate / 1000:.0f}k pos/s, mean loss {loss:.5f}, {left:.0f} s left")
        print(("\r" + line) if self.terminal else line, end="" if self.terminal else "\n",
              file=sys.stderr, flush=True)

    def finish(self):
        if self.terminal and not self.quiet:
            print(file=sys.stderr)
        return self.done / max(time.monotonic() - self.start, 1e-9)


class Order:
    """The training positions' order: pass p over them is a permutation drawn from (seed, p), so
    any stretch of the run can be rebuilt on resuming without stored state."""

    def __init__(self, count, seed):
        self.count, self.seed, self.cached = count, seed, (None, None)

    def permutation(self, number):
        if self.cached[0] != number:
            self.cached = (number, np.random.default_rng([self.seed, number]).permutation(self.count))
        return self.cached[1]

    def indices(self, start, length):
        parts = []
        while length > 0:
            number, offset = divmod(start, self.count)
            part = self.permutation(number)[offset:offset + length]
            parts.append(part)
            start, length = start + part.size, length - part.size
        return np.concatenate(parts)


def batches(records, order, start, total, batch_size):
    """The epoch's batches, decoded on a thread of their own while the previous one trains."""
    slots = queue.Queue(maxsize=4)

    def produce():
        for offset in range(0, total, batch_size):
            slots.put(data.Batch(records[order.indices(start + offset, min(batch_size, total - offset))]))
        slots.put(None)

    threading.Thread(target=produce, daemon=True).start()
    while (batch := slots.get()) is not None:
        yield batch


def targets(batch, k, score_weight):
    score = torch.sigmoid(torch.from_numpy(batch.score) / k)
    result = (torch.from_numpy(batch.result) + 1) / 2
    return score_weight * score + (1 - score_weight) * result


def predicted(model, batch, k):
    return torch.sigmoid(vnn.SCALE * model(*network.tensors(batch, model.buckets)) / k)


def loss_of(model, batch, k, score_weight):
    return torch.mean((predicted(model, batch, k) - targets(batch, k, score_weight)) ** 2)


def validation_losses(model, records, k, score_weight):
    """The loss of the network the file holds (the weights rounded) over the held-out positions,
    and its squared error against the results alone and the scores alone: those two compare runs
    of different lambdas."""
    totals, model.quantise_aware = np.zeros(3), True
    with torch.no_grad():
        for i in range(0, len(records), EVAL_CHUNK):
            batch = data.Batch(records[i:i + EVAL_CHUNK])
            prediction = predicted(model, batch, k)
            totals += [float(torch.sum((prediction - targets(batch, k, weight)) ** 2))
                       for weight in (score_weight, 0.0, 1.0)]
    return totals / len(records)


def plot(history, path, title):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    epochs = [h["epoch"] for h in history]
    figure, axes = plt.subplots(figsize=(7, 4.5))
    axes.plot(epochs, [h["train"] for h in history], "o-", label="training")
    axes.plot(epochs, [h["validation"] for h in history], "s-", label="validation (held-out games)")
    axes.set_xlabel("epoch")
    axes.set_ylabel("loss (mean squared error)")
    axes.set_title(title)
    axes.grid(alpha=0.3)
    axes.legend()
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


def learning_rate(args, step, steps):
    return args.lr_end + (args.lr - args.lr_end) * 0.5 * (1 + math.cos(math.pi * min(step / steps, 1.0)))


def load_records(files, log, what):
    records = data.load(files)
    ok = data.valid(records)
    if not ok.all():
        log(f"warning: {int((~ok).sum())} {what} records are not positions the network can read; left out")
    return records[ok]


def schedule(args):
    """The options that decide what a run computes after its data: a resumed run keeps them."""
    names = ("epochs", "epoch_positions", "batch_size", "lr", "lr_end", "score_weight", "float_epochs", "seed")
    return {name: getattr(args, name) for name in names}


def train(args):
    os.makedirs(args.out, exist_ok=True)
    log = Log(os.path.join(args.out, "train.log"))
    log("command: " + " ".join(sys.argv))
    torch.manual_seed(args.seed)
    np.random.seed(args.seed)
    torch.set_num_threads(args.threads)

    training_files, held_out_files = data.split_files(data.piece_files(args.data))
    training = load_records(training_files, log, "training")
    held_out = load_records(held_out_files, log, "held-out")
    if len(training) == 0 or len(held_out) == 0:
        raise SystemExit("need positions both to train on and to hold out")
    sample = np.random.default_rng([args.seed, 1 << 20]).permutation(len(held_out))
    validation = held_out[np.sort(sample[:args.validation_positions])]
    check = data.Batch(held_out[np.sort(sample[:QUANTISATION_CHECK_POSITIONS])])
    log(f"data: {len(training)} training positions in {len(training_files)} files, "
        f"{len(held_out)} held out in {len(held_out_files)} files ({len(validation)} for the validation loss)")

    model = network.Network(args.hidden, args.buckets)
    optimiser = torch.optim.Adam(model.parameters(), lr=args.lr)
    history, first_epoch = [], 0
    checkpoint_path = os.path.join(args.out, CHECKPOINT)
    if args.resume:
        state = torch.load(checkpoint_path)
        if (state["hidden"], state["buckets"]) != (args.hidden, args.buckets):
            raise SystemExit(f"the checkpoint holds hidden {state['hidden']}, {state['buckets']} bucket(s)")
        model.load_state_dict(state["model"])
        optimiser.load_state_dict(state["optimiser"])
        history, first_epoch, k = state["history"], state["epoch"], state["k"]
        log(f"resumed after epoch {first_epoch}")
        if state["schedule"] != schedule(args):
            log(f"warning: the run was started with {state['schedule']}, not {schedule(args)}")
        if state["training_positions"] != len(training):
            log(f"warning: the run was started on {state['training_positions']} training positions, not {len(training)}")
    elif args.k > 0:
        k = args.k
    else:
        pick = np.random.default_rng([args.seed, 2]).permutation(len(training))[:SCALE_FIT_POSITIONS]
        k = data.fit_scale(training[pick])
    log(f"network 768 -> {args.hidden} x 2 -> {args.buckets}; K {k:.1f}, lambda {args.score_weight}, "
        f"seed {args.seed}, {args.threads} threads")

    epoch_positions = args.epoch_positions or len(training)
    steps_per_epoch = math.ceil(epoch_positions / args.batch_size)
    steps = args.epochs * steps_per_epoch
    order = Order(len(training), args.seed)
    for epoch in range(first_epoch, args.epochs):
        model.train()
        model.quantise_aware = epoch >= args.float_epochs
        progress = Progress(epoch_positions, f"epoch {epoch + 1}/{args.epochs}", args.quiet)
        loss_sum, step = 0.0, epoch * steps_per_epoch
        for batch in batches(training, order, epoch * epoch_positions, epoch_positions, args.batch_size):
            for group in optimiser.param_groups:
                group["lr"] = learning_rate(args, step, steps)
            optimiser.zero_grad(set_to_none=True)
            loss = loss_of(model, batch, k, args.score_weight)
            loss.backward()
            optimiser.step()
            model.clip()
            loss_sum += float(loss) * len(batch)
            step += 1
            progress.update(len(batch), loss_sum / (progress.done + len(batch)))
        rate = progress.finish()
        model.eval()
        record = {"epoch": epoch + 1, "train": loss_sum / epoch_positions, "rate": rate}
        record["validation"], record["against_results"], record["against_scores"] = \
            validation_losses(model, validation, k, args.score_weight)
        record["quantisation_mean"], record["quantisation_max"], record["unrounded_mean"] = \
            network.quantisation_error(model, check)
        history.append(record)
        net = model.quantised()
        vnn.write(os.path.join(args.out, f"epoch-{epoch + 1:03d}.vnn"), net)
        vnn.write(os.path.join(args.out, "net.vnn"), net)
        if record["validation"] <= min(h["validation"] for h in history):
            vnn.write(os.path.join(args.out, "best.vnn"), net)
        state = {"model": model.state_dict(), "optimiser": optimiser.state_dict(), "epoch": epoch + 1,
                 "history": history, "k": k, "hidden": args.hidden, "buckets": args.buckets,
                 "schedule": schedule(args), "training_positions": len(training)}
        torch.save(state, checkpoint_path + ".part")
        os.replace(checkpoint_path + ".part", checkpoint_path)
        plot(history, os.path.join(args.out, "loss.png"),
             f"768 -> {args.hidden} x 2 -> {args.buckets}, K {k:.0f}, lambda {args.score_weight}, seed {args.seed}")
        log(f"epoch {epoch + 1}: training loss {record['train']:.6f}, validation loss {record['validation']:.6f} "
            f"(against the results alone {record['against_results']:.6f}, the scores alone "
            f"{record['against_scores']:.6f}), {rate:.0f} positions/s; the integers against the network with the file's rounding: mean "
            f"{record['quantisation_mean']:.2f} cp, max {record['quantisation_max']:.1f} cp, against its unrounded "
            f"weights: mean {record['unrounded_mean']:.2f} cp ({len(check)} held-out positions)")
        if epoch + 1 == args.stop_after:
            break
    return model, history


def main():
    train(options())


if __name__ == "__main__":
    main()
