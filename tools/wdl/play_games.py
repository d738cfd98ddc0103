#!/usr/bin/env python3
"""Games for the win/draw/loss model: Varnik against itself and against Debian's engines at a fast
clock, with every Varnik move's reported score, the material on the board, the ply and, once the
game is over, its result written as one JSON line per game.

    play_games.py path/to/varnik --games 1500 [--mix self:10,stockfish@2200:3,stockfish@2600:2,toga2:1]
                  [--base-ms 1000] [--inc-ms 10] [--parallel 5] [--hash 32] [--seed 1] [--no-adjudicate]
                  --out games.jsonl

The clocks, the refereeing by Varnik's console and the draw rules are bench/smp_match.py's. Each
game starts from a line of the default book cut after 4 to 10 plies, followed by one random
legal ply, so that no two games share their opening; game i's opening depends only on --seed and i.
The opponents take turns in the proportions of --mix (name@elo plays at UCI_LimitStrength), and
Varnik takes White in every other game against each opponent.

A line: {"game", "opponent", "varnik_white" (null in self-play), "result" (White's points),
"reason", "plies", "opening" (FEN), "moves" (Varnik's moves: [ply, side, score, material])};
a score is in centipawns from the mover's view, +-100000 for a mate, null when none was given;
material counts pawns 1, knights and bishops 3, rooks 5, queens 9 for both sides.

tools/wdl/data/games.jsonl.gz holds the games the classical evaluation's model was fitted to: a
first run with the default --mix (stopped after 1163 games), then `--mix self:1 --first 3000
--games 4000` (stopped after 3495), both at the default clock, Hash and seed, with the classical
evaluation. The network's (the default evaluation's) games: network-fit-adjudicated.jsonl.gz,
`--mix self:1 --games 2400` at the default seed; network-fit-played-out.jsonl.gz and
network-check.jsonl.gz, the games below and from index 2000 of `--mix self:1 --seed 2
--parallel 3 --no-adjudicate` (stopped after 3382 games), all at the default clock and Hash."""
import argparse
import json
import os
import random
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
from smp_match import OPENINGS, START, Engine, play_game, run_jobs  # noqa: E402

PIECE_MATERIAL = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9}
RANDOM_PLIES = 1


def material(fen):
    return sum(PIECE_MATERIAL.get(ch.lower(), 0) for ch in fen.split()[0])


def book_lines():
    lines = []
    with open(OPENINGS) as f:
        for row in f:
            words = row.split()
            if len(words) > 8 and words[0].isdigit():
                lines.append(words[1:])
    return lines


def legal_moves(referee, fen):
    referee.p.send("setboard " + fen)
    referee.p.send("moves")
    referee.p.send("fen")
    lines, _ = referee._until_fen()
    return [line.split()[0] for line in lines if line.startswith(" ") and line.strip()]


def opening_for(referee, lines, seed, index):
    """A book line's first 4 to 10 plies and a random legal ply after them (None: a line ended the
    game or failed to play, then the caller takes the next index's)."""
    rng = random.Random(seed * 1000003 + index)
    line = rng.choice(lines)
    fen = START
    for san in line[:rng.randint(4, 10)]:
        fen = referee.play(fen, san)
        if fen is None:
            return None
    for _ in range(RANDOM_PLIES):
        moves = legal_moves(referee, fen)
        if not moves:
            return None
        fen = referee.play(fen, rng.choice(moves))
        if fen is None:
            return None
    return fen if legal_moves(referee, fen) else None


def parse_mix(text):
    schedule = []
    for part in text.split(","):
        name, _, weight = part.partition(":")
        engine, _, elo = name.partition("@")
        schedule += [(engine, int(elo) if elo else 0)] * int(weight or 1)
    return schedule


def engine_path(name):
    path = shutil.which(name) or shutil.which(name, path="/usr/games")
    if path is None:
        raise SystemExit("%s is not installed (tools/install-bench-deps.sh installs it)" % name)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--games", type=int, default=1500)
    parser.add_argument("--first", type=int, default=0, help="index of the first game (to extend a run)")
    parser.add_argument("--mix", default="self:10,stockfish@2200:3,stockfish@2600:2,toga2:1")
    parser.add_argument("--base-ms", type=int, default=1000)
    parser.add_argument("--inc-ms", type=int, default=10)
    parser.add_argument("--parallel", type=int, default=5)
    parser.add_argument("--hash", type=int, default=32)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--no-adjudicate", dest="adjudicate", action="store_false",
                        help="play every game out instead of ending it when both sides agree on a large score")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    args.grace_ms = 0

    schedule = parse_mix(args.mix)
    paths = {name: engine_path(name) for name, _ in schedule if name != "self"}
    lines = book_lines()
    varnik_argv = [args.binary, "--nobook", "--threads", "1"]
    varnik_options = [("Threads", 1), ("Hash", args.hash)]
    out = open(args.out, "a", buffering=1)

    def play_one(referee, index):
        name, elo = schedule[index % len(schedule)]
        varnik_white = (index // len(schedule)) % 2 == 0
        seed_index = index
        opening = None
        while opening is None:
            opening = opening_for(referee, lines, args.seed, seed_index)
            seed_index += 1000000
        varnik = Engine(varnik_argv, "Varnik", varnik_options)
        if name == "self":
            opponent = Engine(varnik_argv, "Varnik (2)", varnik_options)
        else:
            options = [("Threads", 1), ("Hash", 16)]
            if elo:
                options += [("UCI_LimitStrength", "true"), ("UCI_Elo", elo)]
            opponent = Engine([paths[name]], name, options)
        white, black = (varnik, opponent) if varnik_white else (opponent, varnik)
        recorded = []
        own = {id(varnik)} | ({id(opponent)} if name == "self" else set())

        def on_move(engine, fen, ply, score):
            if id(engine) in own:
                recorded.append([ply, fen.split()[1], score, material(fen)])

        try:
            points, reason, plies, _ = play_game(white, black, referee, opening, args, on_move)
        finally:
            varnik.close()
            opponent.close()
        return {"game": index, "opponent": name + ("@%d" % elo if elo else ""),
                "varnik_white": None if name == "self" else varnik_white, "result": points,
                "reason": reason, "plies": plies, "opening": opening, "moves": recorded}

    def record(index, game, error):
        if error is not None:
            sys.stderr.write("game %d: aborted (%s)\n" % (index, error))
        else:
            out.write(json.dumps(game, separators=(",", ":")) + "\n")

    run_jobs(args.binary, range(args.first, args.first + args.games), args.parallel, play_one, record)


if __name__ == "__main__":
    main()
