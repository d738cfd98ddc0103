#!/usr/bin/env python3
"""Soak test: whole games without a human, through every front-end of the engine.

    soak.py path/to/varnik [--games N] [--jobs J] [--seed S] [--kinds auto,uci,xboard]

Plays self-play games ("auto" at small depths), UCI games and XBoard games of the engine against
itself through pipes, with random legal time controls, random "go" parameters, random option
changes between games and "stop" / "ponderhit" / "isready" / "?" at random moments. After every
move a referee (the engine's own console in force mode, asked for its "moves long" listing)
checks that the move was legal; the driver keeps both clocks and checks that they were respected.
Stops by itself after the given number of games (or --max-seconds) and prints the counts of
crashes, hangs, illegal moves, time losses and protocol faults; exits 1 when any is not zero.
"""
import argparse
import os
import queue
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

SANITIZER_PATTERNS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                      "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer")
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
FAULT_KINDS = ("crashes", "hangs", "illegal moves", "time losses", "protocol faults", "sanitizer reports")


class Fault(Exception):
    """One counted finding; kind is one of FAULT_KINDS."""

    def __init__(self, kind, text):
        super().__init__(text)
        self.kind = kind


class Engine:
    """One engine process: lines of standard output through a queue, standard error scanned."""

    def __init__(self, argv, label):
        self.label = label
        # Standard error goes to a file: a pipe the driver drains late would stall the engine's
        # debug output and with it the engine's clock.
        fd, self.err_path = tempfile.mkstemp(prefix="varnik-soak-", suffix=".err")
        with os.fdopen(fd, "w") as err:
            self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=err, text=True, bufsize=1, errors="replace")
        self.lines = queue.Queue()
        self.stash = []  # passed-over lines a later expect may still need (a bestmove)
        self.transcript = []  # the last lines each way, for the report of a fault
        self.arrival = 0.0  # when the line the last expect returned arrived
        threading.Thread(target=self._read_out, daemon=True).start()

    def note(self, text):
        self.transcript = (self.transcript + [text])[-40:]

    def _read_out(self):
        for line in self.proc.stdout:
            if not line.startswith("info"):
                self.note("< " + line.rstrip("\n"))
            # Stamped on arrival, so that the driver's own delays do not count against the engine.
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    @property
    def tail(self):
        """The last lines of standard error."""
        try:
            with open(self.err_path, "rb") as f:
                f.seek(max(0, os.path.getsize(self.err_path) - 8192))
                return f.read().decode(errors="replace").splitlines()[-30:]
        except OSError:
            return []

    def sanitizer_lines(self):
        try:
            with open(self.err_path, errors="replace") as f:
                return [l.rstrip("\n") for l in f if any(p in l for p in SANITIZER_PATTERNS)]
        except OSError:
            return []

    def remove_error_file(self):
        try:
            os.remove(self.err_path)
        except OSError:
            pass

    def send(self, line):
        self.note("> " + line)
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            self.check_alive()
            raise Fault("crashes", f"{self.label}: input pipe closed at {line!r}")

    def check_alive(self):
        code = self.proc.poll()
        if code is not None:
            raise Fault("crashes", f"{self.label}: exited with {code}; last error lines: {self.tail[-5:]}")

    def expect(self, predicate, timeout, what):
        """The first line satisfying predicate; other lines are passed over, moves kept for later."""
        for i, (arrival, line) in enumerate(self.stash):
            if predicate(line):
                self.arrival = arrival
                return self.stash.pop(i)[1]
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                self.check_alive()
                raise Fault("hangs", f"{self.label}: no {what} within {timeout:.1f} s")
            try:
                arrival, line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                self.proc.wait(timeout=5)
                self.check_alive()
                raise Fault("crashes", f"{self.label}: output ended while waiting for {what}")
            if predicate(line):
                self.arrival = arrival
                return line
            if line.startswith("bestmove") or line.startswith("move "):
                self.stash.append((arrival, line))

    def quit(self, command="quit"):
        """Ends the process; a process that does not end by itself counts as hung."""
        try:
            self.send(command)
            self.proc.stdin.close()
        except (Fault, OSError):
            pass
        try:
            code = self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Fault("hangs", f"{self.label}: did not end after {command!r}")
        reports = self.sanitizer_lines()
        tail = self.tail
        self.remove_error_file()
        if reports:
            raise Fault("sanitizer reports", f"{self.label}: {reports[0]}")
        if code != 0:
            raise Fault("crashes", f"{self.label}: exit status {code}; last error lines: {tail[-5:]}")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.remove_error_file()


