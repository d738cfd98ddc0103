// Thinking lines and the analysis status line as CECP clients read them.
#include <gtest/gtest.h>

#include <string>

#include "chess/fen.h"
#include "chess/score_bounds.h"
#include "movegen/move_parser.h"
#include "xboard/thinking_line.h"
#include "xboard_test_support.h"

namespace varnik {
namespace {

using xboard_testing::live_session;

TEST(ThinkingLine, MateScoresCountMovesBeyondOneHundredThousand) {
  struct score_case {
    int score;
    int cecp;
  } const cases[] = {
      {mate_in(1), 100001},    {mate_in(3), 100002},     {mate_in(17), 100009},
      {mated_in(2), -100001},  {mated_in(4), -100002},   {mated_in(0), -100000},
      {0, 0},                  {-37, -37},               {20000, 20000},
      {-20650, -20650},        {mate_score_threshold, mate_score_threshold},
  };
  for (const auto& c : cases) EXPECT_EQ(cecp_score(c.score), c.cecp) << c.score;
}

move parsed(const position& p, const char* text) {
  move m = no_move;
  std::string error;
  EXPECT_TRUE(parse_move(p, text, m, error)) << text;
  return m;
}

TEST(ThinkingLine, ALineCarriesTheMateScoreTimeNodesAndMoves) {
  position root;
  ASSERT_TRUE(parse_fen(false, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", root));
  const move pv[] = {parsed(root, "Ra8"), no_move};
  EXPECT_EQ(thinking_line(root, 3, mate_in(1), duration::milliseconds(1234), 5678, pv),
            " 3  100001    123       5678 Ra8# \n");
}

TEST(ThinkingLine, StatusLineIsTheLastLineOverTheRootMoves) {
  const position root;
  EXPECT_EQ(status_line(root, {}, 20), "");
  const thinking_report last{7, duration::milliseconds(2500), 123456, parsed(root, "e4")};
  EXPECT_EQ(status_line(root, last, 20), "stat01: 250 123456 7 19 20 e4\n");
}

TEST(ThinkingLine, DotAnswersWithAStatusLineOnlyWhileAnalysing) {
  live_session s;
  s.send("new");
  s.send("force");
  s.send(".");
  s.send("analyze");
  ASSERT_NE(s.wait_for("\n"), std::string::npos);  // the first thinking line
  s.send("exclude e2e4");
  ASSERT_NE(s.wait_for("\n", s.sink.text().size()), std::string::npos);
  s.send(".");
  const std::size_t at = s.wait_for("stat01: ");
  ASSERT_NE(at, std::string::npos) << s.sink.text();
  const std::string status = s.line_at(at);
  int time = -1, depth = -1, left = -1, total = -1;
  unsigned long long nodes = 0;
  char name[16] = {};
  ASSERT_EQ(std::sscanf(status.c_str(), "%d %llu %d %d %d %15s", &time, &nodes, &depth, &left, &total, name), 6)
      << status;
  EXPECT_GE(time, 0);
  EXPECT_GE(depth, 1);
  EXPECT_EQ(total, 19) << "the excluded move is not among the root moves";
  EXPECT_EQ(left, 18);
  s.send("exit");
  s.send("force");
  s.send(".");
  EXPECT_EQ(s.sink.text().find("Error"), std::string::npos) << s.sink.text();
  EXPECT_EQ(s.sink.text().find("stat01"), s.sink.text().rfind("stat01")) << "one status line only";
}

}  // namespace
}  // namespace varnik
