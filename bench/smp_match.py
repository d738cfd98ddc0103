#!/usr/bin/env python3
"""Strength check of the shared search: Varnik with several threads against Varnik with one,
both over UCI at the same time control. A third Varnik process in console mode referees:
it checks every move's legality, and its "moves" listing and FEN output decide mate,
stalemate and the draws; repetitions, the fifty-move count and bare material are tracked here.

    smp_match.py path/to/varnik [--games 100] [--threads 4] [--base-ms 5000] [--inc-ms 100]
                 [--parallel 2] [--out results.txt]

Each opening (from the default book's lines) is played twice, once with each colour."""
import argparse
import os
import queue
import re
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OPENINGS = os.path.join(HERE, "..", "book", "openings.txt")
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
FEN_LINE = re.compile(r"^[1-8pnbrqkPNBRQK]+(/[1-8pnbrqkPNBRQK]+){7} [wb] \S+ \S+")
MAX_PLIES = 300
ADJUDICATE_CP = 1000
ADJUDICATE_PLIES = 6


class Process:
    """A child with a background reader of its standard output (and standard error, when merged).
    arrival is when the line read last arrived, so that a busy driver does not count against a clock."""

    def __init__(self, args, merge_stderr=False):
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT if merge_stderr else subprocess.DEVNULL,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        self.arrival = 0.0
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def read(self, timeout):
        try:
            self.arrival, line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError("no answer")
        if line is None:
            raise EOFError("process ended")
        return line

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()
            self.proc.wait()


class Referee:
    """The console mode of the engine: legal moves and positions, nothing searched."""

    def __init__(self, binary):
        self.p = Process([binary, "--threads", "1", "--memory", "4", "--nobook"])
        self.p.send("force")

    def _until_fen(self):
        lines = []
        while True:
            line = self.p.read(30)
            if FEN_LINE.match(line):
                return lines, " ".join(line.split()[:4])
            lines.append(line)

    def play(self, fen, move):
        """The FEN after move, or None when the referee refuses the move."""
        self.p.send("setboard " + fen)
        self.p.send(move)
        self.p.send("fen")
        lines, after = self._until_fen()
        if any("Illegal" in line or "Error" in line for line in lines):
            return None
        return after

    def legal_move_count(self, fen):
        self.p.send("setboard " + fen)
        self.p.send("moves")
        self.p.send("fen")
        lines, _ = self._until_fen()
        return sum(1 for line in lines if line.startswith(" ") and line.strip())

    def in_check(self, fen):
        """The side to move is in check exactly when the position with the other side to move
        is refused as one where the side not to move is in check."""
        placement, side, castling, _ = fen.split()
        flipped = " ".join([placement, "b" if side == "w" else "w", castling, "-"])
        self.p.send("setboard " + flipped)
        self.p.send("setboard " + START)
        self.p.send("fen")
        lines, _ = self._until_fen()
        return any("side not to move is in check" in line for line in lines)

    def shows_mate(self, fen, mate, pv):
        """Whether pv, played from fen, is a line of legal moves that ends in checkmate after
        exactly the plies a mate score of mate moves says: 2N - 1 for a mate in N, 2N when mated."""
        if len(pv) != (2 * mate - 1 if mate > 0 else -2 * mate):
            return False
        for move in pv:
            fen = self.play(fen, move)
            if fen is None:
                return False
        return self.legal_move_count(fen) == 0 and self.in_check(fen)

    def close(self):
        self.p.close()


class Engine:
    """A UCI engine for one game: started, given its options, and readied as a GUI does."""

    def __init__(self, argv, name, options=()):
        self.name = name
        self.p = Process(argv)
        self.mate_lines = 0  # info lines with a mate score
        self.short_mate_lines = 0  # of those, lines shorter than the mate
        self.wrong_mate_lines = 0  # of those, lines that are not that mate (check_mate_lines)
        self.last_mate_lines = []  # (mate, pv) of the last search's lines with a mate score
        self.p.send("uci")
        self._wait_for("uciok")
        for option, value in options:
            self.p.send("setoption name %s value %s" % (option, value))
        self.p.send("ucinewgame")
        self.p.send("isready")
        self._wait_for("readyok")

    def _wait_for(self, word, timeout=30):
        while True:
            line = self.p.read(timeout)
            if line.split()[:1] == [word]:
                return line

    def go(self, start_fen, moves, wtime, btime, inc, movetime=0):
        """The move, the mover's score (None: none given) and the milliseconds from sending "go"
        to the arrival of the move; with movetime, a fixed time per move instead of the clocks."""
        command = "position fen %s 0 1" % start_fen
        if moves:
            command += " moves " + " ".join(moves)
        self.p.send(command)
        began = time.monotonic()
        if movetime:
            self.p.send("go movetime %d" % movetime)
        else:
            self.p.send("go wtime %d btime %d winc %d binc %d" % (wtime, btime, inc, inc))
        score = None
        self.last_mate_lines = []
        deadline_s = (movetime or max(wtime, btime)) / 1000.0 + 30
        while True:
            line = self.p.read(deadline_s)
            words = line.split()
            if words[:1] == ["info"] and "score" in words:
                i = words.index("score")
                kind, value = words[i + 1], int(words[i + 2])
                score = value if kind == "cp" else (100000 if value > 0 else -100000)
                if kind == "mate" and value != 0:
                    self.mate_lines += 1
                    pv = words[words.index("pv") + 1:] if "pv" in words else []
                    self.last_mate_lines.append((value, pv))
                    plies = len(pv)
                    # A mate in N moves takes 2N - 1 plies; being mated in N, 2N.
                    if plies < (2 * value - 1 if value > 0 else -2 * value):
                        self.short_mate_lines += 1
            elif words[:1] == ["bestmove"]:
                return words[1], score, (self.p.arrival - began) * 1000

    def close(self):
        self.p.close()


