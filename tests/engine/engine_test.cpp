#include "engine/engine.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chess/fen.h"
#include "chess/position.h"
#include "eval/win_draw_loss.h"
#include "movegen/movegen.h"
#include "shell/config.h"
#include "tests/search/search_support.h"

namespace varnik {
namespace {

using namespace std::chrono_literals;

// Keeps what the engine tells, from any thread: the moves it chose, its lines and diagnostics.
class fake_listener : public engine_listener {
 public:
  void on_thought(const thought& line) override {
    std::lock_guard lock(mutex_);
    ++thoughts_;
    deepest_ = std::max(deepest_, line.depth);
    last_score_ = line.score;
    last_chances_ = line.wdl;
  }
  void on_move(const chosen_move& chosen) override {
    std::lock_guard lock(mutex_);
    moves_.push_back(chosen.best);
    changed_.notify_all();
  }
  void on_current_move(const position&, move, unsigned, bool) override {}
  void on_game_over(bool) override {}
  void on_diagnostic(const std::string& line) override {
    std::lock_guard lock(mutex_);
    diagnostics_ += line + '\n';
  }

  // Waits until at least count moves came; returns them all.
  std::vector<move> wait_for_moves(std::size_t count, std::chrono::milliseconds timeout = 20s) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return moves_.size() >= count; });
    return moves_;
  }
  std::vector<move> moves() {
    std::lock_guard lock(mutex_);
    return moves_;
  }
  unsigned thoughts() {
    std::lock_guard lock(mutex_);
    return thoughts_;
  }
  int deepest() {
    std::lock_guard lock(mutex_);
    return deepest_;
  }
  std::string diagnostics() {
    std::lock_guard lock(mutex_);
    return diagnostics_;
  }
  // The score of the last line and the chances it came with.
  std::pair<int, std::optional<win_draw_loss>> last_chances() {
    std::lock_guard lock(mutex_);
    return {last_score_, last_chances_};
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<move> moves_;
  unsigned thoughts_ = 0;
  int deepest_ = 0;
  int last_score_ = 0;
  std::optional<win_draw_loss> last_chances_;
  std::string diagnostics_;
};

config small_config() {
  config conf;
  conf.thread_count = 1;
  conf.memory = 4;
  conf.pawn_hash_size = 1;
  conf.use_book = false;
  conf.program_dir = "/nonexistent/";
  return conf;
}

search_limits to_depth(int depth) {
  search_limits limits;
  limits.depth = depth;
  return limits;
}

search_limits without_end() {
  search_limits limits;
  limits.infinite = true;
  return limits;
}

struct engine_fixture : ::testing::Test {
  engine_fixture() { testing_support::init_tables_once(); }
  engine_options options;
  config conf = small_config();
  fake_listener listener;
};

// A search for a move reports its lines, then one move, legal in the game, which it does not
// play unless told to.
TEST_F(engine_fixture, a_search_for_a_move_reports_lines_then_its_move) {
  for (const bool plays : {false, true}) {
    SCOPED_TRACE(plays);
    fake_listener heard;
    options.plays_own_moves = plays;
    engine eng(conf, heard, options);
    eng.think(to_depth(3), reported_clock());
    const std::vector<move> moves = heard.wait_for_moves(1);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_TRUE(is_legal_by_generation(position(), moves[0]));
    EXPECT_GE(heard.thoughts(), 2u);
    EXPECT_EQ(heard.deepest(), 3);
    eng.finish_search_now();
    EXPECT_EQ(eng.game().plies_played(), plays ? 1 : 0);
  }
}

// The four ends of a search: an infinite search holds its move until stop_and_report; abandoned,
// it reports nothing; move_now answers a search for a move and refuses analysis; a search ended by
// a new game reports its move as at its end.
TEST_F(engine_fixture, each_end_of_a_search_answers_as_its_name_says) {
  engine eng(conf, listener, options);
  eng.think(without_end(), reported_clock());
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(eng.move_now()) << "analysis has no move to give";
  eng.finish_search_now();
  EXPECT_TRUE(listener.moves().empty()) << "held for stop";
  eng.stop_and_report();
  EXPECT_EQ(listener.moves().size(), 1u);
  eng.stop_and_report();
  EXPECT_EQ(listener.moves().size(), 1u) << "one answer for each search";

  eng.think(without_end(), reported_clock());
  std::this_thread::sleep_for(50ms);
  eng.abandon_search();
  eng.stop_and_report();
  EXPECT_EQ(listener.moves().size(), 1u) << "an abandoned search reports nothing";

  eng.think(search_limits(), reported_clock());  // no limit at all: only move_now ends it
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(eng.move_now());
  EXPECT_EQ(listener.moves().size(), 2u) << "move_now returns once the move is reported";
  EXPECT_FALSE(eng.move_now());

  eng.think(search_limits(), reported_clock());
  std::this_thread::sleep_for(50ms);
  eng.new_game();
  EXPECT_EQ(listener.moves().size(), 3u);
}

// A ponder search holds its move; the hit makes it the search for the move, which answers by its
// limits; a ponder search ended by another command can no longer be hit.
TEST_F(engine_fixture, a_ponder_hit_turns_the_ponder_search_into_the_search_for_the_move) {
  engine eng(conf, listener, options);
  search_limits ponder = to_depth(4);
  ponder.ponder = true;
  eng.think(ponder, reported_clock());
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(listener.moves().empty());
  eng.ponder_hit();
  EXPECT_EQ(listener.wait_for_moves(1).size(), 1u);

  eng.think(ponder, reported_clock());
  eng.finish_search_now();
  eng.ponder_hit();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(listener.moves().size(), 1u) << "ended, so not hit";
  eng.stop_and_report();
  EXPECT_EQ(listener.moves().size(), 2u);
}

