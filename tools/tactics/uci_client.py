"""A small UCI client over pipes (standard library only), shared by the tactical set's maker and its
runner. An engine is given as a command string, so that `env NAME=VALUE /path/varnik` works."""
import shlex
import subprocess
import threading

MATE = 32000


class EngineError(RuntimeError):
    pass


def parse_options(pairs):
    """["Name=Value", ...] as [(name, value)]; the name may hold spaces ("Use NNUE=true")."""
    options = []
    for pair in pairs:
        name, sep, value = pair.partition("=")
        if not sep or not name.strip():
            raise ValueError(f"not Name=Value: {pair!r}")
        options.append((name.strip(), value.strip()))
    return options


class Engine:
    def __init__(self, command, options=()):
        self.command = command
        self.process = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        for name, value in options:
            self.send(f"setoption name {name} value {value}")
        self.ready()

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def until(self, prefix):
        """The lines read up to and including the first that starts with prefix."""
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise EngineError(f"{self.command}: ended before {prefix!r}")
            lines.append(line.strip())
            if line.startswith(prefix):
                return lines

    def ready(self):
        self.send("isready")
        self.until("readyok")

    def search(self, fen, go):
        """(best move, {multipv: (score, first move)}) of `go <go>` from the FEN after a new game;
        the scores are the last reported for each line, in centipawns, mates as +-(MATE - plies)."""
        self.send("ucinewgame")
        self.ready()
        self.send(f"position fen {fen}")
        self.send(f"go {go}")
        lines = self.until("bestmove")
        best = lines[-1].split()[1] if len(lines[-1].split()) > 1 else "(none)"
        return best, last_lines(lines[:-1])

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def last_lines(info_lines):
    lines = {}
    for line in info_lines:
        words = line.split()
        if not words or words[0] != "info" or "score" not in words or "pv" not in words:
            continue
        if "lowerbound" in words or "upperbound" in words:
            continue
        at = words.index("score")
        kind, value = words[at + 1], int(words[at + 2])
        score = value if kind == "cp" else (MATE - 2 * value + 1 if value > 0 else -MATE - 2 * value)
        multipv = int(words[words.index("multipv") + 1]) if "multipv" in words else 1
        lines[multipv] = (score, words[words.index("pv") + 1])
    return lines


class Pool:
    """One engine per worker thread, started on first use."""

    def __init__(self, command, options):
        self.command, self.options = command, options
        self.local = threading.local()
        self.engines = []
        self.lock = threading.Lock()

    def engine(self):
        if not hasattr(self.local, "engine"):
            self.local.engine = Engine(self.command, self.options)
            with self.lock:
                self.engines.append(self.local.engine)
        return self.local.engine

    def forget(self):
        """Drops this thread's engine, if it has one (it died: an engine may refuse an odd position)."""
        self.local.__dict__.pop("engine", None)

    def close(self):
        for engine in self.engines:
            engine.close()
