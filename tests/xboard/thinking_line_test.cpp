// Thinking lines and the analysis status line as CECP clients read them.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "chess/fen.h"
#include "chess/make_move.h"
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
    // Mates are given in plies and shown in full moves, rounded up and added to 100000: 17 plies
    // give 100009, and being mated in 4 gives -100002. Being mated in 0 gives the bare -100000.
    // Ordinary scores pass unchanged, up to and including the threshold.
    int cecp;
  } const cases[] = {
      {mate_in(1), 100001},
      {mate_in(3), 100002},
      {mate_in(17), 100009},
      {mated_in(2), -100001},
      {mated_in(4), -100002},
      {mated_in(0), -100000},
      {0, 0},
      {-37, -37},
      {20000, 20000},
      {-20650, -20650},
      {mate_score_threshold, mate_score_threshold},
  };
  for (const auto& c : cases) EXPECT_EQ(cecp_score(c.score), c.cecp) << c.score;
}

// Reads a move in the context of p, so p must be the position in which it is played. A text that
// does not parse is recorded with EXPECT, because ASSERT cannot be used in a function that returns
// a value.
move parsed(const position& p, const char* text) {
  move m = no_move;
  std::string error;
  EXPECT_TRUE(parse_move(p, text, m, error)) << text;
  return m;
}

