"""End-to-end helper: drives the real varnik binary through pipes (Python 3 standard library only).

Every e2e script is run by CTest as ``python3 tests/e2e/test_<name>.py path/to/varnik``.

One-shot run::

    from varnik_e2e import run, binary, check, main
    r = run(binary(), ["--nobook"], "uci\\nquit\\n", timeout=30)
    r.stdout, r.stderr, r.status          # text, text, exit status (negative: killed by that signal)
    r.stdout_lines, r.stderr_lines        # the same split into lines, without line feeds

Interactive protocol transcript::

    with Session(binary(), ["--threads", "1"]) as s:
        s.send("uci")                               # writes one line (a line feed is added)
        s.expect(r"^uciok$", timeout=10)            # regex (re.MULTILINE) on new standard output;
                                                    # returns the re.Match, raises E2EError on timeout
        s.expect(r"Unknown", stream="stderr")       # the same on standard error
        s.send("quit")
        status = s.wait(timeout=10)                 # closes stdin, waits, returns the exit status
    s.stdout, s.stderr                              # everything read so far (also after the end)

``expect`` consumes output up to the end of its match; the next ``expect`` searches only what
follows. ``s.lines_until(regex)`` returns the lines read up to and including the matching line.
``s.drain(seconds)`` waits a moment and returns the new output not yet consumed.

Log files::

    with temp_dir() as d:                           # a fresh directory, removed afterwards
        log = os.path.join(d, "varnik.log")
        run(binary(), ["--logfile", log], "quit\\n")
        check_log_order(log, ["Varnik revision", "quit"])  # the texts appear in this order

Checks and the test runner::

    def test_something():
        check(cond, "message")                      # raises E2EError with the message
        check_equal(actual, expected, "what")
    if __name__ == "__main__":
        main(globals())                             # runs every test_* function of the script,
                                                    # prints PASS/FAIL each, exits 1 on a failure

The program runs in ``cwd`` (default: the current directory), with standard error kept apart
from standard output. When the environment variable VARNIK_E2E_EMULATOR is set (a cross build's
emulator command, e.g. ``qemu-arm -L /usr/arm-linux-gnueabihf``), the binary is started through it.
"""

import contextlib
import os
import queue
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

__all__ = [
    "E2EError", "Result", "Session", "binary", "run", "temp_dir", "read_log", "check_log_order",
    "check", "check_equal", "main",
]


class E2EError(AssertionError):
    """A failed check or an expectation that was not met in time."""


def _command(path, args):
    """The command line that starts the binary, through the emulator of a cross build if one is set."""
    emulator = shlex.split(os.environ.get("VARNIK_E2E_EMULATOR", ""))
    return emulator + [path] + list(args)


def binary():
    """The path of the varnik binary under test (the first script argument)."""
    if len(sys.argv) < 2:
        raise SystemExit("usage: %s path/to/varnik" % sys.argv[0])
    return os.path.abspath(sys.argv[1])


class Result:
    """Standard output, standard error and exit status of one finished run."""

    def __init__(self, stdout, stderr, status):
        self.stdout = stdout
        self.stderr = stderr
        self.status = status

    @property
    def stdout_lines(self):
        return self.stdout.splitlines()

    @property
    def stderr_lines(self):
        return self.stderr.splitlines()

    def __repr__(self):
        return "Result(status=%r, stdout=%r, stderr=%r)" % (self.status, self.stdout, self.stderr)


