#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/position.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "shell/config.h"
#include "tests/search/mate_check.h"
#include "tests/uci/engine_setup.h"
#include "uci/varnik_uci.h"

namespace varnik::uci {
namespace {

using namespace std::chrono_literals;

// Keeps what the adapter tells the GUI, from any thread.
class recording_gui : public gui_interface {
 public:
  // The pointer is borrowed and, unlike the records, not guarded by the mutex, so it has to be set
  // before a search thread exists.
  void set_engine_interface(engine_interface* engine) override { engine_ = engine; }
  void tell_best_move(const std::string& best_move, const std::string& ponder_move) override {
    std::lock_guard lock(mutex_);
    // Both moves go into one string, for example "e2e4 ponder e7e5". Tests that care only about
    // the move compare the first four characters.
    best_moves_.push_back(ponder_move.empty() ? best_move : best_move + " ponder " + ponder_move);
    // Only a best move wakes a waiter. Info lines and complaints cannot be waited for, so tests
    // read them after a best move or after stop().
    changed_.notify_all();
  }
  void tell_info(const info_list& info) override {
    std::lock_guard lock(mutex_);
    infos_.push_back(info);
  }
  void complain(const std::string& line) override {
    std::lock_guard lock(mutex_);
    complaints_ += line + '\n';
  }

  // Waits until at least `count` best moves arrived; returns them all.
  std::vector<std::string> wait_for_best_moves(std::size_t count, std::chrono::milliseconds timeout = 20s) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so a best move that came earlier is not missed. On
    // timeout the result is ignored and the shorter list goes back, which is why callers check its
    // size.
    changed_.wait_for(lock, timeout, [&] { return best_moves_.size() >= count; });
    return best_moves_;
  }
  std::vector<std::string> best_moves() {
    std::lock_guard lock(mutex_);
    return best_moves_;
  }
  std::vector<info_list> infos() {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so a test can walk it while a search is still adding
    // lines.
    return infos_;
  }
  // Every complaint so far, each line ended; taking them starts the record anew.
  std::string take_complaints() {
    std::lock_guard lock(mutex_);
    return std::exchange(complaints_, {});
  }
  engine_interface* engine() const { return engine_; }

 private:
  // Guards the three records below; engine_ stays outside it.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> best_moves_;
  std::vector<info_list> infos_;
  std::string complaints_;
  engine_interface* engine_ = nullptr;
};

// Returns the first value stored under the key, or an empty string when there is none. Comparing
// with "0" therefore also proves that the key is present. Score keys contain a blank: "score cp"
// is one key.
std::string value_of(const info_list& info, const std::string& key) {
  for (const auto& [k, v] : info)
    if (k == key) return v;
  return "";
}

class uci_adapter : public ::testing::Test {
 protected:
  // The settings are filled in before the engine is built from them. One thread and small tables
  // keep each test light, and the missing directory rules out a book until a derived fixture
  // supplies one.
  uci_adapter() {
    testing::init_tables_once();
    conf_.thread_count = 1;
    conf_.memory = 4;
    conf_.pawn_hash_size = 1;
    conf_.use_book = false;
    conf_.program_dir = "/nonexistent/";
    gui_ = std::make_shared<recording_gui>();
    engine_ = std::make_unique<varnik_uci>(conf_, gui_);
  }

  // A "go" as the protocol layer builds it: the limits the command gives, and its clock, none
  // when it gives none.
  search_limits request(int depth = 0, bool infinite = false) {
    search_limits r;
    r.depth = depth;
    r.infinite = infinite;
    return r;
  }
  void go(const search_limits& limits, duration each_clock = duration::infinity()) {
    reported_clock clock;
    clock.wtime = clock.btime = each_clock;
    engine_->go(limits, clock);
  }
  void go_clock(std::uint64_t ms, bool ponder = false) {
    search_limits limits = request();
    limits.ponder = ponder;
    go(limits, duration::milliseconds(ms));
  }
  void go_depth(int depth, bool infinite = false) { go(request(depth, infinite)); }

