// The reader against positions whose values the standard probing code gave, and against
// broken files and folders.
#include "tablebase/probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "search/root_moves.h"
#include "search/search_request.h"
#include "search/seen_positions.h"
#include "search/tablebase_use.h"
#include "tablebase/root_ranking.h"
#include "tablebase/tablebases.h"
#include "tests/chess/chess_tables.h"

namespace varnik::tb {
namespace {

namespace fs = std::filesystem;

const std::string committed_tables = VARNIK_SOURCE_DIR "/testdata/syzygy";

// The folder of the larger tables that are too big to commit.
std::string shared_tables() {
  const char* named = std::getenv("VARNIK_SYZYGY_DIR");
  return named != nullptr && *named != '\0' ? named : VARNIK_SOURCE_DIR "/../shared/syzygy";
}

// A position and the value and distance it must have.
struct known_values {
  const char* fen;
  int wdl;
  int dtz;
};

struct epd_case {
  std::string fen;
  int wdl;
  int dtz;
  std::string table;
};

std::vector<epd_case> read_cases() {
  std::vector<epd_case> cases;
  std::ifstream in(committed_tables + "/positions.epd");
  std::string line;
  while (std::getline(in, line)) {
    // FEN; wdl W; dtz D; SET
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string field; std::getline(parts, field, ';');) fields.push_back(field);
    if (fields.size() != 4) continue;
    epd_case c;
    c.fen = fields[0];
    c.wdl = std::stoi(fields[1].substr(fields[1].find("wdl") + 3));
    c.dtz = std::stoi(fields[2].substr(fields[2].find("dtz") + 3));
    c.table = fields[3].substr(fields[3].find_first_not_of(' '));
    cases.push_back(c);
  }
  return cases;
}

class ProbeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::init_chess_tables();
    tables = new tablebases;
    const std::string larger = fs::is_directory(shared_tables()) ? ":" + shared_tables() : "";
    tables->load(committed_tables + larger, [](const std::string& line) { problems.push_back(line); });
  }
  static void TearDownTestSuite() {
    delete tables;
    tables = nullptr;
  }
  static tablebases* tables;
  static std::vector<std::string> problems;
};

tablebases* ProbeTest::tables = nullptr;
std::vector<std::string> ProbeTest::problems;

TEST_F(ProbeTest, EveryPositionOfTheFileHasItsValueAndDistance) {
  const auto cases = read_cases();
  ASSERT_EQ(cases.size(), 800u);
  EXPECT_TRUE(problems.empty()) << problems.front();
  int checked = 0;
  std::vector<std::string> absent;
  for (const auto& c : cases) {
    for (const bool mirrored : {false, true}) {
      // The same position with the colours exchanged has the same values: it reads the other
      // side of every file.
      const std::string fen = mirrored ? mirror_fen(c.fen.substr(0, c.fen.rfind(" 0 1"))) : c.fen;
      position p;
      ASSERT_TRUE(parse_fen(false, fen, p)) << fen;
      const auto wdl = probe_wdl(*tables, p);
      if (!wdl) {
        absent.push_back(c.table);
        continue;
      }
      ++checked;
      EXPECT_EQ(*wdl, c.wdl) << fen << " (" << c.table << ")";
      const auto dtz = probe_dtz(*tables, p);
      EXPECT_EQ(dtz.value_or(-1000), c.dtz) << fen << " (" << c.table << ")";
    }
  }
  EXPECT_GE(checked, 2 * 700);  // every 3- and 4-piece table is committed
  if (!absent.empty())
    std::printf(
        "note: %zu of %zu probes not checked, their table is absent (the first: %s); "
        "VARNIK_SYZYGY_DIR names the folder of the 5-piece tables\n",
        absent.size(), 2 * cases.size(), absent.front().c_str());
}

TEST_F(ProbeTest, SummaryCountsTheTables) {
  const load_summary& summary = tables->summary();
  EXPECT_GE(summary.wdl_tables, 35);
  EXPECT_EQ(summary.dtz_tables, summary.wdl_tables);
  EXPECT_GE(summary.max_pieces, 4);
  EXPECT_NE(describe(summary).find("up to"), std::string::npos);
}