def run(path, args=(), stdin_text="", timeout=60, cwd=None):
    """Runs the binary with the arguments and the whole standard input text; returns a Result.

    ``stdin_text=None`` gives the program a closed (empty) standard input. On a timeout the
    process is killed and E2EError is raised with what it wrote so far.
    """
    proc = subprocess.Popen(_command(path, args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, cwd=cwd)
    try:
        out, err = proc.communicate((stdin_text or "").encode(), timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        raise E2EError("timed out after %ss: %r\nstdout: %r\nstderr: %r"
                       % (timeout, args, out.decode(errors="replace"), err.decode(errors="replace")))
    return Result(out.decode(errors="replace"), err.decode(errors="replace"), proc.returncode)


class _Stream:
    """Text read from one pipe by a background thread, with a consumed position."""

    def __init__(self, pipe):
        self.text = ""
        self.pos = 0
        self.closed = False
        self._chunks = queue.Queue()
        self._thread = threading.Thread(target=self._pump, args=(pipe,), daemon=True)
        self._thread.start()

    def _pump(self, pipe):
        while True:
            data = os.read(pipe.fileno(), 65536)
            if not data:
                break
            self._chunks.put(data)
        self._chunks.put(None)

    def collect(self, wait_seconds=0.0):
        """Moves newly read text into ``text``; waits up to wait_seconds for the first chunk."""
        pending = b""
        try:
            chunk = self._chunks.get(timeout=wait_seconds) if wait_seconds > 0 else self._chunks.get_nowait()
            while True:
                if chunk is None:
                    self.closed = True
                    break
                pending += chunk
                chunk = self._chunks.get_nowait()
        except queue.Empty:
            pass
        if pending:
            self.text += pending.decode(errors="replace")

    def join(self, timeout):
        self._thread.join(timeout)
        self.collect()


class Session:
    """An interactive run: send lines, wait for output by regular expression, then wait for the end."""

    def __init__(self, path, args=(), cwd=None):
        self.args = list(args)
        self.proc = subprocess.Popen(_command(path, self.args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, cwd=cwd)
        self._out = _Stream(self.proc.stdout)
        self._err = _Stream(self.proc.stderr)
        self.status = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._out.join(5)
        self._err.join(5)
        return False

    @property
    def stdout(self):
        self._out.collect()
        return self._out.text

    @property
    def stderr(self):
        self._err.collect()
        return self._err.text

    def send(self, line):
        """Writes one line (a line feed is appended) to the program's standard input."""
        try:
            self.proc.stdin.write((line + "\n").encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise E2EError("the program has ended; could not send %r\nstdout: %r\nstderr: %r"
                           % (line, self.stdout, self.stderr))

    def _stream(self, stream):
        if stream not in ("stdout", "stderr"):
            raise ValueError("stream must be 'stdout' or 'stderr'")
        return self._out if stream == "stdout" else self._err

    def expect(self, pattern, timeout=10, stream="stdout"):
        """Waits until the unconsumed output matches the regex (re.MULTILINE); returns the match.

        The output is consumed up to the end of the match. Raises E2EError on timeout or when the
        stream ends without a match.
        """
        s = self._stream(stream)
        regex = re.compile(pattern, re.MULTILINE)
        deadline = time.monotonic() + timeout
        while True:
            s.collect()
            m = regex.search(s.text, s.pos)
            if m:
                s.pos = m.end()
                return m
            remaining = deadline - time.monotonic()
            if remaining <= 0 or s.closed:
                why = "stream ended" if s.closed else "timed out after %ss" % timeout
                raise E2EError("%s waiting for %r on %s\nunread %s: %r\nstdout: %r\nstderr: %r"
                               % (why, pattern, stream, stream, s.text[s.pos:], self.stdout, self.stderr))
            s.collect(min(remaining, 0.05))

    def lines_until(self, pattern, timeout=10, stream="stdout"):
        """The complete lines from the current position up to and including the first matching line."""
        s = self._stream(stream)
        start = s.pos
        m = self.expect(r"^.*(?:%s).*$" % pattern, timeout, stream)
        return s.text[start:m.end()].strip("\n").split("\n")

    def drain(self, seconds=0.2, stream="stdout"):
        """Waits the given time and returns (and consumes) the output that arrived and was not consumed."""
        s = self._stream(stream)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            s.collect(min(0.05, max(0.0, end - time.monotonic())))
        text = s.text[s.pos:]
        s.pos = len(s.text)
        return text

    def close_input(self):
        """Closes the program's standard input (end of input)."""
        if not self.proc.stdin.closed:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass

    def wait(self, timeout=10):
        """Closes standard input, waits for the end and returns the exit status (killed: E2EError)."""
        self.close_input()
        try:
            self.status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise E2EError("the program did not end within %ss\nstdout: %r\nstderr: %r"
                           % (timeout, self.stdout, self.stderr))
        self._out.join(5)
        self._err.join(5)
        return self.status


@contextlib.contextmanager
def temp_dir():
    """A fresh temporary directory, removed with its contents afterwards."""
    d = tempfile.mkdtemp(prefix="varnik_e2e_")
    try:
        yield d
    finally:
        shutil.rmtree(d, ignore_errors=True)


def read_log(path):
    """The text of a log file ('' when it does not exist)."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def check_log_order(path, texts):
    """Checks that every text occurs in the log file, each after the previous one; returns the log."""
    log = read_log(path)
    pos = 0
    for text in texts:
        found = log.find(text, pos)
        if found < 0:
            raise E2EError("log %s lacks %r after position %d:\n%s" % (path, text, pos, log))
        pos = found + len(text)
    return log


def check(condition, message="check failed"):
    if not condition:
        raise E2EError(message)


def check_equal(actual, expected, what="value"):
    if actual != expected:
        raise E2EError("%s: expected %r, got %r" % (what, expected, actual))


def main(namespace):
    """Runs every function named test_* of the namespace (pass globals()); exits 1 if any fails."""
    tests = [(name, fn) for name, fn in sorted(namespace.items()) if name.startswith("test_") and callable(fn)]
    failures = 0
    for name, fn in tests:
        start = time.monotonic()
        try:
            fn()
            print("PASS %s (%.2fs)" % (name, time.monotonic() - start), flush=True)
        except Exception:  # every failure is reported, the other tests still run
            failures += 1
            print("FAIL %s" % name, flush=True)
            traceback.print_exc()
    print("%d of %d passed" % (len(tests) - failures, len(tests)), flush=True)
    sys.exit(1 if failures else 0)