def placement_counts(fen):
    counts = {}
    for ch in fen.split()[0]:
        if ch.isalpha():
            counts[ch] = counts.get(ch, 0) + 1
    return counts


def bare_material(fen):
    counts = placement_counts(fen)
    others = {k: v for k, v in counts.items() if k not in "kK"}
    return not others or (sum(others.values()) == 1 and set(others) <= set("nNbB"))


def piece_at(fen, square):
    file, rank = ord(square[0]) - ord("a"), int(square[1])
    row = fen.split()[0].split("/")[8 - rank]
    f = 0
    for ch in row:
        if ch.isdigit():
            f += int(ch)
        else:
            if f == file:
                return ch
            f += 1
    return None


def play_game(white, black, referee, opening, args, on_move=None):
    """Plays one game from the opening with the clocks kept here (args.base_ms, args.inc_ms; a
    clock below -args.grace_ms loses on time), or with a fixed time per move (args.movetime_ms, when
    given: a move later than that and the mover's margin in args.movetime_margins loses on time).
    Returns (White's points: 1, 0.5 or 0, the reason, plies, each side's smallest clock margin in
    ms: the clock, or the time of the move, left when a move arrived).
    on_move(engine, fen, ply, score), when given, sees every move's searched position and the
    mover's last reported score before the move is played. With args.check_mate_lines, the
    referee plays out every line with a mate score and counts in the engine's wrong_mate_lines
    those that do not end in that mate."""
    clocks = {"w": args.base_ms, "b": args.base_ms}
    margins = {"w": float(args.base_ms), "b": float(args.base_ms)}
    fen = opening
    moves = []
    seen = {fen: 1}
    halfmoves = 0
    big_scores = []

    def end(white_points, reason):
        return white_points, reason, len(moves), margins

    while True:
        side = fen.split()[1]
        if referee.legal_move_count(fen) == 0:
            if referee.in_check(fen):
                return end(1 if side == "b" else 0, "mate")
            return end(0.5, "stalemate")
        if halfmoves >= 100:
            return end(0.5, "fifty moves")
        if bare_material(fen):
            return end(0.5, "bare material")
        if len(moves) >= MAX_PLIES:
            return end(0.5, "move limit")
        engine = white if side == "w" else black
        movetime = getattr(args, "movetime_ms", 0)
        if movetime:
            move, score, used = engine.go(opening, moves, 0, 0, 0, movetime)
            allowed = movetime + args.movetime_margins.get(engine.name, 0)
            margins[side] = min(margins[side], allowed - used)
            if used > allowed:
                return end(0 if side == "w" else 1, "time forfeit by " + engine.name)
            clocks[side] = args.base_ms
        else:
            move, score, used = engine.go(opening, moves, clocks["w"], clocks["b"], args.inc_ms)
            clocks[side] -= used
        if on_move is not None:
            on_move(engine, fen, len(moves), score)
        if getattr(args, "check_mate_lines", False):
            # Between moves, off both clocks.
            engine.wrong_mate_lines += sum(not referee.shows_mate(fen, mate, pv) for mate, pv in engine.last_mate_lines)
        if not movetime:
            margins[side] = min(margins[side], clocks[side])
            if clocks[side] < -args.grace_ms:
                return end(0 if side == "w" else 1, "time forfeit by " + engine.name)
            clocks[side] = max(clocks[side], 1) + args.inc_ms
        after = referee.play(fen, move)
        if after is None:
            return end(0 if side == "w" else 1, "illegal move %s by %s" % (move, engine.name))
        mover = piece_at(fen, move[:2])
        captured = sum(placement_counts(after).values()) < sum(placement_counts(fen).values())
        halfmoves = 0 if captured or (mover in ("p", "P")) else halfmoves + 1
        if captured or mover in ("p", "P"):
            seen = {}
        moves.append(move)
        fen = after
        seen[fen] = seen.get(fen, 0) + 1
        if seen[fen] >= 3:
            return end(0.5, "repetition")
        # Both sides agree on a decisive score for a while: the game is adjudicated (unless
        # args.adjudicate is false: then it is played out).
        if not getattr(args, "adjudicate", True):
            continue
        white_view = None if score is None else (score if side == "w" else -score)
        big_scores.append(white_view)
        recent = big_scores[-ADJUDICATE_PLIES:]
        if len(recent) == ADJUDICATE_PLIES and all(s is not None for s in recent):
            if all(s >= ADJUDICATE_CP for s in recent):
                return end(1, "adjudicated")
            if all(s <= -ADJUDICATE_CP for s in recent):
                return end(0, "adjudicated")