def looks_like_fen(line):
    return line.count("/") == 7 and " " in line and "Possible" not in line


class Referee:
    """The engine's console in force mode: lists legal moves and plays the moves of a game."""

    def __init__(self, program, chess960):
        self.engine = Engine([program, "--memory", "4", "--threads", "1", "--nobook", "force"], "referee")
        if chess960:
            self.engine.send("variant fischerandom")
        self.history = []

    def set_up(self, fen):
        self.engine.send("new")
        self.engine.send("force")
        self.engine.send("setboard " + fen)
        self.fen = self.current_fen()
        self.history = [" ".join(self.fen.split(" ")[:2])]
        self.reversible_plies = 0

    def current_fen(self):
        self.engine.send("fen")
        return self.engine.expect(looks_like_fen, 10, "FEN from the referee")

    def legal_moves(self):
        self.engine.send("moves long")
        self.engine.send("fen")
        moves = []
        self.engine.expect(lambda l: l.startswith("Possible moves:"), 10, "move listing")
        while True:
            line = self.engine.expect(lambda l: True, 10, "move listing")
            if looks_like_fen(line):
                return moves
            moves.append(line.strip())

    def play(self, text):
        """Plays one move; false when the referee refuses it."""
        before = self.fen
        self.engine.send(text)
        self.engine.send("fen")
        refused = False
        while True:
            line = self.engine.expect(lambda l: True, 10, "referee reply")
            if line.startswith("Illegal") or line.startswith("Error"):
                refused = True
            elif looks_like_fen(line):
                break
        self.fen = line
        if refused or line == before:
            return False
        board_before, board_after = before.split(" ")[0], line.split(" ")[0]
        pawns_or_count_changed = (sum(c.isalpha() for c in board_before) != sum(c.isalpha() for c in board_after) or
                                  pawn_squares(board_before) != pawn_squares(board_after))
        self.reversible_plies = 0 if pawns_or_count_changed else self.reversible_plies + 1
        self.history.append(board_after + " " + line.split(" ")[1])
        return True

    def draw_by_rule(self):
        board = self.fen.split(" ")[0]
        pieces = [c for c in board if c.isalpha() and c not in "Kk"]
        if len(pieces) == 0 or (len(pieces) == 1 and pieces[0] in "NBnb"):
            return "insufficient material"
        if self.reversible_plies >= 100:
            return "fifty moves"
        if self.history.count(self.history[-1]) >= 3:
            return "repetition"
        return None

    def close(self):
        self.engine.quit()


def pawn_squares(board):
    squares, index = [], 0
    for c in board:
        if c.isdigit():
            index += int(c)
        elif c != "/":
            if c in "Pp":
                squares.append((c, index))
            index += 1
    return squares


def chess960_start(rng):
    """A random Chess960 back rank: bishops on opposite colours, the king between the rooks."""
    rank = [None] * 8
    rank[rng.randrange(0, 8, 2)] = "b"
    rank[rng.randrange(1, 8, 2)] = "b"
    for piece in ("q", "n", "n"):
        free = [i for i in range(8) if rank[i] is None]
        rank[rng.choice(free)] = piece
    free = [i for i in range(8) if rank[i] is None]
    for i, piece in zip(free, ("r", "k", "r")):
        rank[i] = piece
    black = "".join(rank)
    return f"{black}/pppppppp/8/8/8/8/PPPPPPPP/{black.upper()} w KQkq - 0 1"


class Clock:
    """The driver's own clock of one side, in seconds."""

    def __init__(self, base, increment, moves_per_control):
        self.base, self.left, self.increment, self.per_control = base, base, increment, moves_per_control
        self.moves = 0

    def moves_to_go(self):
        return self.per_control - self.moves % self.per_control if self.per_control else 0

    def spend(self, elapsed, tolerance, label):
        self.left -= elapsed
        if self.left < -tolerance:
            raise Fault("time losses", f"{label}: clock at {self.left * 1000:.0f} ms after a move of "
                                       f"{elapsed * 1000:.0f} ms")
        self.left = max(self.left, 0.0) + self.increment
        self.moves += 1
        if self.per_control and self.moves % self.per_control == 0:
            self.left += self.base


