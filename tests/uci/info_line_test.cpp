/*
 * Checks how search results become the key and value pairs of a UCI info line, and how those pairs
 * read once written out. The tests give build_info fixed scores, node counts and times, then
 * inspect single pairs or pass the list to a protocol that writes into a string stream. The global
 * tables must be filled before a position is built, so each test makes that call first. Move lines
 * are arrays closed by no_move, as build_info is given no length.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "chess/fen.h"
#include "chess/position.h"
#include "shell/config.h"
#include "tests/uci/engine_setup.h"
#include "uci/info_line.h"
#include "uci/minimalistic_uci_protocol.h"

namespace varnik::uci {
namespace {

struct mate_case {
  int score;
  const char* key;
  int value;
};

// A mate score lies as many plies from 32000 as the mate is away, and UCI counts moves, so plies
// are halved and rounded up: 32000 - 3 gives 2, and 30501 is 1499 plies, so 750. 30500 itself is
// still centipawns.
TEST(uci_info_line, scores_beyond_the_mate_bound_are_mates) {
  const mate_case cases[] = {
      {32000 - 1, "score mate", 1}, {2 - 32000, "score mate", -1}, {32000 - 10, "score mate", 5},
      {32000 - 3, "score mate", 2}, {4 - 32000, "score mate", -2}, {150, "score cp", 150},
      {30500, "score cp", 30500},   {-30500, "score cp", -30500},  {0, "score cp", 0},
      {30501, "score mate", 750},   {-42, "score cp", -42},
  };
  testing::init_tables_once();
  config conf;
  const position root;
  const move pv[] = {no_move};
  for (const auto& c : cases) {
    const info_list info = build_info(conf.chess960, 1, root, 3, 4, static_cast<std::int16_t>(c.score), 10,
                                      duration::milliseconds(5), std::nullopt, pv);
    ASSERT_EQ(info.size(), 7u);  // no "pv" for an empty line
    EXPECT_EQ(info[4].first, c.key) << c.score;
    EXPECT_EQ(info[4].second, std::to_string(c.value)) << c.score;
  }
}

TEST(uci_info_line, whole_line_with_keys_in_order) {
  testing::init_tables_once();
  config conf;
  const position root;
  // Squares count from a1 = 0 rank by rank, so e2 is 1 * 8 + 4 = 12.
  const move pv[] = {encode_move(12, 28), encode_move(52, 36), no_move};  // e2e4 e7e5
  std::istringstream in;
  std::ostringstream out, err;
  minimalistic_uci_protocol protocol(in, out, err);
  protocol.tell_info(build_info(conf.chess960, 1, root, 3, 5, 150, 1000, duration::milliseconds(250), 12, pv));
  // From pv + 2 just the closing no_move is left, so no pv is written; the default duration gives
  // time 0 and no nps.
  protocol.tell_info(build_info(conf.chess960, 2, root, 1, 0, -7, 0, duration(), std::nullopt, pv + 2));
  protocol.tell_info(
      build_info(conf.chess960, 1, root, 2, 2, 29000, 500, duration::milliseconds(100), 3, pv, std::nullopt, 40));
  protocol.tell_info(game_over_info(true));
  protocol.tell_info(game_over_info(false));
  protocol.tell_info(info_text("book move e2e4 from /x/varnik.book"));
  EXPECT_EQ(
      out.str(),
      "info depth 3 seldepth 5 nodes 1000 multipv 1 score cp 150 time 250 nps 4000 hashfull 12 pv e2e4 e7e5\n"
      "info depth 1 seldepth 0 nodes 0 multipv 2 score cp -7 time 0\n"
      "info depth 2 seldepth 2 nodes 500 multipv 1 score cp 29000 time 100 nps 5000 hashfull 3 tbhits 40 pv e2e4 e7e5\n"
      "info depth 0 score mate 0\n"
      "info depth 0 score cp 0\n"
      "info string book move e2e4 from /x/varnik.book\n");
}

TEST(uci_info_line, chess960_castling_is_written_king_to_rook) {
  testing::init_tables_once();
  config conf;
  conf.chess960 = true;
  position root;
  ASSERT_TRUE(parse_fen(conf.chess960, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", root));
  // The king's target is g1 in the move itself; the flag passed to build_info decides between e1h1
  // and e1g1.
  const move pv[] = {encode_move(4, 6, move_castle), encode_move(60, 59), no_move};
  const info_list info = build_info(conf.chess960, 1, root, 1, 1, 0, 1, duration::milliseconds(1), std::nullopt, pv);
  EXPECT_EQ(info.back().second, "e1h1 e8d8");
  conf.chess960 = false;
  EXPECT_EQ(build_info(conf.chess960, 1, root, 1, 1, 0, 1, duration::milliseconds(1), std::nullopt, pv).back().second,
            "e1g1 e8d8");
}

}  // namespace
}  // namespace varnik::uci
