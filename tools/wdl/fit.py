#!/usr/bin/python3
"""Fits the win/draw/loss model to games written by tools/wdl/play_games.py and shows its
calibration on the games held out of the fit.

    fit.py games.jsonl[.gz] [more.jsonl ...] [--check fresh.jsonl[.gz] ...] [--degree 2]
           [--skip-plies 0] [--model eval/win_draw_loss.cpp --evaluation network]

Needs Debian's python3 with python3-numpy and python3-scipy (apt-get install python3-scipy).

The model, for a score s (centipawns, the mover's view) and the material m on the board (pawns 1,
knights and bishops 3, rooks 5, queens 9, both sides, clamped to [material_min, material_max]):
    W = 1 / (1 + exp((a(m) - g(s)) / b(m))),  L = 1 / (1 + exp((a(m) + g(s)) / b(m))),  D = 1 - W - L
with a and b polynomials of x = ln(m / 78) and g(s) = k asinh(s / k): the score itself near 0,
growing ever slower beyond k, because a large score at a fast clock is not always turned into a
win (the plain logistic, --plain, g(s) = s, fits the held-out games less well). The logarithm
lets a and b rise steeply in the last endings, where a pawn or two is often not enough, and
stay nearly flat with most of the pieces on (polynomials of m / 78 cannot do both). The
constants a, b and k maximise the multinomial log-likelihood of the games' results over Varnik's
moves in the games kept for the fit; every third game (by its index) is held out, and the games
of --check files are fitted not at all. Each evaluation has its model, fitted to its own games:
tools/wdl/data/games.jsonl.gz for the classical evaluation, tools/wdl/data/network-*.jsonl.gz
for the network (network-check.jsonl.gz with --check).

By default only self-play counts: there both sides are Varnik, so a score means what it means
against an equal opponent (against a stronger or weaker one the results lean to one side, which a
model symmetric in the score cannot follow). Left out: games lost on time or by an illegal move
(their result says nothing about the score), moves without a score, and mates and won endings
(|s| >= 20000), which the engine reports as certain. Games adjudicated when both sides agreed on
1000 cp or more for six plies keep their positions: played out, such games were won by that side
2201 times in 2207 (the other 6 were drawn) in the network's games played out.

With --model, the constants of --evaluation's model are read from the engine's source instead of
fitted, so the table shows the model the engine ships. The calibration table buckets the held-out
positions by the predicted W (then by L) in tenths and compares the mean prediction with the
observed rate, with the standard error of the difference counting each game once (a game's
positions share its result)."""
import argparse
import gzip
import json
import re
import sys

import numpy as np
from scipy.optimize import minimize
from scipy.special import expit

START_MATERIAL = 78.0
DECIDED_SCORE = 20000
HELD_OUT_EVERY = 3
MIN_BUCKET = 200
TOLERANCE = 0.05
EVALUATIONS = ("classical", "network")


def read_games(paths):
    games = []
    for path in paths:
        with (gzip.open(path, "rt") if path.endswith(".gz") else open(path)) as f:
            games += [json.loads(line) for line in f if line.strip()]
    return games


def load(games, skip_plies, opponents, checked=False):
    """The positions as rows of score, material, outcome (1 win, 0 draw, -1 loss for the mover),
    whether they are held out of the fit (all of them when checked) and the game's number in the
    list, with the games kept and left out by opponent and by reason."""
    rows = []
    kept, left_out = {}, {}
    for number, g in enumerate(games):
        if opponents and g["opponent"] not in opponents:
            continue
        if g["reason"].startswith(("time forfeit", "illegal")):
            left_out[g["reason"]] = left_out.get(g["reason"], 0) + 1
            continue
        kept[g["opponent"]] = kept.get(g["opponent"], 0) + 1
        held_out = checked or g["game"] % HELD_OUT_EVERY == HELD_OUT_EVERY - 1
        for ply, side, score, material in g["moves"]:
            if score is None or abs(score) >= DECIDED_SCORE or ply < skip_plies:
                continue
            white_points = g["result"]
            mover = white_points if side == "w" else 1 - white_points
            rows.append((score, material, 1 if mover == 1 else -1 if mover == 0 else 0, held_out, number))
    return kept, left_out, np.array(rows, dtype=float).reshape(-1, 5)