class Soak:
    def __init__(self, args):
        self.args = args
        self.counts = {kind: 0 for kind in FAULT_KINDS}
        self.games = {"auto": 0, "uci": 0, "xboard": 0}
        self.plies = 0
        self.lock = threading.Lock()
        self.log_lines = []

    def record(self, kind, fault=None, plies=0):
        with self.lock:
            self.games[kind] += 1
            self.plies += plies
            if fault is not None:
                self.counts[fault.kind] += 1
                line = f"{kind} game {sum(self.games.values())}: {fault.kind}: {fault}"
                self.log_lines.append(line)
                print(line, flush=True)

    # ---- self-play -------------------------------------------------------------------------
    def auto_game(self, rng):
        depth = rng.randint(1, self.args.max_depth)
        moves = rng.randint(10, 60)
        argv = [self.args.program, "--depth", str(depth), "--moves", str(moves), "--memory", str(rng.choice((4, 8))),
                "--threads", str(rng.randint(1, self.args.max_threads)), "--nobook", "auto"]
        try:
            proc = subprocess.run(argv, capture_output=True, text=True, errors="replace", stdin=subprocess.DEVNULL,
                                  timeout=self.args.auto_timeout)
        except subprocess.TimeoutExpired:
            raise Fault("hangs", f"auto {' '.join(argv[1:])} did not finish in {self.args.auto_timeout} s")
        if any(p in proc.stderr for p in SANITIZER_PATTERNS):
            raise Fault("sanitizer reports", f"auto: {proc.stderr[-400:]}")
        if "NOT A VALID MOVE" in proc.stderr:
            raise Fault("illegal moves", f"auto {' '.join(argv[1:])} played an illegal move")
        if proc.returncode not in (0, 1) or (proc.returncode == 1 and "DRAW" not in proc.stderr):
            raise Fault("crashes", f"auto {' '.join(argv[1:])}: exit status {proc.returncode}: {proc.stderr[-300:]}")
        referee = Referee(self.args.program, False)
        try:
            referee.set_up(START_FEN)
            played = [t for t in proc.stdout.split() if not re.fullmatch(r"\d+\.", t)]
            for text in played:
                if not referee.play(text):
                    raise Fault("illegal moves", f"auto: move {text!r} refused by the referee")
            return len(played)
        finally:
            referee.close()

    # ---- UCI -------------------------------------------------------------------------------
    def uci_game(self, rng, engines, chess960):
        args = self.args
        fen = chess960_start(rng) if chess960 else START_FEN
        referee = Referee(args.program, chess960)
        try:
            return self._uci_game(rng, engines, referee, fen, chess960)
        finally:
            referee.close()

    def uci_setup(self, rng, engine, chess960):
        """Options change between games; every change is followed by isready."""
        engine.send("setoption name Hash value " + str(rng.choice((1, 2, 4, 8, 16))))
        engine.send("setoption name Threads value " + str(rng.randint(1, self.args.max_threads)))
        engine.send("setoption name MultiPV value " + str(rng.choice((1, 1, 1, 2, 3))))
        engine.send("setoption name OwnBook value " + rng.choice(("true", "false")))
        engine.send("setoption name Ponder value " + rng.choice(("true", "false")))
        engine.send("setoption name UCI_Chess960 value " + ("true" if chess960 else "false"))
        engine.send("ucinewgame")
        engine.send("isready")
        engine.expect(lambda l: l == "readyok", 20, "readyok after the options")

    def _uci_game(self, rng, engines, referee, fen, chess960):
        args = self.args
        for e in engines:
            self.uci_setup(rng, e, chess960)
        referee.set_up(fen)
        style = rng.choice(("clock", "clock", "movestogo", "movetime", "depth", "nodes"))
        base = rng.uniform(args.min_base, args.max_base)
        inc = rng.choice((0.0, 0.0, rng.uniform(0.0, 0.1)))
        per_control = rng.randint(5, 30) if style == "movestogo" else 0
        clocks = [Clock(base, inc, per_control), Clock(base, inc, per_control)]
        movetime = rng.randint(5, 80)
        depth = rng.randint(1, args.max_depth)
        nodes = rng.randint(1, 20000)
        ponder = rng.random() < 0.4
        moves = []
        pondering = [None, None]  # per side: the move the engine ponders on
        side = 0 if " w " in fen else 1
        position_cmd = "position startpos" if fen == START_FEN and rng.random() < 0.5 else "position fen " + fen
        for ply in range(args.max_plies):
            legal = referee.legal_moves()
            if not legal or referee.draw_by_rule():
                break
            engine, clock = engines[side], clocks[side]
            go = self.go_command(rng, style, clocks, side, movetime, depth, nodes)
            hit = False
            if pondering[side] is not None:
                # The engine ponders on our last move's predicted reply.
                predicted = pondering[side]
                pondering[side] = None
                if moves and moves[-1] == predicted:
                    hit = True
                    start = time.monotonic()
                    engine.send("ponderhit")
                else:
                    engine.send("stop")
                    engine.expect(lambda l: l.startswith("bestmove"), 5, "bestmove after stopping a ponder search")
            if not hit:
                engine.send(position_cmd + (" moves " + " ".join(moves) if moves else ""))
                if rng.random() < 0.1:
                    engine.send("isready")
                    engine.expect(lambda l: l == "readyok", 5, "readyok before go")
                start = time.monotonic()
                engine.send(go)
            if rng.random() < 0.15:
                time.sleep(rng.uniform(0, 0.02))
                engine.send("isready")
                engine.expect(lambda l: l == "readyok", 5, "readyok during a search")
            stopped = False
            if style in ("depth", "nodes") and rng.random() < 0.2 or rng.random() < 0.05:
                time.sleep(rng.uniform(0, 0.05))
                engine.send("stop")
                stopped = True
            limit = (clock.left + 5.0 if style in ("clock", "movestogo") else
                     movetime / 1000 + 5.0 if style == "movetime" else args.search_timeout)
            line = engine.expect(lambda l: l.startswith("bestmove"), limit, "bestmove")
            elapsed = engine.arrival - start
            words = line.split()
            best = words[1] if len(words) > 1 else ""
            try:
                if style in ("clock", "movestogo") and not stopped:
                    clock.spend(elapsed, args.tolerance, f"uci {'wb'[side]}")
                elif style == "movetime" and not stopped and elapsed > movetime / 1000 + args.tolerance:
                    raise Fault("time losses", f"uci: movetime {movetime} ms took {elapsed * 1000:.0f} ms")
            except Fault as f:
                raise Fault(f.kind, f"{f} after {go!r}{' (ponderhit)' if hit else ''}; {timing_note(engine)}")
            if best not in legal and not (chess960 and referee_accepts_castle(best, legal)):
                time.sleep(0.1)
                raise Fault("illegal moves", f"uci: bestmove {best!r} not among {len(legal)} legal moves in "
                                             f"{referee.fen}; {'ponderhit' if hit else go!r}; moves {' '.join(moves)}; "
                                             f"engine errors: {engine.tail[-8:]}; transcript: {engine.transcript}")
            if not referee.play(best):
                raise Fault("illegal moves", f"uci: referee refused {best!r} in {referee.fen}")
            moves.append(best)
            self.check_ponder_move(words, referee)
            if ponder and "ponder" in words and not stopped:
                predicted = words[words.index("ponder") + 1]
                engine.send(position_cmd + " moves " + " ".join(moves + [predicted]))
                engine.send(self.go_command(rng, style, clocks, side, movetime, depth, nodes, ponder=True))
                pondering[side] = predicted
            side = 1 - side
        for s, e in enumerate(engines):
            if pondering[s] is not None:
                e.send("stop")
                e.expect(lambda l: l.startswith("bestmove"), 5, "bestmove after stopping at the end")
        return len(moves)

    def check_ponder_move(self, words, referee):
        if "ponder" not in words:
            return
        index = words.index("ponder") + 1
        if index >= len(words):
            raise Fault("protocol faults", f"uci: ponder without a move: {' '.join(words)}")
        # The ponder move must be legal after the best move.
        legal_after = referee.legal_moves()
        if words[index] not in legal_after and not referee_accepts_castle(words[index], legal_after):
            raise Fault("illegal moves", f"uci: ponder move {words[index]!r} not legal in {referee.fen}")

    def go_command(self, rng, style, clocks, side, movetime, depth, nodes, ponder=False):
        parts = ["go"]
        if ponder:
            parts.append("ponder")
        if style in ("clock", "movestogo"):
            parts += ["wtime", str(int(clocks[0].left * 1000)), "btime", str(int(clocks[1].left * 1000))]
            if clocks[0].increment or rng.random() < 0.3:
                parts += ["winc", str(int(clocks[0].increment * 1000)), "binc", str(int(clocks[1].increment * 1000))]
            if style == "movestogo":
                parts += ["movestogo", str(clocks[side].moves_to_go())]
        elif style == "movetime":
            parts += ["movetime", str(movetime)]
        elif style == "depth":
            parts += ["depth", str(depth)]
        else:
            parts += ["nodes", str(nodes)]
        if rng.random() < 0.1 and style != "movetime":
            parts += ["depth", str(rng.randint(1, self.args.max_depth))]
        return " ".join(parts)

    # ---- XBoard ----------------------------------------------------------------------------
    def xboard_setup(self, rng, engine, level):
        """A new game; options change between games. After "new" the engine plays black."""
        engine.send("new")
        engine.send(rng.choice(("post", "nopost")))
        engine.send(rng.choice(("hard", "easy", "easy")))
        engine.send("random")
        engine.send("memory " + str(rng.choice((4, 8, 16))))
        engine.send("cores " + str(rng.randint(1, self.args.max_threads)))
        engine.send("option MultiPV=" + str(rng.choice((1, 1, 2))))
        engine.send(level)

    def xboard_game(self, rng, engines):
        referee = Referee(self.args.program, False)
        try:
            return self._xboard_game(rng, engines, referee)
        finally:
            referee.close()

    def _xboard_game(self, rng, engines, referee):
        args = self.args
        style = rng.choice(("level", "level", "incremental", "sd"))
        base_seconds = rng.randint(max(1, int(args.min_base)), max(1, int(args.max_base)))
        inc = rng.choice((0, 0, 1)) if style == "incremental" else 0
        per_control = rng.choice((0, 10, 40)) if style == "level" else 0
        depth = rng.randint(1, args.max_depth)
        level = (f"sd {depth}" if style == "sd" else
                 f"level {per_control} {base_seconds // 60}:{base_seconds % 60:02d} {inc}")
        clocks = [Clock(base_seconds, inc, per_control), Clock(base_seconds, inc, per_control)]
        for e in engines:
            self.xboard_setup(rng, e, level)
        referee.set_up(START_FEN)
        side, plies, last_move = 0, 0, None
        wanted = lambda l: (l.startswith("move ") or l.startswith("Illegal") or
                            (l.startswith("Error") and not l.endswith("): ?")))
        for _ in range(args.max_plies):
            legal = referee.legal_moves()
            if not legal or referee.draw_by_rule():
                break
            engine, clock = engines[side], clocks[side]
            if style != "sd":
                engine.send(f"time {max(0, int(clock.left * 100))}")
                engine.send(f"otim {max(0, int(clocks[1 - side].left * 100))}")
            start = time.monotonic()
            # White's engine starts with "go"; every other move is the opponent's, which the engine answers.
            engine.send("go" if last_move is None else last_move)
            moved_now = False
            if rng.random() < 0.05:
                time.sleep(rng.uniform(0, 0.05))
                engine.send("?")
                moved_now = True
            limit = clock.left + 5.0 if style != "sd" else args.search_timeout
            line = engine.expect(wanted, limit, "move")
            if not line.startswith("move "):
                raise Fault("protocol faults", f"xboard: {line!r} after {last_move!r}")
            elapsed = engine.arrival - start
            best = line.split()[1]
            if style != "sd" and not moved_now:
                try:
                    clock.spend(elapsed, args.tolerance, f"xboard {'wb'[side]}")
                except Fault as f:
                    raise Fault(f.kind, f"{f} under {level!r}; {timing_note(engine)}")
            if best not in legal:
                raise Fault("illegal moves", f"xboard: move {best!r} not among {len(legal)} legal moves in {referee.fen}")
            if not referee.play(best):
                raise Fault("illegal moves", f"xboard: referee refused {best!r}")
            last_move = best
            plies += 1
            side = 1 - side
        for e in engines:
            e.send("result 1/2-1/2 {soak game over}")
            e.send("force")
        return plies

    # ---- driver ----------------------------------------------------------------------------
    def play_one(self, kind, rng, session):
        if kind == "auto":
            return self.auto_game(rng)
        if kind == "uci":
            if session.get("uci") is None:
                engines = [Engine(self.engine_argv_rng(rng, "uci"), "uci white"),
                           Engine(self.engine_argv_rng(rng, "uci"), "uci black")]
                for e in engines:
                    e.send("uci")
                    e.expect(lambda l: l == "uciok", 20, "uciok")
                session["uci"] = engines
            return self.uci_game(rng, session["uci"], chess960=rng.random() < 0.1)
        if session.get("xboard") is None:
            engines = [Engine(self.engine_argv_rng(rng, "xboard"), "xboard white"),
                       Engine(self.engine_argv_rng(rng, "xboard"), "xboard black")]
            for e in engines:
                e.send("protover 2")
                e.expect(lambda l: l == "feature done=1", 20, "feature done=1")
            session["xboard"] = engines
        return self.xboard_game(rng, session["xboard"])

    def engine_argv_rng(self, rng, mode):
        # The mode either on the command line or as the first input line ("uci" is sent either way).
        argv = [self.args.program, "--memory", str(rng.choice((4, 8))), "--nobook"]
        return argv + [mode] if mode == "xboard" or rng.random() < 0.5 else argv

    def end_session(self, session, kind):
        engines = session.pop(kind, None)
        if not engines:
            return
        for e in engines:
            e.quit()

    def worker(self, index, tickets, deadline):
        rng = random.Random(self.args.seed * 1000 + index)
        session = {}
        kinds = self.args.kinds
        while time.monotonic() < deadline:
            try:
                number = tickets.get_nowait()
            except queue.Empty:
                break
            kind = kinds[number % len(kinds)]
            fault, plies = None, 0
            try:
                plies = self.play_one(kind, rng, session)
                # Processes live for a few games, then quit and are checked.
                if kind != "auto" and rng.random() < 0.25:
                    self.end_session(session, kind)
            except Fault as f:
                fault = f
                for e in session.pop(kind, None) or []:
                    e.kill()
            except Exception as e:  # a driver fault is reported as such, never hidden
                fault = Fault("protocol faults", f"driver: {type(e).__name__}: {e}")
                for e2 in session.pop(kind, None) or []:
                    e2.kill()
            self.record(kind, fault, plies)
        for kind in list(session):
            try:
                self.end_session(session, kind)
            except Fault as f:
                self.record(kind, f)
                self.games[kind] -= 1

    def run(self):
        tickets = queue.Queue()
        for n in range(self.args.games):
            tickets.put(n)
        deadline = time.monotonic() + self.args.max_seconds
        started = time.monotonic()
        threads = [threading.Thread(target=self.worker, args=(i, tickets, deadline)) for i in range(self.args.jobs)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        seconds = time.monotonic() - started
        total = sum(self.games.values())
        print(f"soak: {total} games ({self.games['auto']} auto, {self.games['uci']} uci, "
              f"{self.games['xboard']} xboard), {self.plies} plies in {seconds:.0f} s")
        for kind in FAULT_KINDS:
            print(f"soak: {kind}: {self.counts[kind]}")
        faults = sum(self.counts.values())
        print(f"soak: {total - faults} passed, {faults} failed")
        return 0 if faults == 0 and total > 0 else 1


def timing_note(engine):
    """The engine's own account of its last move's time, from its standard error."""
    notes = [l for l in engine.tail if l.startswith("Time limit") or l.startswith("Elapsed")]
    return "engine: " + " / ".join(notes[-2:]) if notes else "engine: no timing lines"


def referee_accepts_castle(text, legal):
    # Chess960 listings write castling as O-O / O-O-O; UCI writes the king onto its rook.
    return len(text) == 4 and ("O-O" in legal or "O-O-O" in legal)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--games", type=int, default=30)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seed", type=int, default=int(time.time()) % 100000)
    parser.add_argument("--kinds", default="auto,uci,xboard")
    parser.add_argument("--max-seconds", type=float, default=3600)
    parser.add_argument("--max-plies", type=int, default=200)
    parser.add_argument("--max-depth", type=int, default=4)
    parser.add_argument("--max-threads", type=int, default=2)
    parser.add_argument("--min-base", type=float, default=1.0, help="shortest base time, seconds")
    parser.add_argument("--max-base", type=float, default=5.0, help="longest base time, seconds")
    parser.add_argument("--tolerance", type=float, default=0.15, help="clock overrun allowed, seconds")
    parser.add_argument("--search-timeout", type=float, default=60, help="depth and node searches, seconds")
    parser.add_argument("--auto-timeout", type=float, default=300)
    args = parser.parse_args()
    args.kinds = [k for k in args.kinds.split(",") if k]
    print(f"soak: seed {args.seed}, {args.games} games, {args.jobs} jobs, kinds {','.join(args.kinds)}", flush=True)
    sys.exit(Soak(args).run())


if __name__ == "__main__":
    main()
