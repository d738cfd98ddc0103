/*
 * Checks how opening lines are read from a text file and how a game's start is picked from them.
 * The reader test writes small files through written and looks at the parsed moves or the error
 * text. The picking test builds its book line in memory and replays it to find the position to
 * expect.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "chess/make_move.h"
#include "datagen/game_search.h"
#include "datagen/opening.h"
#include "datagen/opening_book_lines.h"
#include "movegen/move_parser.h"
#include "tests/book/book_test_support.h"

namespace varnik {
namespace {

using book_testing::temp_dir;

// Each call overwrites the same lines.txt, so a returned path holds the latest text only until the
// next call with that dir.
std::string written(const temp_dir& dir, const std::string& text) {
  const std::string path = dir.path() + "lines.txt";
  std::ofstream(path) << text;
  return path;
}

TEST(OpeningBookLines, ReadsLinesWithNumbersAndCommentsAndNamesABadLine) {
  book_testing::init_tables();
  temp_dir dir;
  std::vector<opening_line> lines;
  std::string error;
  // Covers a comment line, an empty line, a count before the moves, move numbers standing apart
  // ("1. e4"), joined ("2.Nf3") or with dots for Black ("1...d5"), and a comment after the moves.
  // Two lines remain, of four and two plies.
  ASSERT_TRUE(read_opening_lines(written(dir, "# a comment\n\n5 1. e4 e5 2.Nf3 Nc6 # the main line\n1 d4 1...d5\n"),
                                 lines, error))
      << error;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 4u);
  EXPECT_EQ(lines[1].size(), 2u);
  EXPECT_EQ(lines[0][0], book_testing::move_of(position(), "e4"));

  std::vector<opening_line> other;
  ASSERT_TRUE(read_opening_lines(written(dir, "1 e4 e5 Nf3 Nc6\n1 d4 d6\n"), other, error));
  EXPECT_NE(opening_lines_checksum(lines), opening_lines_checksum(other));

  const std::vector<std::pair<std::string, std::string>> bad = {
      {"3 e4 e5 Ke3\n", ":1: \"Ke3\""},
      {"1 e4\n2\n", ":2: no moves"},
      {"# nothing\n", "no opening line"},
  };
  for (const auto& [text, message] : bad) {
    std::vector<opening_line> rejected;
    EXPECT_FALSE(read_opening_lines(written(dir, text), rejected, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST(Opening, BeginsWithAPartOfABookLineThenRandomPlies) {
  book_testing::init_tables();
  game_settings settings;
  settings.book_lines = {{book_testing::move_of(position(), "e4")}};
  position after_e4;
  apply_move(after_e4, settings.book_lines[0][0]);
  // Added in a second step because c5 has to be resolved in the position after e4, not in the
  // start position.
  settings.book_lines[0].push_back(book_testing::move_of(after_e4, "c5"));
  settings.random_plies = 0;
  settings.opening_nodes = 300;
  game_searcher searcher(4);
  for (std::uint64_t game = 0; game < 6; ++game) {
    split_mix random = game_generator(1, game);
    const opening start = pick_opening(searcher, random, settings);
    ASSERT_TRUE(start.plies == 1 || start.plies == 2) << start.plies;
    position expected;
    // Replaying the first start.plies moves of the book line and comparing hashes shows that the
    // opening is a prefix of that line.
    for (int ply = 0; ply < start.plies; ++ply) apply_move(expected, settings.book_lines[0][ply]);
    EXPECT_EQ(start.pos.hash, expected.hash);
  }
  settings.random_plies = 3;
  split_mix random = game_generator(1, 0);
  // At least one book ply plus three random plies gives 4 as the lower bound.
  EXPECT_GE(pick_opening(searcher, random, settings).plies, 4);
}

}  // namespace
}  // namespace varnik