class Model:
    """score_scale 0: the score itself; otherwise the score is read as k asinh(s / k), which is the
    score near 0 and grows ever slower beyond k."""

    def __init__(self, material_min, material_max, a, b, score_scale):
        self.material_min, self.material_max = material_min, material_max
        self.a, self.b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
        self.score_scale = score_scale

    def x(self, material):
        return np.log(np.clip(material, self.material_min, self.material_max) / START_MATERIAL)

    def predict(self, score, material):
        x = self.x(material)
        a = np.polyval(self.a[::-1], x)
        b = np.polyval(self.b[::-1], x)
        k = self.score_scale
        s = k * np.arcsinh(score / k) if k else score
        w = expit((s - a) / b)
        loss = expit((-s - a) / b)
        return w, 1 - w - loss, loss


def negative_log_likelihood(model, data):
    w, d, loss = model.predict(data[:, 0], data[:, 1])
    p = np.where(data[:, 2] == 1, w, np.where(data[:, 2] == -1, loss, d))
    return -np.mean(np.log(np.maximum(p, 1e-12)))


def fit(data, degree, material_min, material_max, compress):
    """The parameters, in hundreds of centipawns so that they share one scale: a's and b's
    coefficients, then (when compress) the log of score_scale. BFGS from a few starts; the best
    end wins (on this scale they all reach the same one)."""
    def model_of(params):
        scale = 100.0 * float(np.exp(params[-1])) if compress else 0.0
        return Model(material_min, material_max, 100.0 * params[:degree + 1],
                     100.0 * params[degree + 1:2 * degree + 2], scale)

    def objective(params):
        return negative_log_likelihood(model_of(params), data)

    best = None
    for centre, spread in ((1.5, 0.8), (2.5, 0.6), (1.0, 1.2)):
        start = np.zeros(2 * (degree + 1) + compress)
        start[0], start[degree + 1] = centre, spread
        if compress:
            start[-1] = np.log(3.0)
        result = minimize(objective, start, method="BFGS")
        if best is None or result.fun < best.fun:
            best = result
    return model_of(best.x)


def read_model(path, evaluation):
    text = open(path).read()

    def number(name, within=text):
        return float(re.search(r"%s\s*=\s*([-0-9.eE+]+)" % name, within).group(1))

    def array(name, within):
        body = re.search(r"\.%s\s*=\s*\{([^}]*)\}" % name, within).group(1)
        return [float(v) for v in body.replace(",", " ").split()]

    model = re.search(r"%s_wdl_model\s*\{(.*?)\};" % evaluation, text, re.S).group(1)
    return Model(number("material_min"), number("material_max"), array("centre", model), array("spread", model),
                 number(r"\.score_scale", model))


def standard_error_over_games(miss, games):
    """The standard error of the mean miss when the games, not the positions, are independent:
    a game's positions share its result, so a long ending at one score counts about once."""
    _, game = np.unique(games, return_inverse=True)
    sums, counts = np.bincount(game, miss), np.bincount(game)
    mean = sums.sum() / counts.sum()
    return float(np.sqrt(((sums - mean * counts) ** 2).sum()) / counts.sum())


def calibration(model, data, column):
    """Rows of (bucket, positions, games, mean predicted, observed, standard error of the
    difference) for W (column 0) or L (column 2)."""
    predicted = model.predict(data[:, 0], data[:, 1])[column]
    observed = data[:, 2] == (1 if column == 0 else -1)
    bucket = np.minimum((predicted * 10).astype(int), 9)
    rows = []
    for k in range(10):
        inside = bucket == k
        n = int(inside.sum())
        if n:
            games = data[inside, 4]
            rows.append((k, n, len(np.unique(games)), float(predicted[inside].mean()), float(observed[inside].mean()),
                         standard_error_over_games(observed[inside] - predicted[inside], games)))
    return rows


