// Leaves per second of single-threaded perft (all moves per node), over the start position at
// depth 6 and the self-test suite, and the same counts by Debian's stockfish when it is installed.
// Each figure is the fastest of three runs.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/bench_tables.h"
#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "movegen/movegen_self_tests.h"
#include "movegen/perft.h"
#include "platform/timestamp.h"
#include "shell/config.h"

namespace {

using namespace varnik;

// One position to count, with the leaf count that both engines must reach for their times to be
// used.
struct perft_job {
  std::string fen;
  unsigned depth;
  std::uint64_t expected;
};

struct measurement {
  std::uint64_t leaves = 0;
  double seconds = 0;
  // Zero stands for "no time measured" and keeps the division defined; report tests for it before
  // it divides by a rate.
  double rate() const { return seconds > 0 ? static_cast<double>(leaves) / seconds : 0; }
};

// Suite positions at the deepest listed depth that stays below the budget of leaves.
std::vector<perft_job> suite_jobs(std::uint64_t leaf_budget) {
  std::vector<perft_job> jobs;
  for (const perft_case& entry : perft_suite()) {
    // expected[depth - 1] is the count at `depth`, so the loop looks one depth ahead. With 20,
    // 400, 8902, 197281, 4865609, 119060324 and a budget of 40000000 it stops at depth 5. Depth 1
    // is taken whatever its count, so each entry needs at least one.
    unsigned depth = 1;
    while (depth < entry.expected.size() && entry.expected[depth] <= leaf_budget) ++depth;
    jobs.push_back({entry.fen, depth, entry.expected[depth - 1]});
  }
  return jobs;
}

measurement run_own(const std::vector<perft_job>& jobs) {
  const config conf;
  perft_stack stack;
  measurement total;
  for (const perft_job& job : jobs) {
    const position p = parse_fen_or_abort(conf.chess960, job.fen);
    std::uint64_t leaves = 0;
    // The clock covers only the count, not the parsing of the FEN; the division by 1e6 takes ticks
    // as microseconds.
    const timestamp start = timestamp::now();
    perft_count<perft_mode::all>(stack, job.depth, p, leaves);
    total.seconds += static_cast<double>((timestamp::now() - start).ticks()) / 1e6;
    // A wrong count ends the whole program, since the speed of a faulty generator means nothing.
    if (leaves != job.expected) {
      std::cerr << "Wrong count for " << job.fen << " depth " << job.depth << ": " << leaves << std::endl;
      std::exit(1);
    }
    total.leaves += leaves;
  }
  return total;
}

// A stockfish child process on two pipes.
class reference_engine {
 public:
  static std::optional<reference_engine> start() {
    for (const char* path : {"/usr/games/stockfish", "/usr/bin/stockfish"}) {
      if (access(path, X_OK) == 0) return reference_engine(path);
    }
    return std::nullopt;
  }

  // The source is emptied so that its destructor neither sends "quit" nor closes streams that now
  // belong to the new object.
  reference_engine(reference_engine&& other) noexcept : pid_(other.pid_), to_(other.to_), from_(other.from_) {
    other.pid_ = -1;
    other.to_ = nullptr;
    other.from_ = nullptr;
  }
  reference_engine(const reference_engine&) = delete;
  reference_engine& operator=(const reference_engine&) = delete;
  reference_engine& operator=(reference_engine&&) = delete;

  // The child is told to quit and its input closed before the wait, which would otherwise block on
  // an engine still expecting commands. The test of pid_ matters because waitpid takes -1 as any
  // child.
  ~reference_engine() {
    if (to_) {
      send("quit");
      std::fclose(to_);
    }
    if (from_) std::fclose(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  bool ok() const { return pid_ > 0 && to_ && from_; }

  void send(const std::string& line) {
    // The stream to a pipe is buffered, so without the flush the command could stay here while
    // wait_for blocks on an answer to it.
    std::fputs((line + "\n").c_str(), to_);
    std::fflush(to_);
  }

  // Reads lines until one starts with the prefix; returns it (empty at end of output).
  std::string wait_for(const std::string& prefix) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, from_)) {
      const std::string line(buffer);
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return {};
  }

  // Wall-clock seconds of one "go perft", with the leaf count it reports.
  std::optional<measurement> perft(const std::string& fen, unsigned depth) {
    send("position fen " + fen);
    // The "readyok" shows that the position has been taken in, which keeps that work out of the
    // measured time.
    send("isready");
    if (wait_for("readyok").empty()) return std::nullopt;
    const timestamp start = timestamp::now();
    send("go perft " + std::to_string(depth));
    const std::string line = wait_for("Nodes searched:");
    const double seconds = static_cast<double>((timestamp::now() - start).ticks()) / 1e6;
    if (line.empty()) return std::nullopt;
    // "Nodes searched:" is 15 characters long; strtoull skips the blank after it and stops at the
    // line's end.
    return measurement{std::strtoull(line.c_str() + 15, nullptr, 10), seconds};
  }

