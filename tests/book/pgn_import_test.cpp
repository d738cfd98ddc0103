// Malformed and hostile PGN: every problem is reported with its game and line, the game is
// skipped, and the games around it still count.
#include "book/pgn_import.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "book/pgn_reader.h"
#include "movegen/movegen.h"
#include "tests/book/book_test_support.h"

namespace varnik {
namespace {

// Feeds PGN text from strings through import_pgn into a book_builder and checks the three results:
// the game counts, the reported problems and the book rows. The import helper makes a new builder
// and problem log for each call, so nothing carries over between inputs. Bad games are mostly set
// between good ones, which shows that reading recovers at the next game. The last two tests go
// below the importer and call move_token_text and pgn_reader directly.
struct import_result {
  import_counts counts;
  std::vector<std::string> problems;
  std::vector<book_row> rows;
};

// The text is read from a stream, so "bad.pgn" is only the label that opens each message. Rows are
// taken from the builder after the import; the counts that call fills are not looked at here.
import_result import(const std::string& pgn, int max_ply = 20) {
  book_builder builder(book_options{max_ply, 1, 4});
  std::ostringstream messages;
  problem_log problems(messages);
  std::istringstream in(pgn);
  import_result result;
  import_pgn(in, "bad.pgn", builder, problems, result.counts);
  build_counts counts;
  result.rows = builder.rows(counts);
  result.problems = problems.shown();
  return result;
}

const std::string good_game = "[Event \"good\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n";

class PgnImport : public testing::Test {
 protected:
  static void SetUpTestSuite() { book_testing::init_tables(); }
};

TEST_F(PgnImport, malformed_games_are_reported_with_game_and_line_and_skipped) {
  struct bad_case {
    const char* what;
    std::string pgn;  // appended after one good game, followed by another
    const char* problem;
    bool last = false;  // the bad game ends the file: no good game after it
  };
  const bad_case cases[] = {
      {"illegal move", "[Event \"2\"]\n[Result \"0-1\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 Bc4 0-1\n\n",
       "bad.pgn:9: game 2: illegal move \"Bc4\" (Illegal move (not valid))"},
      {"bad move text", "1. e4 Nf9 *\n\n", "bad.pgn:6: game 2: illegal move \"Nf9\" (Error (unknown command))"},
      {"null move", "1. e4 -- 2. d4 *\n\n", "bad.pgn:6: game 2: illegal move \"--\" (Error (unknown command))"},
      {"tag without quotes", "[Event Tiny]\n1. e4 *\n\n", "bad.pgn:6: game 2: bad tag syntax"},
      {"tag value not closed", "[Event \"Tiny]\n1. e4 *\n\n", "bad.pgn:6: game 2: tag value not closed"},
      {"tag without bracket", "[Event \"Tiny\" x\n1. e4 *\n\n", "bad.pgn:6: game 2: bad tag syntax"},
      {"no result before the next game", "1. e4 e5\n\n", "bad.pgn:8: game 2: game ends without a result"},
      {"unbalanced parenthesis", "1. e4 ) e5 *\n\n", "bad.pgn:6: game 2: unbalanced ')'"},
      {"set-up position", "[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\n[SetUp \"1\"]\n1. Kb1 *\n\n",
       "bad.pgn:6: game 2: starts from a set-up position"},
      {"other variant", "[Variant \"crazyhouse\"]\n1. e4 *\n\n", "bad.pgn:6: game 2: variant \"crazyhouse\""},
      {"stray character", "1. e4 \"e5\" *\n\n", "bad.pgn:6: game 2: unexpected character"},
      {"truncated in the moves", "[Event \"cut\"]\n1. e4 e5 2. Nf",
       "bad.pgn:7: game 2: game ends without a result (truncated file)", true},
      {"truncated in a comment", "1. e4 {cut\nshort", "bad.pgn:6: game 2: comment not closed (truncated file)", true},
      {"truncated in a variation", "1. e4 (1. d4 d5\n", "bad.pgn:7: game 2: variation not closed (truncated file)",
       true},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    const import_result result = import(good_game + c.pgn + (c.last ? "" : good_game));
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0], c.problem);
    EXPECT_EQ(result.counts.games_skipped, 1u);
    EXPECT_EQ(result.counts.games_read, c.last ? 1u : 2u);
    // Only the good games' moves are in the book: three rows of one move each.
    EXPECT_EQ(result.rows.size(), 3u);
  }
}

