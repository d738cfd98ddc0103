// Books built from a tiny PGN: rows, values, options, and the engine's reader on the result.
#include "book/book_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_writer.h"
#include "book/pgn_import.h"
#include "search/simple_book.h"
#include "tests/book/book_test_support.h"

namespace varnik {
namespace {

using book_testing::after;
using book_testing::move_of;

// Three games with the usual clutter of real files: tags, comments, nested variations, NAGs,
// annotation marks, move numbers with and without dots, an escape line.
constexpr const char* tiny_pgn = R"([Event "Tiny"]
[White "A"]
[Black "B"]
[Result "1-0"]

1. e4 {king pawn} e5 (1... c5 2. Nf3 (2. c3) d6) 2. Nf3! $1 1-0

%escaped line that is not PGN
[Event "Tiny"]
[Result "0-1"]

1.e4 c5?! ; a rest-of-line comment (with a bracket
0-1

[Event "Tiny"]
[Result "1/2-1/2"]
1 d4 1... d5 1/2-1/2
)";

struct built_book {
  std::vector<book_row> rows;
  build_counts counts;
  import_counts games;
  std::uint64_t problems = 0;
};

// Runs the import in memory: the importer feeds the builder, and only then are the rows asked for,
// which also fills the builder's counts. The text of the problems is dropped and just their number
// kept.
built_book build(const std::string& pgn, const book_options& options) {
  book_builder builder(options);
  std::ostringstream messages;
  problem_log problems(messages);
  std::istringstream in(pgn);
  built_book result;
  import_pgn(in, "tiny.pgn", builder, problems, result.games);
  result.rows = builder.rows(result.counts);
  result.problems = problems.count();
  return result;
}

// Looks a position up by its hash. The pointer leads into the given rows, so they must outlive it;
// null means the position has no row.
const book_row* find_row(const std::vector<book_row>& rows, const position& p) {
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const book_row& r) { return r.key == p.hash; });
  return it == rows.end() ? nullptr : &*it;
}

struct expected_move {
  const char* text;
  int value;
};

// Compares in order, so the expected moves must stand as the row has them. An entry names its move
// by its index among the legal moves of p, not by squares. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void expect_row(const std::vector<book_row>& rows, const position& p, const std::vector<expected_move>& expected) {
  const book_row* row = find_row(rows, p);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(row->entries[i].index, legal_move_index(p, move_of(p, expected[i].text))) << expected[i].text;
    EXPECT_EQ(row->entries[i].value, expected[i].value) << expected[i].text;
  }
}

class BookBuilder : public testing::Test {
 protected:
  static void SetUpTestSuite() { book_testing::init_tables(); }
};

// The expected values fit the move's share of the games in percent, times 2 * (points + 1) /
// (games + 2), rounded. Three games of 4 with 1.5 points give 75 * 2 * 2.5 / 5 = 75. The factor
// stays below 2 even for 100 wins in 100 games: 2 * 101 / 102 gives 198.
TEST_F(BookBuilder, move_values_weigh_frequency_by_smoothed_results) {
  EXPECT_EQ(move_value(1, 0.5, 1), 100);  // the only move, drawn: its plain share
  EXPECT_EQ(move_value(3, 1.5, 4), 75);
  EXPECT_EQ(move_value(1, 1, 1), 133);  // one win: 2 * 2 / 3
  EXPECT_EQ(move_value(1, 0, 1), 67);  // one loss: 2 * 1 / 3
  EXPECT_EQ(move_value(100, 100, 100), 198);
  EXPECT_EQ(move_value(0, 0, 5), 0);
}

TEST_F(BookBuilder, tiny_pgn_gives_the_expected_rows_and_values) {
  // Three plies at most, moves played at least once, up to 4 entries a row. The four rows are the
  // start and the positions after 1.e4, 1.d4 and 1.e4 e5.
  const built_book book = build(tiny_pgn, book_options{3, 1, 4});
  EXPECT_EQ(book.problems, 0u);
  EXPECT_EQ(book.games.games_read, 3u);
  EXPECT_EQ(book.games.games_skipped, 0u);
  ASSERT_EQ(book.rows.size(), 4u);
  EXPECT_EQ(book.counts.positions_written, 4u);
  EXPECT_EQ(book.counts.moves_skipped, 0u);
  EXPECT_TRUE(std::is_sorted(book.rows.begin(), book.rows.end(),
                             [](const book_row& a, const book_row& b) { return a.key < b.key; }));
  // e4: two games, one won and one lost by white; d4: one draw.
  expect_row(book.rows, position(), {{"e4", 67}, {"d4", 33}});
  // Black won with c5 and lost with e5; the variation 1...c5 2.Nf3 of game one counts nothing.
  expect_row(book.rows, after({"e4"}), {{"c5", 67}, {"e5", 33}});
  expect_row(book.rows, after({"d4"}), {{"d5", 100}});
  expect_row(book.rows, after({"e4", "e5"}), {{"Nf3", 133}});
}