 private:
  explicit reference_engine(const char* path) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0) return;
    if (pipe(from_child) != 0) {
      close(to_child[0]);
      close(to_child[1]);
      return;
    }
    // In each pipe, element 0 is the reading end and element 1 the writing end. The child takes
    // the first pipe as its standard input and the second as its standard output.
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      execl(path, path, static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit leaves alone the stdio buffers copied from the
      // parent, which exit would write a second time.
      _exit(127);
    }
    close(to_child[0]);
    // The parent must give up its copy of the writing end, or wait_for would never see the end of
    // output when the child stops.
    close(from_child[1]);
    to_ = fdopen(to_child[1], "w");
    from_ = fdopen(from_child[0], "r");
    send("uci");
    // A failed fork or exec shows up here as end of output, and pid_ = -1 then makes ok() false.
    if (wait_for("uciok").empty()) pid_ = -1;
    // One thread, to match the single-threaded count of run_own.
    send("setoption name Threads value 1");
  }

  pid_t pid_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};

std::optional<measurement> run_reference(reference_engine& engine, const std::vector<perft_job>& jobs) {
  measurement total;
  for (const perft_job& job : jobs) {
    const std::optional<measurement> one = engine.perft(job.fen, job.depth);
    // One failed or differing count discards the whole total, so a reference figure always covers
    // the same leaves as our own.
    if (!one || one->leaves != job.expected) return std::nullopt;
    total.leaves += one->leaves;
    total.seconds += one->seconds;
  }
  return total;
}

// The fastest of a few runs, so that a busy machine disturbs the figures less.
template <typename runner>
auto best_of(int runs, runner&& run) {
  auto best = run();
  for (int i = 1; i < runs; ++i) {
    auto next = run();
    // A plain measurement is always valid, while an optional one may be empty: an empty run never
    // replaces a good one, and any later run replaces an empty best. Comparing seconds alone is
    // fair because each run does the same jobs.
    if constexpr (std::is_same_v<decltype(best), measurement>) {
      if (next.seconds < best.seconds) best = next;
    } else {
      if (!best || (next && next->seconds < best->seconds)) best = next;
    }
  }
  return best;
}

void report(const char* name, const measurement& own, const std::optional<measurement>& reference) {
  std::printf("%-28s leaves %12llu  %8.3f s  %8.2f M leaves/s", name, static_cast<unsigned long long>(own.leaves),
              own.seconds, own.rate() / 1e6);
  if (reference) {
    // The ratio is our rate over stockfish's: 300 against 200 M leaves/s prints 1.50, so above 1
    // we are faster.
    std::printf("  | stockfish %8.3f s  %8.2f M leaves/s  ratio %.2f", reference->seconds, reference->rate() / 1e6,
                reference->rate() > 0 ? own.rate() / reference->rate() : 0.0);
  }
  std::printf("\n");
}

}  // namespace

int main() {
  // Must come before the child starts: writing to an engine that has died would otherwise kill
  // this program, whereas now the write merely fails and wait_for finds the end of output.
  signal(SIGPIPE, SIG_IGN);
  bench_support::init_tables();

  const std::vector<perft_job> start_job = {{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324}};
  const std::vector<perft_job> suite = suite_jobs(40000000);

  std::optional<reference_engine> engine = reference_engine::start();
  // Dropping an engine that failed its handshake lets the code below test only whether `engine` is
  // set.
  if (engine && !engine->ok()) engine.reset();
  if (!engine) std::printf("stockfish not installed: no reference figures\n");

  constexpr int runs = 3;
  const measurement own_start = best_of(runs, [&] { return run_own(start_job); });
  const std::optional<measurement> reference_start =
      best_of(runs, [&] { return engine ? run_reference(*engine, start_job) : std::optional<measurement>(); });
  report("start position, depth 6", own_start, reference_start);

  // The budget applies to each suite position separately, so the suite's total may be far above
  // 40000000 leaves.
  const measurement own_suite = best_of(runs, [&] { return run_own(suite); });
  const std::optional<measurement> reference_suite =
      best_of(runs, [&] { return engine ? run_reference(*engine, suite) : std::optional<measurement>(); });
  report("suite of 27 positions", own_suite, reference_suite);
  return 0;
}