// Length in comments and tags and depth in variations must not matter, and d4 inside the 200,000
// parentheses must stay out of the rows. A move token has a limit: going over it costs that game,
// and the next one is still read.
TEST_F(PgnImport, huge_lines_and_deep_nesting_are_read_over) {
  const std::string huge_comment = "1. e4 {" + std::string(2'000'000, 'x') + "} e5 2. Nf3 1-0\n\n";
  const std::string deep_variation =
      "1. e4 " + std::string(200'000, '(') + "1. d4" + std::string(200'000, ')') + " e5 2. Nf3 1-0\n\n";
  const std::string long_tag = "[Event \"" + std::string(100'000, 'e') + "\"]\n1. e4 e5 2. Nf3 1-0\n\n";
  const std::string long_token = "1. e4 " + std::string(1'000'000, 'N') + " e5 1-0\n\n";
  for (const std::string* pgn : {&huge_comment, &deep_variation, &long_tag}) {
    const import_result result = import(*pgn + good_game);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    EXPECT_EQ(result.counts.games_read, 2u);
    EXPECT_EQ(result.rows.size(), 3u);
  }
  const import_result result = import(long_token + good_game);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0], "bad.pgn:1: game 1: move text too long");
  EXPECT_EQ(result.counts.games_read, 1u);
}

// The second game also has "e.p." as a token of its own after a real en passant capture, which
// must not be taken for a move.
TEST_F(PgnImport, byte_order_mark_at_the_start_is_no_problem) {
  const import_result result = import("\xef\xbb\xbf" + good_game + "1. e4 a6 2. e5 f5 3. exf6 e.p. 1-0\n");
  EXPECT_TRUE(result.problems.empty()) << result.problems.front();
  EXPECT_EQ(result.counts.games_read, 2u);
}

TEST_F(PgnImport, binary_garbage_never_yields_an_illegal_entry) {
  std::string garbage;
  std::uint32_t state = 12345;
  for (int i = 0; i < 200'000; ++i) {
    // A fixed seed and wrapping 32-bit arithmetic give the same bytes on every run. The top byte
    // is used because the low bits of such a generator repeat after short periods.
    state = state * 1103515245u + 12345u;
    garbage.push_back(static_cast<char>(state >> 24));
  }
  for (const std::string& pgn : {garbage, good_game + garbage, garbage + "\n\n" + good_game}) {
    const import_result result = import(pgn);
    EXPECT_FALSE(result.problems.empty());
    for (const book_row& row : result.rows) {
      // Index 0 stands for no move, so real entries start at 1.
      for (const book_row_entry& entry : row.entries) EXPECT_GE(entry.index, 1);
    }
  }
}

TEST_F(PgnImport, only_the_first_plies_enter_but_the_whole_game_must_be_legal) {
  const std::string long_game = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 1-0\n\n";
  EXPECT_EQ(import(long_game, 2).rows.size(), 2u);
  // 4...Ke7 is legal but 5. Qxe7 is not, since the queen on d1 has no line to e7. That is ply 9,
  // far past the limit of 2, yet the first two plies are left out too.
  const import_result bad_late = import("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Ke7 5. Qxe7 1-0\n\n", 2);
  EXPECT_EQ(bad_late.counts.games_skipped, 1u);
  EXPECT_TRUE(bad_late.rows.empty());
}

// Check and mate signs stay while ! and ? go. Leading digits are not simply cut, or "0-0" would be
// lost, and "e.p." is removed only when it follows a move.
TEST_F(PgnImport, move_tokens_lose_numbers_and_annotations) {
  const std::pair<const char*, const char*> cases[] = {
      {"12.", ""},         {"12...", ""},        {"12", ""},         {"...", ""},          {"1.e4", "e4"},
      {"3...Nf6", "Nf6"},  {"Nf3!?", "Nf3"},     {"Qxf7#", "Qxf7#"}, {"e8=Q+!!", "e8=Q+"}, {"0-0", "0-0"},
      {"O-O-O?", "O-O-O"}, {"exd6e.p.", "exd6"}, {"e.p.", "e.p."},
  };
  for (const auto& [token, text] : cases) EXPECT_EQ(move_token_text(token), text) << token;
}

// In the tag value a backslash protects a quote or another backslash, and the reader removes it.
// The variation, the comment and $3 leave no moves, so e5 comes directly after e4.
TEST_F(PgnImport, reader_keeps_tags_and_the_main_line) {
  std::istringstream in("[White \"Esc \\\"quoted\\\" \\\\ name\"]\n[Result \"*\"]\n1. e4 (1. d4) {c} e5 $3 *\n");
  pgn_reader reader(in);
  pgn_game game;
  ASSERT_TRUE(reader.next_game(game));
  EXPECT_TRUE(game.problem.empty()) << game.problem;
  EXPECT_EQ(game.tag("White"), "Esc \"quoted\" \\ name");
  EXPECT_EQ(game.result, "*");
  ASSERT_EQ(game.moves.size(), 2u);
  EXPECT_EQ(game.moves[0].text, "e4");
  EXPECT_EQ(game.moves[1].text, "e5");
  EXPECT_EQ(game.moves[1].line, 3u);
  EXPECT_FALSE(reader.next_game(game));
}

}  // namespace
}  // namespace varnik