// The clock keeper learns the lag of the link from the clocks the GUI reports with each search,
// and a new game keeps it.
TEST_F(engine_fixture, what_the_clock_learned_of_the_link_outlives_a_new_game) {
  options.plays_own_moves = true;
  engine eng(conf, listener, options);
  reported_clock clock;
  clock.wtime = clock.btime = duration::seconds(60);
  search_limits quick = to_depth(1);
  eng.think(quick, clock);
  ASSERT_EQ(listener.wait_for_moves(1).size(), 1u);
  eng.finish_search_now();
  // Black's move, then white's clock as the GUI saw it: 300 ms less than the engine's own count.
  const std::vector<move> replies = calculate_moves(eng.game().current());
  eng.play(replies[0]);
  clock.wtime = eng.clock().own_clock() - duration::milliseconds(300);
  eng.think(quick, clock);
  ASSERT_EQ(listener.wait_for_moves(2).size(), 2u);
  eng.finish_search_now();
  EXPECT_EQ(eng.clock().lag(), duration::milliseconds(300));
  eng.new_game();
  EXPECT_EQ(eng.clock().lag(), duration::milliseconds(300));
  EXPECT_TRUE(eng.clock().own_clock().is_infinity());
}

// A line's chances are read from the games of the evaluation that scored it, and the two
// evaluations' models tell apart at the score of a knight up.
TEST_F(engine_fixture, a_line_shows_the_chances_its_own_evaluation_measured) {
  const position knight_up = testing_support::from_fen("4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - - 0 1");
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network);
    fake_listener heard;
    engine eng(conf, heard, options);
    ASSERT_EQ(eng.set_option("Use NNUE", network ? "true" : "false"), setting_outcome::set);
    ASSERT_EQ(eng.set_option("UCI_ShowWDL", "true"), setting_outcome::set);
    ASSERT_EQ(eng.network() != nullptr, network);
    eng.set_position(knight_up, false);
    eng.think(to_depth(4), reported_clock());
    ASSERT_EQ(heard.wait_for_moves(1).size(), 1u);
    eng.finish_search_now();
    const auto [score, chances] = heard.last_chances();
    ASSERT_TRUE(chances.has_value());
    const win_draw_loss_model& own = network ? network_wdl_model : classical_wdl_model;
    const win_draw_loss_model& other = network ? classical_wdl_model : network_wdl_model;
    EXPECT_EQ(chances->win, expected_win_draw_loss(score, knight_up, own).win) << score;
    EXPECT_EQ(chances->loss, expected_win_draw_loss(score, knight_up, own).loss) << score;
    EXPECT_NE(chances->win, expected_win_draw_loss(score, knight_up, other).win) << score;
  }
}

// The kilobytes of address space the process has mapped.
long mapped_kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmSize:" && status >> value) return value;
  }
  return -1;
}

void* do_nothing(void*) { return nullptr; }

// In a child with so little address space left that no thread stack fits, a search still answers:
// the engine says why and gives the move of one iteration, on the calling thread, without the
// helpers it was set to have. Exit status 0: it did; 77: the system started a thread all the
// same, so nothing was shown.
int search_without_threads() {
  config conf = small_config();
  fake_listener heard;
  // Room for the tables (5 MiB) and a little more, not for an 8 MiB stack.
  const long headroom_kib = 7 * 1024;
  const rlim_t limit = static_cast<rlim_t>(mapped_kib() + headroom_kib) * 1024;
  const rlimit address_space{limit, limit};
  if (setrlimit(RLIMIT_AS, &address_space) != 0) return 77;
  pthread_t probe;
  if (pthread_create(&probe, nullptr, do_nothing, nullptr) == 0) {
    pthread_join(probe, nullptr);
    return 77;
  }
  engine eng(conf, heard, engine_options{});
  if (eng.set_option("Threads", "4") != setting_outcome::set) return 4;
  eng.think(to_depth(6), reported_clock());
  const std::vector<move> moves = heard.wait_for_moves(1, 5s);
  if (moves.size() != 1 || !is_legal_by_generation(position(), moves[0])) return 1;
  if (heard.diagnostics().find("refused a thread") == std::string::npos) return 2;
  // The helpers are refused as well: the search runs with the threads it has, and says so.
  if (max_thread_count() > 1 && heard.diagnostics().find("Only 1 of 4 search threads") == std::string::npos) return 5;
  eng.think(without_end(), reported_clock());
  eng.stop_and_report();
  return heard.moves().size() == 2 ? 0 : 3;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;  // the sanitizers reserve more address space than any limit leaves
#else
constexpr bool sanitized = false;
#endif

// Set in the fresh process the test below starts: it has no thread stacks cached from earlier
// tests, which a new thread could take without any new memory.
constexpr const char* child_variable = "VARNIK_TEST_NO_THREADS";

TEST(engine_without_threads, child) {
  if (std::getenv(child_variable) == nullptr) GTEST_SKIP() << "run by the test below";
  testing_support::init_tables_once();
  std::fflush(nullptr);
  _exit(search_without_threads());
}

constexpr int cannot_start_again = 126;  // the exit status of a child whose exec failed

TEST(engine_without_threads, a_search_the_system_gives_no_thread_still_answers) {
  if (sanitized) GTEST_SKIP() << "an address space limit breaks the sanitizers";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv(child_variable, "1", 1);
    execl("/proc/self/exe", "tests_engine", "--gtest_filter=engine_without_threads.child", nullptr);
    _exit(cannot_start_again);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the system started a thread within the limit";
  // Under a user-mode emulator /proc/self/exe is the emulator, which cannot run the test alone.
  if (WEXITSTATUS(status) == cannot_start_again) GTEST_SKIP() << "the test binary could not be started again";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace varnik