TEST_F(ProbeTest, PositionsOutsideTheTablesHaveNoAnswer) {
  for (const char* fen : {
           "r3k3/8/8/8/8/8/8/4K3 b q - 0 1",  // a castling right
           "4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1",  // more pieces than any table here
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       }) {
    position p;
    ASSERT_TRUE(parse_fen(false, fen, p));
    if (std::string(fen).find("PPP5") != std::string::npos && tables->max_pieces() >= 6) continue;
    EXPECT_FALSE(probe_wdl(*tables, p).has_value()) << fen;
    EXPECT_FALSE(probe_dtz(*tables, p).has_value()) << fen;
  }
}

// The rules the files leave to the prober: captures, en passant, mate, the bare kings.
TEST_F(ProbeTest, RulesAroundTheFiles) {
  const known_values cases[] = {
      {"8/8/8/8/8/8/8/K1k5 w - - 0 1", 0, 0},  // bare kings
      {"8/8/8/8/8/8/1q6/K6k w - - 0 1", 0, 0},  // the only move takes the queen
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 0, 0},  // stalemate
      {"1k6/1Q6/1K6/8/8/8/8/8 b - - 0 1", -2, -1},  // mate
      // En passant wins where the file, knowing no en-passant right, holds another position.
      {"8/8/8/3pP3/8/8/k7/7K w - d6 0 1", 2, 1},
      {"8/8/8/8/3Pp3/8/8/K1k5 b - d3 0 1", 2, 1},
  };
  for (const auto& c : cases) {
    position p;
    ASSERT_TRUE(parse_fen(false, c.fen, p)) << c.fen;
    const auto wdl = probe_wdl(*tables, p);
    const auto dtz = probe_dtz(*tables, p);
    ASSERT_TRUE(wdl.has_value() && dtz.has_value()) << c.fen;
    EXPECT_EQ(*wdl, c.wdl) << c.fen;
    EXPECT_EQ(*dtz, c.dtz) << c.fen;
  }
}

// Wins the 50-move rule spoils and losses it saves (none among the file's positions; these were
// found among random KRBvKR positions): the 5-valued probe, and the value the root and the search
// give them with the rule and without.
TEST_F(ProbeTest, FiftyMoveRuleClasses) {
  const known_values cases[] = {
      {"8/1k6/3K4/5r2/3R4/8/4B3/8 w - - 0 1", 1, 112},
      {"7k/8/8/2B5/R3K3/8/8/3r4 w - - 0 1", 1, 101},
      {"k2R4/8/2K5/8/2B5/8/7r/8 b - - 0 1", -1, -101},
  };
  for (const auto& c : cases) {
    position p;
    ASSERT_TRUE(parse_fen(false, c.fen, p));
    const auto wdl = probe_wdl(*tables, p);
    if (!wdl) {
      std::printf("note: no KRBvKR table, the 50-move classes are not checked\n");
      return;
    }
    EXPECT_EQ(*wdl, c.wdl) << c.fen;
    EXPECT_EQ(probe_dtz(*tables, p).value_or(0), c.dtz) << c.fen;
    EXPECT_EQ(tablebase_score(*wdl, true, 3), c.wdl) << c.fen;
    EXPECT_EQ(tablebase_score(*wdl, false, 3), c.wdl > 0 ? tablebase_win_score - 3 : 3 - tablebase_win_score) << c.fen;
    for (const bool fifty_move_rule : {true, false}) {
      std::vector<move> moves = calculate_moves(p);
      root_ranking ranking;
      ASSERT_TRUE(
          rank_root_moves(*tables, p, fifty_move_rule, moves.data(), static_cast<unsigned>(moves.size()), ranking));
      EXPECT_EQ(ranking.wdl, fifty_move_rule ? c.wdl : 2 * c.wdl) << c.fen;
      EXPECT_GE(ranking.kept, 1u);
    }
  }
}