  // Members are destroyed in reverse order, so the engine goes first, while the settings and the
  // recorder it works with still exist. Keep engine_ declared last.
  config conf_;
  std::shared_ptr<recording_gui> gui_;
  std::unique_ptr<varnik_uci> engine_;
};

TEST_F(uci_adapter, attaches_itself_and_reports_its_settings) {
  EXPECT_EQ(gui_->engine(), engine_.get());
  EXPECT_EQ(engine_->author(), "Quelmor");
  EXPECT_EQ(engine_->name().rfind("Varnik", 0), 0u);
  EXPECT_EQ(engine_->settings().table_mib, 4);  // the command line's record
  engine_->set_option("Hash", "64");
  EXPECT_EQ(engine_->settings().table_mib, 64);
  EXPECT_FALSE(engine_->settings().own_book);  // no book file in that directory
  engine_->set_option("OwnBook", "true");
  EXPECT_FALSE(engine_->settings().own_book);
}

TEST_F(uci_adapter, settings_changed_during_a_search_apply_to_the_next_one) {
  go_depth(0, true);
  engine_->set_option("Threads", "2");
  engine_->set_option("UCI_Chess960", "true");
  engine_->set_option("MultiPV", "2");
  EXPECT_EQ(engine_->settings().threads, std::min<std::int64_t>(2, max_thread_count()));
  EXPECT_TRUE(engine_->settings().chess960);
  engine_->stop();
  for (const info_list& info : gui_->infos()) EXPECT_EQ(value_of(info, "multipv"), "1");
  go_depth(2);
  ASSERT_EQ(gui_->wait_for_best_moves(2).size(), 2u);
  // The last line is the search's totals, for the best line; the one before it the second line.
  const std::vector<info_list> infos = gui_->infos();
  EXPECT_EQ(value_of(infos[infos.size() - 2], "multipv"), "2");
}

TEST_F(uci_adapter, moves_stop_at_the_first_illegal_one) {
  engine_->set_position("");
  // The first e2e4 is played and the second is illegal, so reading ends there. Were e7e5 played as
  // well, White would be to move and the checks on to_move() below would turn round.
  engine_->make_moves("e2e4   e2e4 e7e5");
  const std::string err = gui_->take_complaints();
  EXPECT_NE(err.find(": e2e4\n"), std::string::npos) << err;
  EXPECT_NE(engine_->to_move("e7e5"), no_move);  // black to move after e2e4 alone
  EXPECT_EQ(engine_->to_move("e2e4"), no_move);
  EXPECT_EQ(engine_->to_move("zz"), no_move);
}

TEST_F(uci_adapter, rejected_fen_keeps_the_previous_game) {
  engine_->set_position("");
  engine_->make_moves("e2e4");
  for (const char* fen :
       {"garbage", "8/8/8/8 w - - 0 1", " ", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"}) {
    EXPECT_FALSE(engine_->set_position(fen)) << fen;  // the protocol layer says so
    EXPECT_EQ(gui_->take_complaints(), "") << fen;
    EXPECT_NE(engine_->to_move("e7e5"), no_move) << fen;
  }
  EXPECT_TRUE(engine_->set_position("4k3/8/8/8/8/8/8/4K2R w K - 0 1"));
  EXPECT_NE(engine_->to_move("h1h8"), no_move);
}

TEST_F(uci_adapter, depth_limited_search_reports_lines_then_the_best_move) {
  go_depth(3);
  const auto best = gui_->wait_for_best_moves(1);
  ASSERT_EQ(best.size(), 1u);
  const auto infos = gui_->infos();
  ASSERT_FALSE(infos.empty());
  const info_list& last = infos.back();
  // Asserted, not just expected, since the fixed indexes below would otherwise read past the end.
  ASSERT_GE(last.size(), 7u);
  EXPECT_EQ(last[0].first, "depth");
  EXPECT_EQ(last[1].first, "seldepth");
  EXPECT_EQ(last[2].first, "nodes");
  EXPECT_EQ(last[3].first, "multipv");
  EXPECT_EQ(last.back().first, "pv");
  EXPECT_EQ(value_of(last, "depth"), "3");
  // Only the first four characters are compared, because the best move may carry a ponder move and
  // the line goes on after its first move.
  EXPECT_EQ(best[0].substr(0, 4), value_of(last, "pv").substr(0, 4));
  EXPECT_NE(value_of(last, "pv").back(), ' ');
}

TEST_F(uci_adapter, infinite_search_waits_for_stop) {
  go_depth(2, true);
  // Leaves a depth 2 search time to finish, so an answer sent too early would show up here.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(gui_->best_moves().empty());
  engine_->stop();
  // No wait is needed: stop() returns after the pending answer has been delivered.
  EXPECT_EQ(gui_->best_moves().size(), 1u);
  engine_->stop();  // nothing pending any more
  EXPECT_EQ(gui_->best_moves().size(), 1u);
}

// A program that reads the engine is shown no diagnostics on standard error unless it asks for
// them with "debug on".
TEST_F(uci_adapter, diagnostics_go_to_standard_error_only_after_debug_on) {
  go_clock(1000);
  ASSERT_EQ(gui_->wait_for_best_moves(1).size(), 1u);
  engine_->stop();
  EXPECT_EQ(gui_->take_complaints(), "");
  engine_->set_debug(true);
  go_clock(1000);
  ASSERT_EQ(gui_->wait_for_best_moves(2).size(), 2u);
  engine_->stop();
  const std::string err = gui_->take_complaints();
  EXPECT_NE(err.find("Time limit is "), std::string::npos) << err;
  EXPECT_NE(err.find("Elapsed: "), std::string::npos) << err;
  EXPECT_NE(err.find("Node stats:"), std::string::npos) << err;
}

TEST_F(uci_adapter, ponder_search_is_decided_by_ponderhit_or_stop) {
  engine_->set_debug(true);
  go_clock(2000, true);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(gui_->best_moves().empty());
  engine_->ponder_hit();
  EXPECT_EQ(gui_->wait_for_best_moves(1, 5s).size(), 1u);
  // The search thread writes its timing lines just after the best move: join it before reading them.
  engine_->stop();
  EXPECT_EQ(gui_->best_moves().size(), 1u);
  const std::string err = gui_->take_complaints();
  EXPECT_NE(err.find("Pondering...\n"), std::string::npos);
  EXPECT_NE(err.find("Elapsed: "), std::string::npos);

  go_clock(2000, true);
  std::this_thread::sleep_for(100ms);
  engine_->stop();
  EXPECT_EQ(gui_->best_moves().size(), 2u);
  // The ended ponder search can no longer be hit.
  engine_->ponder_hit();
  std::this_thread::sleep_for(200ms);
  engine_->stop();
  EXPECT_EQ(gui_->best_moves().size(), 2u);
}

// A finished game: every "go" gets the null move once, at once or (infinite, pondering) on
// "stop" or "ponderhit", after one report of the result.
TEST_F(uci_adapter, a_root_without_moves_answers_every_go_with_the_null_move) {
  const std::pair<const char*, const char*> roots[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "score mate"},  // mated
      {"7k/8/6QK/8/8/8/8/8 b - - 0 1", "score cp"},  // stalemated
  };
  for (const auto& [fen, score_key] : roots) {
    SCOPED_TRACE(fen);
    engine_->set_position(fen);
    std::size_t answers = gui_->best_moves().size();
    const std::size_t reports = gui_->infos().size();
    auto answered = [&](const char* how) {
      ++answers;
      EXPECT_EQ(gui_->wait_for_best_moves(answers, 5s).size(), answers) << how;
    };
    auto held_back = [&](const char* how) {
      std::this_thread::sleep_for(100ms);
      EXPECT_EQ(gui_->best_moves().size(), answers) << how;
    };
    go_depth(3);
    answered("depth");
    go_clock(100);
    answered("clock");
    go_depth(0, true);
    held_back("infinite");
    engine_->stop();
    answered("infinite, stop");
    go_clock(1000, true);
    held_back("ponder");
    engine_->stop();
    answered("ponder, stop");
    go_clock(1000, true);
    held_back("ponder");
    engine_->ponder_hit();
    answered("ponder, ponderhit");
    engine_->stop();
    EXPECT_EQ(gui_->best_moves().size(), answers) << "one answer for each go";
    for (const std::string& best : gui_->best_moves()) EXPECT_EQ(best, "0000");
    const auto infos = gui_->infos();
    ASSERT_EQ(infos.size(), reports + 6);  // one per search; the ponderhit searched twice
    for (std::size_t i = reports; i < infos.size(); ++i) {
      EXPECT_EQ(value_of(infos[i], "depth"), "0");
      EXPECT_EQ(value_of(infos[i], score_key), "0");
    }
  }
}

TEST_F(uci_adapter, searchmoves_restrict_the_root) {
  search_limits restricted = request(3);
  for (const char* token : {"a2a3", "h2h3"}) restricted.search_moves.insert(engine_->to_move(token));
  go(restricted);
  const auto best = gui_->wait_for_best_moves(1);
  ASSERT_EQ(best.size(), 1u);
  const std::string chosen = best[0].substr(0, 4);
  EXPECT_TRUE(chosen == "a2a3" || chosen == "h2h3") << best[0];
}

TEST_F(uci_adapter, node_limit_ends_the_search) {
  search_limits limits = request();
  limits.nodes = 20000;
  go(limits);
  ASSERT_EQ(gui_->wait_for_best_moves(1, 30s).size(), 1u);
  const auto infos = gui_->infos();
  EXPECT_LE(std::stoull(value_of(infos.back(), "nodes")), 21200u);
}

TEST_F(uci_adapter, mate_limit_ends_the_search_once_the_mate_is_found) {
  // A back-rank mate in one; a limit of two moves is already met by it.
  engine_->set_position("6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1");
  search_limits limits = request();
  limits.mate = 2;
  go(limits);
  ASSERT_EQ(gui_->wait_for_best_moves(1, 30s).size(), 1u);
  const auto infos = gui_->infos();
  EXPECT_EQ(value_of(infos.back(), "score mate"), "1");
}

TEST_F(uci_adapter, new_commands_end_a_running_search) {
  go_depth(0, true);
  std::this_thread::sleep_for(50ms);
  engine_->new_game();
  go_depth(0, true);
  engine_->set_position("");
  engine_->make_moves("e2e4");
  go_depth(0, true);
  engine_->quit();
  // After the join no thread can add to the record, so the check below is final: none of the three
  // ended searches may have sent a best move.
  engine_.reset();  // joins the search
  EXPECT_TRUE(gui_->best_moves().empty());
}

// Positions of games whose lines with a mate score did not show the mate. Some needed the table of
// an earlier search: then the position before is searched first (prime_depth), as in the game.
struct mate_case {
  const char* what;
  const char* fen;
  int prime_depth;  // 0: no earlier search
  const char* moves;  // from fen to the position searched
};

void PrintTo(const mate_case& c, std::ostream* out) { *out << c.what; }

class uci_mate_lines : public uci_adapter, public ::testing::WithParamInterface<mate_case> {};

TEST_P(uci_mate_lines, every_line_with_a_mate_score_shows_the_mate) {
  const mate_case& c = GetParam();
  position root;
  ASSERT_TRUE(parse_fen(false, c.fen, root));
  engine_->set_position(c.fen);
  if (c.prime_depth > 0) {
    go_depth(c.prime_depth);
    ASSERT_EQ(gui_->wait_for_best_moves(1).size(), 1u);
  }
  std::istringstream moves(c.moves);
  for (std::string token; moves >> token;) {
    move m = no_move;
    std::string error;
    ASSERT_TRUE(parse_move(root, token, m, error)) << token;
    apply_move(root, m);
  }
  engine_->make_moves(c.moves);
  const std::size_t earlier = gui_->infos().size();
  const std::size_t answers = gui_->best_moves().size();
  go_clock(2000);
  ASSERT_EQ(gui_->wait_for_best_moves(answers + 1).size(), answers + 1);
  const std::vector<info_list> infos = gui_->infos();
  int mate_lines = 0;
  for (std::size_t i = earlier; i < infos.size(); ++i) {
    const std::string mate = value_of(infos[i], "score mate");
    if (mate.empty()) continue;
    ++mate_lines;
    EXPECT_EQ(testing_support::mate_line_fault(root, std::stoi(mate), value_of(infos[i], "pv")), "")
        << "mate " << mate << " pv " << value_of(infos[i], "pv");
  }
  // Those that came from the table's mate score show it from their first line on.
  if (c.prime_depth > 0) {
    EXPECT_GT(mate_lines, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    games, uci_mate_lines,
    ::testing::Values(mate_case{"the first line of a search, its score from the table",
                                "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 8, "d5f6"},
                      mate_case{"a single legal move answered at once",
                                "6k1/2p3P1/2b1p2p/6q1/8/1P2P2P/8/5K2 b - - 5 44", 10, "g5g2"},
                      mate_case{"a long mate", "1R6/4r3/8/p1pB1k2/P1P1p3/1P2P3/6pr/5K2 w - - 0 64", 0, ""},
                      mate_case{"a mate after queening", "8/8/3n4/3k4/6K1/2b5/4pr2/2R5 b - - 3 85", 0, ""}));

// A book with one row: the start position, e2e4 (40) and d2d4 (35) in that order.
class uci_adapter_with_book : public uci_adapter {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnik_uci_book_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = std::string(pattern) + "/";
    const position start;
    std::vector<move> legal = calculate_moves(start);
    std::sort(legal.begin(), legal.end());
    auto index_of = [&](move m) {
      return static_cast<unsigned char>(std::find(legal.begin(), legal.end(), m) - legal.begin() + 1);
    };
    std::string bytes = {8, 0, 1, 0, 2, 0, 0, 0};  // header size 8, version 1, two entries a row
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((start.hash >> (8 * i)) & 0xff);
    for (const auto& [m, value] : {std::pair{encode_move(12, 28), 40}, std::pair{encode_move(11, 27), 35}}) {
      bytes += static_cast<char>(index_of(m));
      bytes += static_cast<char>(value & 0xff);
      bytes += static_cast<char>((value >> 8) & 0xff);
    }
    std::ofstream(dir_ + "varnik.book", std::ios::binary) << bytes;
    conf_.use_book = true;
    conf_.program_dir = dir_;
    engine_.reset();  // the book is looked for where the program starts
    engine_ = std::make_unique<varnik_uci>(conf_, gui_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void timed_go() { go_clock(60000); }

  std::string dir_;
};

TEST_F(uci_adapter_with_book, start_position_answers_from_the_book) {
  ASSERT_TRUE(engine_->settings().own_book);
  engine_->new_game();
  timed_go();
  const auto best = gui_->best_moves();  // written before go returns
  ASSERT_EQ(best.size(), 1u);
  EXPECT_TRUE(best[0] == "e2e4" || best[0] == "d2d4") << best[0];
  // No search: a line naming the book, then the move's report at depth 0.
  const auto infos = gui_->infos();
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(value_of(infos[0], "string"), "book move " + best[0] + " from " + dir_ + "varnik.book");
  EXPECT_EQ(value_of(infos[1], "depth"), "0");
  EXPECT_EQ(value_of(infos[1], "nodes"), "0");
  EXPECT_EQ(value_of(infos[1], "pv"), best[0]);
  EXPECT_NE(value_of(infos[1], "score cp"), "");
}

TEST_F(uci_adapter_with_book, book_only_early_in_a_game_from_the_start) {
  // Knights out and back: the start position again, after 28 and after 32 plies.
  std::string cycle = "g1f3 g8f6 f3g1 f6g8 ";
  std::string seven_cycles, eight_cycles;
  for (int i = 0; i < 7; ++i) seven_cycles += cycle;
  eight_cycles = seven_cycles + cycle;
  engine_->set_position("");
  engine_->make_moves(seven_cycles);
  timed_go();
  EXPECT_EQ(gui_->best_moves().size(), 1u);

  // A search reports from depth 1 on; a book move at depth 0.
  auto search_reports = [&] {
    const auto infos = gui_->infos();
    return std::count_if(infos.begin(), infos.end(), [](const info_list& info) {
      const std::string depth = value_of(info, "depth");
      return !depth.empty() && depth != "0";
    });
  };
  EXPECT_EQ(search_reports(), 0);
  engine_->set_position("");
  engine_->make_moves(eight_cycles);
  timed_go();
  engine_->stop();
  EXPECT_GT(search_reports(), 0);  // searched, not taken from the book

  const auto reports_before = search_reports();
  engine_->set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  timed_go();
  engine_->stop();
  EXPECT_GT(search_reports(), reports_before);  // a FEN never uses the book

  engine_->set_option("OwnBook", "false");
  EXPECT_FALSE(engine_->settings().own_book);
}

}  // namespace
}  // namespace varnik::uci
