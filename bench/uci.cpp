// Reply latencies of the UCI front-end and a fast game against the clock, measured on the real
// program through pipes. Usage: bench_uci [path/to/varnik]  (default: ../varnik beside this program)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// Uses steady_clock, which never jumps when the system time is set, so a difference is always real
// elapsed time.
double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// The engine as a child process with its three standard streams on pipes.
class engine_process {
 public:
  // Three pipes are made before the fork so that both processes inherit all six ends; each side
  // then closes the ends it does not use. A failed exec shows up only later, as end of file on the
  // output pipe.
  explicit engine_process(const std::string& path) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      // The originals must go once they are duplicated: if the child kept in[1], its own standard
      // input would never reach end of file after the parent closes that pipe.
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      execl(path.c_str(), path.c_str(), "--threads", "1", "--memory", "16", "--nobook", static_cast<char*>(nullptr));
      // _exit skips the exit handlers and stdio flushing of the parent's copied state, so buffered
      // output is not printed twice.
      _exit(127);
    }
    // The parent drops the child's ends. With out[1] still open here, read would never report end
    // of file after the engine exits, and wait_for would sit out its whole timeout.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    to_engine_ = in[1];
    from_engine_ = out[0];
    errors_ = err[0];
  }

  // The output pipes stay open until waitpid returns, so the engine can still write while it shuts
  // down. The wait has no time limit of its own.
  ~engine_process() {
    send("quit");
    close(to_engine_);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(from_engine_);
    close(errors_);
  }

  // The line and its newline go out in one write; a short or failed write aborts the benchmark, so
  // a measurement never continues after a lost command.
  void send(const std::string& line) {
    const std::string whole = line + '\n';
    if (write(to_engine_, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size())) std::abort();
  }

  // The next output line starting with prefix, or nothing when none arrives within timeout_ms.
  // Standard error is read along so that the engine never blocks on it.
  std::optional<std::string> wait_for(const std::string& prefix, double timeout_ms) {
    const auto start = clock_type::now();
    for (;;) {
      std::size_t end;
      // Lines that do not match are dropped for good, so callers must wait for replies in the
      // order the engine sends them. An incomplete last line stays in out_ for the next round or
      // call.
      while ((end = out_.find('\n')) != std::string::npos) {
        std::string line = out_.substr(0, end);
        out_.erase(0, end + 1);
        if (line.rfind(prefix, 0) == 0) return line;
      }
      const double left = timeout_ms - ms_since(start);
      if (left <= 0) return std::nullopt;
      pollfd fds[2] = {{from_engine_, POLLIN, 0}, {errors_, POLLIN, 0}};
      // Adding 1 rounds the wait up: with 0.4 ms left, poll gets 1 rather than 0 and does not
      // spin. A timeout or an interrupted call returns to the top, where the remaining time
      // decides.
      if (poll(fds, 2, static_cast<int>(left) + 1) <= 0) continue;
      char buffer[65536];
      // Any event counts, not just POLLIN, because a closed pipe may report only POLLHUP; the read
      // then returns 0 and ends the wait.
      if (fds[0].revents) {
        const ssize_t n = read(from_engine_, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        out_.append(buffer, static_cast<std::size_t>(n));
      }
      if (fds[1].revents) {
        const ssize_t n = read(errors_, buffer, sizeof buffer);
        if (n > 0) err_.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }

  // Searches only what wait_for has collected so far, over the whole life of the process.
  bool stderr_contains(const std::string& text) const { return err_.find(text) != std::string::npos; }

 private:
  pid_t pid_ = -1;
  int to_engine_ = -1, from_engine_ = -1, errors_ = -1;
  // Both buffers outlive a single wait_for call: out_ holds output not yet split into lines, err_
  // only grows.
  std::string out_, err_;
};

struct summary {
  double min, median, max;
};

// Takes a copy, so sorting leaves the caller's order alone. There must be at least one value; for
// an even count the upper middle one is the median, index 10 of 20.
summary summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

void print(const char* what, const summary& s) {
  std::printf("%-44s min %8.3f ms  median %8.3f ms  max %8.3f ms\n", what, s.min, s.median, s.max);
}

// For build/bench/bench_uci this gives build/bench/../varnik; a name without a slash gives
// ./../varnik, relative to the current directory.
std::string default_engine_path(const char* self) {
  std::string dir = self;
  const std::size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
  return dir + "/../varnik";
}

// Both sides played by the engine with 1 s + 10 ms each; returns false on a time loss.
bool fast_game(const std::string& path, int moves) {
  engine_process engine(path);
  engine.send("uci");
  if (!engine.wait_for("uciok", 5000)) return false;
  engine.send("debug on");  // the end of the game is told by the diagnostics
  engine.send("ucinewgame");
  std::string played;
  double clock[2] = {1000, 1000};
  double worst_margin = 1e9;
  int plies = 0;
  for (; plies < 2 * moves; ++plies) {
    const int side = plies % 2;
    engine.send("position startpos" + (played.empty() ? std::string() : " moves" + played));
    char go[128];
    std::snprintf(go, sizeof go, "go wtime %d btime %d winc 10 binc 10", static_cast<int>(clock[0]),
                  static_cast<int>(clock[1]));
    const auto start = clock_type::now();
    engine.send(go);
    const std::optional<std::string> best = engine.wait_for("bestmove", clock[side] + 2000);
    const double took = ms_since(start);
    if (!best) {
      // A mated or stalemated side gets no move; anything else is a hung search.
      const bool over = engine.stderr_contains("WINS") || engine.stderr_contains("DRAW");
      std::printf("game ended after %d plies (%s)\n", plies, over ? "mate or stalemate" : "NO REPLY");
      return over;
    }
    clock[side] -= took;
    worst_margin = std::min(worst_margin, clock[side]);
    if (clock[side] < 0) {
      std::printf("TIME LOSS at ply %d: %.1f ms over\n", plies + 1, -clock[side]);
      return false;
    }
    clock[side] += 10;
    played +=
        " " + best->substr(9, best->find(' ', 9) == std::string::npos ? std::string::npos : best->find(' ', 9) - 9);
  }
  std::printf("%-44s %d plies, clocks left %.0f / %.0f ms, smallest margin %.0f ms\n", "game at 1 s + 10 ms per side",
              plies, clock[0], clock[1], worst_margin);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // With the signal ignored, writing to an engine that has exited fails in send rather than
  // killing the benchmark by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  const std::string path = argc > 1 ? argv[1] : default_engine_path(argv[0]);
  if (access(path.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no engine at %s\n", path.c_str());
    return 1;
  }

  std::vector<double> uci_times, newgame_times, ready_times, movetime_times;
  for (int run = 0; run < 5; ++run) {
    // A fresh process per run gives 5 samples of the first two latencies, 250 of "isready" and 20
    // of the timed searches.
    engine_process engine(path);
    usleep(300000);  // the tables are filled at start-up, before the first line is read
    auto start = clock_type::now();
    engine.send("uci");
    if (!engine.wait_for("uciok", 5000)) return 1;
    uci_times.push_back(ms_since(start));
    // As GUIs do: a new game, then wait for the engine to have its tables ready.
    start = clock_type::now();
    engine.send("ucinewgame");
    engine.send("isready");
    if (!engine.wait_for("readyok", 5000)) return 1;
    newgame_times.push_back(ms_since(start));
    for (int i = 0; i < 50; ++i) {
      start = clock_type::now();
      engine.send("isready");
      if (!engine.wait_for("readyok", 5000)) return 1;
      ready_times.push_back(ms_since(start));
    }
    for (int i = 0; i < 4; ++i) {
      engine.send(i % 2 ? "position startpos moves e2e4" : "position startpos");
      start = clock_type::now();
      engine.send("go movetime 100");
      if (!engine.wait_for("bestmove", 5000)) return 1;
      // Only the excess over the requested time is kept, so a reply before 100 ms counts as
      // negative.
      movetime_times.push_back(ms_since(start) - 100);
    }
  }
  print("\"uci\" -> \"uciok\"", summarise(uci_times));
  print("\"ucinewgame\" + \"isready\" -> \"readyok\"", summarise(newgame_times));
  print("\"isready\" -> \"readyok\"", summarise(ready_times));
  print("\"go movetime 100\" -> bestmove, beyond 100 ms", summarise(movetime_times));
  return fast_game(path, 60) ? 0 : 1;
}