TEST(ThinkingLine, ALineCarriesTheMateScoreTimeNodesAndMoves) {
  position root;
  ASSERT_TRUE(parse_fen(false, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", root));
  // The line ends with no_move, so a single move is printed.
  const move pv[] = {parsed(root, "Ra8"), no_move};
  // Time is shown in hundredths of a second with the rest cut off: 1234 ms become 123. The rook
  // mates on a8 because the king's own pawns block f7, g7 and h7, hence the "#".
  EXPECT_EQ(thinking_line(root, 3, mate_in(1), duration::milliseconds(1234), 5678, pv),
            " 3  100001    123       5678 Ra8# \n");
}

// The moves as clients read SAN: a pawn capture names its whole target square, a check and a
// mate carry their signs (the line is read with the move parser, which reads the older forms too).
TEST(ThinkingLine, MovesAreStandardSan) {
  struct san_case {
    const char* fen;
    const char* line;  // coordinates
    // Each move is followed by a space, the last one too.
    const char* san;
  } const cases[] = {
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5 d8d5 b1c3", "exd5 Qxd5 Nc3 "},
      {"4k3/8/8/8/8/2p5/1P6/4K3 w - - 0 1", "b2c3", "bxc3 "},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6 "},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7", "Qxf7# "},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1 e8f7 d1d7", "O-O-O Kf7 Rd7+ "},
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", "e8=Q+ "},
      {"4k3/4r3/8/8/8/8/R3R3/4K3 w - - 0 1", "a2b2", "Rb2 "},
  };
  for (const auto& c : cases) {
    position root;
    ASSERT_TRUE(parse_fen(false, c.fen, root)) << c.fen;
    move pv[8] = {};
    // A copy is advanced while root stays as it was, since line_in_san needs the position before
    // the first move.
    position walk = root;
    unsigned length = 0;
    std::istringstream tokens(c.line);
    for (std::string token; tokens >> token;) {
      pv[length] = parsed(walk, token.c_str());
      // The move has to be made before the next token is read: in the first case d8d5 is legal
      // only once e4d5 has been played.
      apply_move(walk, pv[length++]);
    }
    EXPECT_EQ(line_in_san(root, pv), c.san) << c.fen;
  }
}

TEST(ThinkingLine, StatusLineNamesTheRootMoveSearched) {
  const position root;
  // An empty report, from before any thinking line, gives no status line at all.
  EXPECT_EQ(status_line(root, {}, 20, no_move, 0), "");
  const thinking_report last{7, duration::milliseconds(2500), 123456, parsed(root, "e4"), ""};
  // Before the search names a move, the line's first move stands for it.
  EXPECT_EQ(status_line(root, last, 20, no_move, 0), "stat01: 250 123456 7 19 20 e4\n");
  // The fields are time in hundredths of a second, nodes, depth, moves left, moves in total and
  // the move. With the fifth of 20 moves under search, 20 - 5 = 15 are left. The index 0 above
  // counts like the first move and leaves 19.
  EXPECT_EQ(status_line(root, last, 20, parsed(root, "Nf3"), 5), "stat01: 250 123456 7 15 20 Nf3\n");
  EXPECT_EQ(status_line(root, last, 20, parsed(root, "a3"), 20), "stat01: 250 123456 7 0 20 a3\n");
}

TEST(ThinkingLine, DotAnswersWithAStatusLineOnlyWhileAnalysing) {
  live_session s;
  s.send("new");
  s.send("force");
  // Nothing is being analysed yet, so this dot must stay silent; the last check of the test would
  // find a second status line.
  s.send(".");
  s.send("analyze");
  ASSERT_NE(s.wait_for("\n"), std::string::npos);  // the first thinking line
  s.send("exclude e2e4");
  // Waiting from the current end of the text makes sure that output newer than the "exclude" has
  // arrived before the dot asks for the status.
  ASSERT_NE(s.wait_for("\n", s.sink.text().size()), std::string::npos);
  s.send(".");
  const std::size_t at = s.wait_for("stat01: ");
  ASSERT_NE(at, std::string::npos) << s.sink.text();
  const std::string status = s.line_at(at);
  int time = -1, depth = -1, left = -1, total = -1;
  unsigned long long nodes = 0;
  char name[16] = {};
  // All six fields must convert. The width 15 leaves room for the terminating zero in the 16 bytes
  // of name.
  ASSERT_EQ(std::sscanf(status.c_str(), "%d %llu %d %d %d %15s", &time, &nodes, &depth, &left, &total, name), 6)
      << status;
  EXPECT_GE(time, 0);
  EXPECT_GE(depth, 1);
  // The start position has twenty legal moves, less the excluded e2e4.
  EXPECT_EQ(total, 19) << "the excluded move is not among the root moves";
  EXPECT_GE(left, 0);
  EXPECT_LT(left, total) << "the move searched is not left";
  move named = no_move;
  std::string error;
  // Analysis plays nothing into the game, so the move named must be legal in the start position.
  EXPECT_TRUE(parse_move(position(), name, named, error)) << "a root move in SAN: " << status;
  EXPECT_NE(std::string(name), "e4") << "the excluded move is never searched";
  s.send("exit");
  s.send("force");
  s.send(".");
  EXPECT_EQ(s.sink.text().find("Error"), std::string::npos) << s.sink.text();
  // The first and the last occurrence coincide, so neither the dot before "analyze" nor the one
  // after "exit" was answered.
  EXPECT_EQ(s.sink.text().find("stat01"), s.sink.text().rfind("stat01")) << "one status line only";
}

// Once the mate is proven, each deeper iteration proves it again: the line is shown once, and the
// status line still follows the iterations to the last.
TEST(ThinkingLine, AnalysisShowsAProvenMateOnce) {
  live_session s;
  s.send("new");
  s.send("force");
  s.send("setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  s.send("analyze");
  std::string status;
  // Asks for the status every 25 ms until it contains the number 60, the deepest iteration, and
  // gives up after 400 tries.
  for (int tries = 0; tries < 400 && status.find(" 60 ") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The end of the text is noted before the dot is sent, so that wait_for finds the new status
    // line and not an older one. If none comes within two seconds, the earlier status is kept for
    // the loop's test.
    const std::size_t from = s.sink.text().size();
    s.send(".");
    const std::size_t at = s.wait_for("stat01: ", from, 2000);
    if (at != std::string::npos) status = s.line_at(at);
  }
  s.send("exit");
  ASSERT_NE(status.find(" 60 "), std::string::npos) << "the last iteration: " << status;
  std::istringstream lines(s.sink.text());
  int mate_lines = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int depth = 0, score = 0, time = 0;
    unsigned long long nodes = 0;
    // A thinking line opens with four numbers. Status lines and other text fail to convert and are
    // skipped, as are scores other than mate in one move.
    if (!(fields >> depth >> score >> time >> nodes) || score != cecp_mate_base + 1) continue;
    ++mate_lines;
    EXPECT_NE(line.find(" Rd8# "), std::string::npos) << line;
  }
  EXPECT_EQ(mate_lines, 1) << s.sink.text();
}

}  // namespace
}  // namespace varnik