// A won root keeps only winning moves, the quickest first; a root one move from a half-move
// clock of 100 keeps only the moves that still win within the rule.
TEST_F(ProbeTest, RootMovesKeepTheWin) {
  position p;
  ASSERT_TRUE(parse_fen(false, "8/8/8/8/8/2k5/8/KR6 w - - 0 1", p));
  std::vector<move> moves = calculate_moves(p);
  root_ranking ranking;
  ASSERT_TRUE(rank_root_moves(*tables, p, true, moves.data(), static_cast<unsigned>(moves.size()), ranking));
  EXPECT_EQ(ranking.wdl, 2);
  ASSERT_GE(ranking.kept, 1u);
  // Each kept move wins, the first as quickly as the root's distance says, the rest no quicker.
  int previous = *probe_dtz(*tables, p);
  for (unsigned i = 0; i < ranking.kept; ++i) {
    position child = p;
    apply_move(child, moves[i]);
    EXPECT_EQ(probe_wdl(*tables, child).value_or(0), -2);
    const int distance = -probe_dtz(*tables, child).value_or(0) + 1;
    if (i == 0) {
      EXPECT_EQ(distance, previous);
    }
    EXPECT_GE(distance, previous);
    previous = distance;
  }

  // The quickest win needs 27 plies, and a distance may be a ply short: from a clock of 72 on only
  // it (and its equals) still surely wins.
  p.halfmove_clock = 72;
  std::vector<move> late = calculate_moves(p);
  root_ranking tight;
  ASSERT_TRUE(rank_root_moves(*tables, p, true, late.data(), static_cast<unsigned>(late.size()), tight));
  EXPECT_EQ(tight.wdl, 2);
  EXPECT_LT(tight.kept, ranking.kept);
  p.halfmove_clock = 80;
  ASSERT_TRUE(rank_root_moves(*tables, p, true, late.data(), static_cast<unsigned>(late.size()), tight));
  EXPECT_EQ(tight.wdl, 1);
  // A win the rule seems to spoil keeps only its quickest moves: the files may count a ply too
  // many, and any slower move would give the game away.
  ASSERT_GE(tight.kept, 1u);
  for (unsigned i = 0; i < tight.kept; ++i) {
    position child = p;
    apply_move(child, late[i]);
    EXPECT_EQ(-probe_dtz(*tables, child).value_or(0) + 1, *probe_dtz(*tables, p)) << "kept move " << i;
  }
}

// A game from the position, its moves in coordinates: the position it reaches and those it saw.
struct played_game {
  position now;
  seen_positions seen;
};

played_game play(const char* fen, std::initializer_list<const char*> moves) {
  played_game game;
  EXPECT_TRUE(parse_fen(false, fen, game.now)) << fen;
  game.seen.reset(game.now.hash);
  for (const char* text : moves) {
    move m = no_move;
    std::string error;
    EXPECT_TRUE(parse_move(game.now, text, m, error)) << text << ": " << error;
    apply_move(game.now, m);
    game.seen.push(game.now.hash);
  }
  return game;
}

bool holds(const root_list& roots, move m) {
  return std::any_of(roots.records.begin(), roots.records.begin() + roots.count,
                     [m](const root_record& r) { return r.m == m; });
}