TEST_F(BookBuilder, options_limit_plies_games_and_entries) {
  struct option_case {
    book_options options;
    std::size_t rows;
    std::uint64_t moves_skipped;
  };
  // The games hold six different moves. A position whose moves are all left out gets no row, so
  // asking for two games leaves just the start.
  const option_case cases[] = {
      {{1, 1, 4}, 1, 0},  // only the first ply
      {{0, 1, 4}, 0, 0},
      {{3, 2, 4}, 1, 5},  // only e4 was played twice; every other move is left out
      {{3, 1, 1}, 4, 2},  // one entry per row: d4 and e5 go
  };
  for (const option_case& c : cases) {
    const built_book book = build(tiny_pgn, c.options);
    EXPECT_EQ(book.rows.size(), c.rows) << "max ply " << c.options.max_ply;
    EXPECT_EQ(book.counts.moves_skipped, c.moves_skipped) << "max ply " << c.options.max_ply;
    for (const book_row& row : book.rows) EXPECT_LE(row.entries.size(), c.options.entries_per_row);
  }
  // The move left out still counts in the total: e4 has 2 of 3 games and 1 point, so 66.7 * 2 * 2
  // / 4 rounds to 67. Without d4 it would be 100.
  const built_book only_e4 = build(tiny_pgn, book_options{3, 2, 4});
  expect_row(only_e4.rows, position(), {{"e4", 67}});
}

TEST_F(BookBuilder, written_book_reads_back_through_the_engine_reader) {
  const built_book book = build(tiny_pgn, book_options{3, 1, 4});
  book_testing::temp_dir dir;
  std::string error;
  ASSERT_TRUE(write_book(dir.path() + "varnik.book", 4, book.rows, error)) << error;
  // The reader gets only the folder, so the file above must carry the name it looks for.
  simple_book reader(dir.path());
  ASSERT_TRUE(reader.is_open());

  struct read_case {
    position p;
    std::vector<expected_move> entries;
  };
  const read_case cases[] = {
      {position(), {{"e2e4", 67}, {"d2d4", 33}}},
      {after({"e4"}), {{"c7c5", 67}, {"e7e5", 33}}},
      {after({"d4"}), {{"d7d5", 100}}},
      {after({"e4", "e5"}), {{"g1f3", 133}}},
      {after({"e4", "e5", "Nf3"}), {}},  // past the maximum ply
      {after({"c4"}), {}},
  };
  for (const read_case& c : cases) {
    const std::vector<book_entry> entries = reader.get_entries(c.p);
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].m, move_of(c.p, c.entries[i].text));
      EXPECT_EQ(entries[i].value, c.entries[i].value);
    }
  }
}

TEST_F(BookBuilder, transpositions_share_one_row) {
  book_builder builder(book_options{});
  const position a = after({"Nf3", "Nf6", "c4"});
  const position b = after({"c4", "Nf6", "Nf3"});
  ASSERT_EQ(a.hash, b.hash);
  EXPECT_TRUE(builder.add(a, move_of(a, "e6"), 1, 0.5));
  EXPECT_TRUE(builder.add(b, move_of(b, "e6"), 1, 0.5));
  // With the two single games of e6 added up, g6 has 3 of 5 games and e6 has 2. All are draws, so
  // the factor is 1 and the values are 60 and 40.
  EXPECT_TRUE(builder.add(b, move_of(b, "g6"), 3, 0.5));
  EXPECT_FALSE(builder.add(b, move_of(position(), "e4"), 1, 0.5));  // not legal for black there
  build_counts counts;
  const std::vector<book_row> rows = builder.rows(counts);
  expect_row(rows, a, {{"g6", 60}, {"e6", 40}});
}

TEST_F(BookBuilder, encoded_rows_have_the_reader_layout) {
  // The key is written lowest byte first, then three bytes an entry: the index and a 16-bit value,
  // so -35 becomes dd ff. Entries keep the order given, and the unused third place is filled with
  // zeros.
  const std::vector<book_row> rows = {{0x0102030405060708ULL, {{5, 40}, {1, -35}}}};
  const std::string bytes = encode_book(3, rows);
  // The lengths are spelled out because the literals hold zero bytes, where a string built from
  // the pointer alone would end.
  const std::string expected = std::string("\x08\x00\x01\x00\x03\x00\x00\x00", 8) +
                               std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8) +
                               std::string("\x05\x28\x00\x01\xdd\xff\x00\x00\x00", 9);
  EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace varnik