def play_threads_game(binary, referee, opening, strong_is_white, args):
    """Returns (result for the strong side: 1, 0.5 or 0, reason, plies)."""
    def varnik(threads, name):
        return Engine([binary, "--threads", str(threads), "--memory", "32", "--nobook"], name, [("Threads", threads)])

    return play_pair(varnik(args.threads, "%d threads" % args.threads), varnik(1, "1 thread"), referee, opening,
                     strong_is_white, args)


def play_pair(tested, other, referee, opening, tested_is_white, args):
    """One game of two started engines, which it closes; returns (result for the tested one: 1,
    0.5 or 0, reason, plies)."""
    white, black = (tested, other) if tested_is_white else (other, tested)
    try:
        white_points, reason, plies, _ = play_game(white, black, referee, opening, args)
        return (white_points if tested_is_white else 1 - white_points), reason, plies
    finally:
        tested.close()
        other.close()


def load_openings(count, plies, binary):
    rows = []
    with open(OPENINGS) as f:
        for line in f:
            words = line.split()
            if len(words) > plies and words[0].isdigit():
                rows.append(tuple(words[1:plies + 1]))
    unique = list(dict.fromkeys(rows))
    referee = Referee(binary)
    fens = []
    for line in unique:
        fen = START
        for san in line:
            fen = referee.play(fen, san)
            if fen is None:
                break
        if fen is not None and fen not in fens:
            fens.append(fen)
        if len(fens) == count:
            break
    referee.close()
    return fens


def run_jobs(binary, jobs, parallel, play_one, record):
    """Plays the jobs, parallel at a time, each worker with a referee of its own:
    play_one(referee, job) gives the outcome, and record(job, outcome, error) is called under a
    lock for each job; a job whose engine hung or crashed comes with its error instead."""
    waiting = queue.Queue()
    for job in jobs:
        waiting.put(job)
    lock = threading.Lock()

    def worker():
        referee = Referee(binary)
        while True:
            try:
                job = waiting.get_nowait()
            except queue.Empty:
                break
            try:
                outcome, error = play_one(referee, job), None
            except Exception as e:
                outcome, error = None, e
            with lock:
                record(job, outcome, error)
        referee.close()

    workers = [threading.Thread(target=worker) for _ in range(parallel)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()


def run_games(binary, games, opening_plies, parallel, play_one, record, first=0):
    """Plays the games first .. first + games - 1, parallel at a time, each opening (from the
    book's lines) twice, once with each colour for the side under test (games 2k and 2k+1 share
    opening k): play_one(referee, opening, tested_is_white) gives the outcome, and
    record(index, tested_is_white, outcome, error) is called under a lock for each game; a game
    whose engine hung or crashed comes with its error instead, not scored."""
    openings = load_openings((first + games + 1) // 2, opening_plies, binary)
    jobs = [(i, openings[(i // 2) % len(openings)], i % 2 == 0) for i in range(first, first + games)]
    run_jobs(binary, jobs, parallel, lambda referee, job: play_one(referee, job[1], job[2]),
             lambda job, outcome, error: record(job[0], job[2], outcome, error))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--base-ms", type=int, default=5000)
    parser.add_argument("--inc-ms", type=int, default=100)
    parser.add_argument("--grace-ms", type=int, default=500)
    parser.add_argument("--parallel", type=int, default=2)
    parser.add_argument("--plies", type=int, default=8)
    parser.add_argument("--out", default="-")
    args = parser.parse_args()

    out = sys.stdout if args.out == "-" else open(args.out, "a", buffering=1)
    tally = {"score": 0.0, "games": 0, "w": 0, "d": 0, "l": 0}

    def record(index, strong_white, outcome, error):
        if error is not None:
            out.write("game %d: aborted (%s)\n" % (index + 1, error))
            return
        result, reason, plies = outcome
        tally["games"] += 1
        tally["score"] += result
        tally["w" if result == 1 else "d" if result == 0.5 else "l"] += 1
        out.write("game %3d: %d threads %s, %s after %d plies (%s); %d threads %.1f/%d = %.1f%% (+%d =%d -%d)\n"
                  % (index + 1, args.threads, "white" if strong_white else "black",
                     {1: "won", 0.5: "drew", 0: "lost"}[result], plies, reason, args.threads,
                     tally["score"], tally["games"], 100.0 * tally["score"] / tally["games"],
                     tally["w"], tally["d"], tally["l"]))

    run_games(args.binary, args.games, args.plies, args.parallel,
              lambda referee, opening, strong_white: play_threads_game(args.binary, referee, opening, strong_white,
                                                                       args), record)
    if tally["games"]:
        out.write("final: %d threads scored %.1f/%d = %.1f%% (+%d =%d -%d) at %d+%d ms\n"
                  % (args.threads, tally["score"], tally["games"], 100.0 * tally["score"] / tally["games"],
                     tally["w"], tally["d"], tally["l"], args.base_ms, args.inc_ms))


if __name__ == "__main__":
    main()