// A won root with a game behind it drops the winning move that lets the defender bring back a
// position of the game (the rook goes back to b1, the king to c3: the position two moves ago) and
// keeps every other; without the game it keeps that one too. Once the game has come back to a
// position, only the quickest wins remain.
TEST_F(ProbeTest, WonRootMovesLetNoPositionOfTheGameRecur) {
  const char* start = "8/8/8/8/8/2k5/8/KR6 w - - 0 1";
  search_request request;
  request.tablebases.tables = tables;
  bool table_move_first = false;
  const auto roots_of = [&](const played_game& game) {
    return make_root_list(game.now, game.seen, request, no_move, table_move_first);
  };

  const played_game game = play(start, {"b1h1", "c3d3"});
  played_game fresh = game;
  fresh.seen.reset(game.now.hash);
  move back = no_move;
  std::string error;
  ASSERT_TRUE(parse_move(game.now, "h1b1", back, error)) << error;
  const root_list without_game = roots_of(fresh);
  const root_list with_game = roots_of(game);
  ASSERT_TRUE(holds(without_game, back));
  EXPECT_FALSE(holds(with_game, back));
  EXPECT_EQ(with_game.count + 1, without_game.count);
  for (unsigned i = 0; i < without_game.count; ++i) {
    if (without_game.records[i].m != back) {
      EXPECT_TRUE(holds(with_game, without_game.records[i].m)) << "kept move " << i;
    }
  }

  const played_game repeated = play(start, {"b1h1", "c3d3", "h1b1", "d3c3"});
  const root_list quickest = roots_of(repeated);
  const root_list all = roots_of(play(start, {}));
  ASSERT_GE(quickest.count, 1u);
  EXPECT_LT(quickest.count, all.count);
  for (unsigned i = 0; i < quickest.count; ++i) {
    position child = repeated.now;
    apply_move(child, quickest.records[i].m);
    EXPECT_EQ(-probe_dtz(*tables, child).value_or(0) + 1, *probe_dtz(*tables, repeated.now)) << "kept move " << i;
  }
}

TEST_F(ProbeTest, ThreadsOpeningTheSameFilesAgree) {
  tablebases fresh;
  ASSERT_GT(fresh.load(committed_tables, nullptr).wdl_tables, 0);
  const auto cases = read_cases();
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (const auto& c : cases) {
        position p;
        if (!parse_fen(false, c.fen, p)) continue;
        const auto wdl = probe_wdl(fresh, p);
        if (wdl && *wdl != c.wdl) ++mismatches[t];
      }
    });
  for (auto& thread : threads) thread.join();
  for (const int count : mismatches) EXPECT_EQ(count, 0);
}

// A folder of broken copies: each problem is one line naming the file, and the table is absent.
TEST(BrokenTables, AreReportedOnceAndLeftOut) {
  testing_support::init_chess_tables();
  const fs::path folder = fs::temp_directory_path() / ("varnik_tb_test_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const auto copy_bytes = [&](const std::string& name, std::size_t keep, int flip_at) {
    std::ifstream in(committed_tables + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (keep < bytes.size()) bytes.resize(keep);
    if (flip_at >= 0) bytes[static_cast<std::size_t>(flip_at)] ^= 0x55;
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  copy_bytes("KRvK.rtbw", 100, -1);  // truncated
  copy_bytes("KNvK.rtbw", 1 << 20, 0);  // wrong magic number
  copy_bytes("KQvK.rtbw", 1 << 20, -1);  // sound, but its distance file is broken
  copy_bytes("KQvK.rtbz", 1 << 20, 3);
  std::ofstream(folder / "KBvK.rtbw");  // empty

  std::vector<std::string> lines;
  tablebases tables;
  const std::string missing = (folder / "no_such_folder").string();
  const load_summary summary =
      tables.load(folder.string() + ":" + missing, [&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(summary.wdl_tables, 1);
  EXPECT_EQ(summary.dtz_tables, 0);
  ASSERT_EQ(lines.size(), 5u);
  for (const char* part : {"KRvK.rtbw", "KNvK.rtbw", "KQvK.rtbz", "KBvK.rtbw", "no_such_folder"}) {
    int mentions = 0;
    for (const auto& line : lines) mentions += line.find(part) != std::string::npos;
    EXPECT_EQ(mentions, 1) << part;
  }

  position p;
  ASSERT_TRUE(parse_fen(false, "8/8/8/8/8/2k5/8/KR6 w - - 0 1", p));
  EXPECT_FALSE(probe_wdl(tables, p).has_value());
  ASSERT_TRUE(parse_fen(false, "8/8/8/8/8/2k5/8/KQ6 w - - 0 1", p));
  EXPECT_TRUE(probe_wdl(tables, p).has_value());
  EXPECT_FALSE(probe_dtz(tables, p).has_value());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace varnik::tb