def print_calibration(model, data, name, out):
    misses = 0
    for column, side in ((0, "W"), (2, "L")):
        out.write("\ncalibration on the %s games by predicted %s:\n" % (name, side))
        out.write("  bucket     positions  games  predicted  observed  difference  standard error\n")
        for k, n, games, predicted, observed, error in calibration(model, data, column):
            judged = n >= MIN_BUCKET
            miss = judged and abs(observed - predicted) > TOLERANCE
            misses += miss
            out.write("  %.1f-%.1f  %10d  %5d  %9.3f  %8.3f  %+9.3f  %14.3f%s\n"
                      % (k / 10, (k + 1) / 10, n, games, predicted, observed, observed - predicted, error,
                         "  MISS" if miss else "" if judged else "  (too few to judge)"))
    out.write("\n%s: every bucket of at least %d positions within %.0f points\n"
              % ("calibrated" if not misses else "NOT calibrated (%d misses)" % misses, MIN_BUCKET, 100 * TOLERANCE))
    return misses


def describe(name, kept, left_out, read, out):
    out.write("%s games: %d read, %d kept (%s); left out: %s\n"
              % (name, read, sum(kept.values()), ", ".join("%s %d" % kv for kv in sorted(kept.items())),
                 ", ".join("%s %d" % kv for kv in sorted(left_out.items())) or "none"))


def describe_positions(name, part, out):
    out.write("positions %s: %d (wins %d, draws %d, losses %d for the mover)\n"
              % (name, len(part), (part[:, 2] == 1).sum(), (part[:, 2] == 0).sum(), (part[:, 2] == -1).sum()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("games", nargs="+")
    parser.add_argument("--check", nargs="*", default=[], help="games to check the model on only, never fitted")
    parser.add_argument("--degree", type=int, default=2, help="degree of the polynomials a and b")
    parser.add_argument("--material-min", type=int, default=6)
    parser.add_argument("--material-max", type=int, default=78)
    parser.add_argument("--plain", action="store_true", help="the score as it is, not compressed")
    parser.add_argument("--skip-plies", type=int, default=0, help="leave out each game's first plies")
    parser.add_argument("--opponents", default="self",
                        help="the games against these (comma-separated names as in the data, or all)")
    parser.add_argument("--model", help="read the constants from this source file instead of fitting")
    parser.add_argument("--evaluation", choices=EVALUATIONS, default="network",
                        help="whose model --model reads")
    args = parser.parse_args()
    out = sys.stdout
    opponents = None if args.opponents == "all" else args.opponents.split(",")

    games = read_games(args.games)
    kept, left_out, data = load(games, args.skip_plies, opponents)
    describe("fitted", kept, left_out, len(games), out)
    train, held = data[data[:, 3] == 0], data[data[:, 3] == 1]
    describe_positions("fit", train, out)
    describe_positions("held out", held, out)
    checked = None
    if args.check:
        check_games = read_games(args.check)
        kept, left_out, checked = load(check_games, args.skip_plies, opponents, checked=True)
        describe("check", kept, left_out, len(check_games), out)
        describe_positions("checked", checked, out)

    if args.model:
        model = read_model(args.model, args.evaluation)
    else:
        model = fit(train, args.degree, args.material_min, args.material_max, not args.plain)
    out.write("\nmaterial clamped to [%g, %g], x = ln(m / %g)\n" % (model.material_min, model.material_max, START_MATERIAL))
    out.write(".centre = {%s},\n" % ", ".join("%.3f" % v for v in model.a))
    out.write(".spread = {%s},\n" % ", ".join("%.3f" % v for v in model.b))
    out.write(".score_scale = %.1f\n" % model.score_scale)
    for m in (6, 10, 14, 20, 30, 40, 50, 60, 70, 78):
        x = model.x(m)
        out.write("  material %2d: a %7.1f  b %6.1f\n"
                  % (m, np.polyval(model.a[::-1], x), np.polyval(model.b[::-1], x)))
    out.write("mean negative log-likelihood: fit %.4f, held out %.4f%s\n"
              % (negative_log_likelihood(model, train), negative_log_likelihood(model, held),
                 "" if checked is None else ", checked %.4f" % negative_log_likelihood(model, checked)))
    misses = print_calibration(model, held, "held-out", out)
    if checked is not None:
        misses += print_calibration(model, checked, "check", out)
    sys.exit(1 if misses else 0)


if __name__ == "__main__":
    main()
