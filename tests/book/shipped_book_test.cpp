// The default book: its source lines all parse, and the built file beside the engine holds only
// legal moves that the engine's reader returns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "book/book_builder.h"
#include "book/book_check.h"
#include "book/book_file.h"
#include "book/opening_lines.h"
#include "chess/make_move.h"
#include "movegen/movegen.h"
#include "search/simple_book.h"
#include "tests/book/book_test_support.h"

namespace varnik {
namespace {

std::string build_dir() {
  const char* dir = std::getenv("VARNIK_BUILD_DIR");
  return dir ? std::string(dir) + "/" : std::string("./");
}

class ShippedBook : public testing::Test {
 protected:
  static void SetUpTestSuite() { book_testing::init_tables(); }
};

TEST_F(ShippedBook, every_source_line_is_legal_and_within_the_planned_length) {
  std::ifstream source(VARNIK_SOURCE_DIR "/book/openings.txt");
  ASSERT_TRUE(source);
  book_builder builder(book_options{30, 1, 6});
  std::ostringstream messages;
  problem_log problems(messages);
  import_counts counts;
  import_opening_lines(source, "openings.txt", builder, problems, counts);
  EXPECT_EQ(problems.count(), 0u) << messages.str();
  EXPECT_GE(counts.games_read, 150u);
  EXPECT_EQ(counts.games_skipped, 0u);

  std::ifstream again(VARNIK_SOURCE_DIR "/book/openings.txt");
  std::string line;
  while (std::getline(again, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    int plies = -1;  // the weight is no ply
    while (words >> word) ++plies;
    EXPECT_GE(plies, 8) << line;
    EXPECT_LE(plies, 14) << line;
  }
}

TEST_F(ShippedBook, built_book_is_valid_and_every_row_is_reached) {
  book_file book;
  std::string error;
  ASSERT_TRUE(read_book_file(build_dir() + "varnik.book", book, error)) << error;
  std::ostringstream listing;
  problem_log problems(listing);
  const check_counts counts = check_book(book, listing, problems);
  EXPECT_EQ(problems.count(), 0u) << listing.str();
  EXPECT_GT(counts.rows, 500u);
  EXPECT_EQ(counts.rows_reached, counts.rows);
}

TEST_F(ShippedBook, engine_reader_returns_legal_moves_along_the_book) {
  simple_book reader(build_dir());
  ASSERT_TRUE(reader.is_open());
  // Follow the best entry from the start, as far as the book goes.
  position p;
  int plies = 0;
  for (; plies < 40; ++plies) {
    const std::vector<book_entry> entries = reader.get_entries(p);
    if (entries.empty()) break;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_TRUE(is_legal_by_generation(p, entries[i].m));
      if (i > 0) {
        EXPECT_LE(entries[i].value, entries[i - 1].value);
      }
    }
    apply_move(p, entries[0].m);
  }
  EXPECT_GE(plies, 8);
  // The start offers both main first moves to the engine's choice.
  const std::vector<book_entry> start = reader.get_entries(position());
  ASSERT_GE(start.size(), 2u);
  EXPECT_NE(choose_book_move(start, 0), choose_book_move(start, 1));
}

}  // namespace
}  // namespace varnik
