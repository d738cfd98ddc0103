// The search under XBoard: moves, results, move now, pondering, the book and the prepared recapture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chess/notation.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "xboard_test_support.h"

namespace varnik {
namespace {

using xboard_testing::live_session;

// The move of the first "move " line at or after `from`; empty after a timeout.
std::string next_move(live_session& s, std::size_t& from, int timeout_ms = 60000) {
  const std::size_t at = s.wait_for("move ", from, timeout_ms);
  if (at == std::string::npos) return "";
  from = at;
  return s.line_at(at);
}

bool is_legal_text(const position& p, const std::string& text) {
  move m = no_move;
  std::string error;
  return parse_move(p, text, m, error) && is_legal_by_generation(p, m);
}

TEST(XboardThread, GoPlaysALegalMoveIntoTheGame) {
  live_session s;
  s.send("new");
  s.send("sd 3");
  s.send("go");
  std::size_t at = 0;
  const std::string m = next_move(s, at);
  ASSERT_TRUE(is_legal_text(position(), m)) << m;
  s.send("force");  // stops the thread: the game may be read now
  EXPECT_EQ(s.loop->game().session().plies_played(), 1);
  EXPECT_EQ(s.loop->game().session().moves().size(), 1u);
  EXPECT_EQ(s.loop->game().pos().side_to_move, black);
  EXPECT_EQ(s.loop->thinker().clock().moves_since_report(), 1);
}

// "pong" once everything before "ping" is done: after the move of a search for the engine's
// move, at once while idle, pondering or analysing.
TEST(XboardThread, PongFollowsEverythingBeforeThePing) {
  struct ping_case {
    const char* what;
    std::vector<const char*> setup;
    bool ping_after_move;  // the engine has moved and ponders when the ping comes
    bool move_before_pong;
  };
  const ping_case cases[] = {
      {"idle", {"new", "force"}, false, false},
      {"thinking on its own move", {"new", "st 1", "e2e4"}, false, true},
      {"analysing", {"new", "analyze"}, false, false},
      {"pondering", {"new", "hard", "sd 2", "e2e4"}, true, true},
  };
  const std::string pong_line = "pong 17\n";
  for (const ping_case& c : cases) {
    SCOPED_TRACE(c.what);
    live_session s;
    for (const char* line : c.setup) s.send(line);
    std::size_t move_at = std::string::npos;
    if (c.ping_after_move) {
      move_at = s.wait_for("move ");
      ASSERT_NE(move_at, std::string::npos);
    }
    s.send("ping 17");
    const std::size_t after_pong = s.wait_for(pong_line);
    ASSERT_NE(after_pong, std::string::npos) << s.sink.text();
    const std::string text = s.sink.text();
    const std::size_t first_move = text.find("move ");
    if (c.move_before_pong) EXPECT_LT(first_move, after_pong - pong_line.size()) << text;
    else EXPECT_EQ(first_move, std::string::npos) << text;
    EXPECT_EQ(text.find(pong_line, after_pong), std::string::npos) << "one pong";
  }
}

TEST(XboardThread, NoRootMoveGivesAResultLine) {
  struct result_case {
    const char* setup;
    const char* line;
  };
  const result_case cases[] = {
      {"exclude all", "1/2-1/2 {Draw}\n"},
      {"setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Draw}\n"},
      {"setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "1-0 {White wins}\n"},
      {"setboard 8/8/8/8/8/6k1/8/5q1K w - - 0 1", "0-1 {Black wins}\n"},
  };
  for (const auto& c : cases) {
    live_session s;
    s.send("new");
    s.send("force");
    s.send(c.setup);
    s.send("go");
    EXPECT_NE(s.wait_for(c.line), std::string::npos) << c.setup << "\n" << s.sink.text();
    EXPECT_EQ(s.sink.text().find("move "), std::string::npos) << c.setup;
  }
}

TEST(XboardThread, MoveNowPlaysTheBestMoveSoFar) {
  live_session s;
  s.send("new");
  s.send("post");
  s.send("go");  // no clock and no depth limit: the default think, far longer than this test
  ASSERT_NE(s.wait_for("\n"), std::string::npos);  // the first thinking line
  s.send("?");
  std::size_t at = 0;
  const std::string m = next_move(s, at, 5000);
  EXPECT_TRUE(is_legal_text(position(), m)) << s.sink.text();
  s.send("force");
  EXPECT_EQ(s.loop->game().pos().side_to_move, black);
}

TEST(XboardThread, SomeCommandsLeaveTheSearchRunning) {
  live_session s;
  s.send("new");
  s.send("post");
  s.send("go");
  ASSERT_NE(s.wait_for("\n"), std::string::npos);
  for (const char* line : {"hard", ".", "easy", "hint", "help", "wait 5"}) s.send(line);
  // Had any of them stopped the search, its best move would be gone and "?" refused.
  std::size_t at = s.sink.text().size();  // the help text speaks of moves too
  s.send("?");
  const std::string m = next_move(s, at, 5000);
  EXPECT_TRUE(is_legal_text(position(), m)) << s.sink.text();
  EXPECT_EQ(s.sink.text().find("Error (command not legal now)"), std::string::npos);
}

// A person who set no clock, time or depth gets a bounded think, and is told once how to cut it short.
TEST(XboardThread, TheFirstThinkWithoutAnyLimitSaysHowToMoveNow) {
  testing::internal::CaptureStderr();
  {
    live_session s;
    s.send("new");
    s.send("post");
    for (int think = 0; think < 2; ++think) {
      s.send("go");
      ASSERT_NE(s.wait_for("\n", s.sink.text().size()), std::string::npos);
      s.send("force");
    }
    s.send("sd 2");
    s.send("go");
    EXPECT_NE(s.wait_for("move "), std::string::npos);
  }
  const std::string told = testing::internal::GetCapturedStderr();
  const std::string notice = "Thinking 5 s (no level, time, st or sd set); type ? to move at once\n";
  EXPECT_NE(told.find(notice), std::string::npos) << told;
  EXPECT_EQ(told.find(notice), told.rfind(notice)) << "told once";
}

TEST(XboardThread, AnalysisNeverMovesAndMoveNowIsRefused) {
  live_session s;
  s.send("new");
  s.send("post");
  s.send("analyze");
  ASSERT_NE(s.wait_for("\n"), std::string::npos);
  s.send("?");
  EXPECT_NE(s.wait_for("Error (command not legal now): ?\n"), std::string::npos);
  s.send("exit");
  s.send("force");
  EXPECT_EQ(s.sink.text().find("move "), std::string::npos);
  EXPECT_EQ(s.loop->game().session().plies_played(), 0);
}

TEST(XboardThread, PondersAfterItsMoveAndAnswersTheReply) {
  live_session s;
  s.send("new");
  s.send("hard");
  s.send("sd 3");
  s.send("e2e4");
  std::size_t at = 0;
  const std::string reply = next_move(s, at);
  ASSERT_FALSE(reply.empty());
  // Pondering: the opponent's move arrives while the engine searches on.
  s.send("d2d4");
  const std::string second = next_move(s, at);
  EXPECT_FALSE(second.empty()) << s.sink.text();
  s.send("force");
  EXPECT_EQ(s.loop->game().session().plies_played(), 4);
}

TEST(XboardThread, ThePlannedRecaptureIsPlayedWithoutASearch) {
  live_session s;
  s.send("new");
  s.send("force");
  // Pawns on the h-file keep the trade out of the won ending against the bare king, so that the
  // line expects the recapture; it is the classical evaluation's line.
  s.send("option Use NNUE=0");
  s.send("setboard 4k3/7p/1n6/3p4/8/2N5/7P/3RK3 w - - 0 1");
  s.send("post");
  s.send("sd 5");
  s.send("go");
  std::size_t at = 0;
  ASSERT_EQ(next_move(s, at), "c3d5") << s.sink.text();
  const std::size_t before_reply = s.sink.text().size();
  s.send("b6d5");
  EXPECT_EQ(next_move(s, at), "d1d5");
  // No thinking line between the reply and the recapture.
  const std::string after = s.sink.text().substr(before_reply);
  EXPECT_EQ(after, "move d1d5\n");
}

TEST(XboardThread, DrawLineAfterMoreThan109PositionsWithoutProgress) {
  live_session s;
  s.send("new");
  s.send("force");
  const char* const shuffle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < 109; ++i) s.send(shuffle[i % 4]);
  EXPECT_EQ(s.sink.text(), "");
  s.send(shuffle[109 % 4]);
  EXPECT_EQ(s.sink.text(), "1/2-1/2 {Draw}\n");
}

TEST(XboardThread, TheBookMoveComesWithoutASearch) {
  const std::string dir = ::testing::TempDir() + "xboard_book_test/";
  std::filesystem::create_directories(dir);
  xboard_testing::init_tables_once();
  std::vector<move> legal = calculate_moves(position());
  std::sort(legal.begin(), legal.end());
  {
    std::ofstream book(dir + "varnik.book", std::ios::binary);
    const unsigned char header[] = {5, 0, 1, 0, 2};
    book.write(reinterpret_cast<const char*>(header), sizeof header);
    const std::uint64_t key = position().hash;
    for (int i = 0; i < 8; ++i) book.put(static_cast<char>((key >> (8 * i)) & 0xff));
    const unsigned char entries[] = {5, 40, 0, 1, 35, 0};
    book.write(reinterpret_cast<const char*>(entries), sizeof entries);
  }
  live_session s;
  s.conf.use_book = true;
  s.conf.program_dir = dir;
  s.loop = std::make_unique<command_loop>(s.conf, s.out);
  s.send("post");
  s.send("go");
  std::size_t at = 0;
  const std::string m = next_move(s, at, 5000);
  const config& conf = s.conf;
  EXPECT_TRUE(m == move_to_coordinates(conf.chess960, position(), legal[4]) ||
              m == move_to_coordinates(conf.chess960, position(), legal[0]))
      << m;
  EXPECT_EQ(s.sink.text(), "move " + m + "\n");  // no thinking line
}

}  // namespace
}  // namespace varnik
