// Polyglot output: the entries the builder's rows become, their order, weights and bytes.
#include "book/polyglot_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book_builder.h"
#include "book/polyglot_key.h"
#include "chess/fen.h"
#include "tests/book/book_test_support.h"

namespace varnik {
namespace {

using book_testing::move_of;
using book_testing::pg_move;

class PolyglotWriter : public testing::Test {
 protected:
  static void SetUpTestSuite() { book_testing::init_tables(); }
};

// A FEN that fails to parse marks the test as failed and names the text, but does not end it; the
// caller still gets a position back.
position from_fen(const char* fen) {
  position p;
  EXPECT_TRUE(parse_fen(false, fen, p)) << fen;
  return p;
}

// Castling is written as the king taking its own rook; promotions 1 knight .. 4 queen.
TEST_F(PolyglotWriter, entries_hold_the_standard_key_and_the_polyglot_move) {
  const char* castling_white = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
  const char* castling_black = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
  // One board serves both sides: White's a7 pawn can step to a8 or take the knight on b8, and
  // Black's h2 pawn can step to h1. The Black rows show that the piece codes stay the same when
  // the promotion is on rank 1.
  const char* promoting_white = "1n5k/P7/8/8/8/8/7p/K7 w - - 0 1";
  const char* promoting_black = "1n5k/P7/8/8/8/8/7p/K7 b - - 0 1";
  struct entry_case {
    const char* fen;
    const char* move_text;
    std::uint16_t polyglot;
  };
  const entry_case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4", pg_move("e2", "e4")},
      {castling_white, "O-O", pg_move("e1", "h1")},
      {castling_white, "O-O-O", pg_move("e1", "a1")},
      {castling_black, "O-O", pg_move("e8", "h8")},
      {castling_black, "O-O-O", pg_move("e8", "a8")},
      {promoting_white, "a8=N", pg_move("a7", "a8", 1)},
      {promoting_white, "a8=B", pg_move("a7", "a8", 2)},
      {promoting_white, "axb8=R", pg_move("a7", "b8", 3)},
      {promoting_white, "a8=Q", pg_move("a7", "a8", 4)},
      {promoting_black, "h1=Q", pg_move("h2", "h1", 4)},
      {promoting_black, "h1=N", pg_move("h2", "h1", 1)},
  };
  for (const entry_case& c : cases) {
    const position p = from_fen(c.fen);
    // A fresh builder for each case keeps earlier moves out, so exactly one entry must come back.
    book_builder builder(book_options{});
    ASSERT_TRUE(builder.add(p, move_of(p, c.move_text), 1, 0.5)) << c.move_text;
    build_counts counts;
    const std::vector<polyglot_entry> entries = polyglot_entries(builder.rows(counts));
    ASSERT_EQ(entries.size(), 1u) << c.move_text;
    EXPECT_EQ(entries[0].key, polyglot_key(standard_polyglot_keys(), p)) << c.fen;
    EXPECT_EQ(entries[0].move, c.polyglot) << c.fen << " " << c.move_text;
    // Decoding takes the position as well, because the squares e1 and h1 alone do not tell
    // castling from an ordinary move.
    EXPECT_EQ(polyglot_to_move(p, entries[0].move), move_of(p, c.move_text)) << c.move_text;
  }
}

// The weights stand in the values' ratios, the best as near 65535 as a whole factor allows.
TEST_F(PolyglotWriter, weights_scale_the_values_by_one_whole_factor) {
  struct weight_case {
    std::vector<std::int16_t> values;
    std::vector<std::uint16_t> weights;
  };
  // For 83 and 22 the factor is 65535 / 83 rounded down, 789, which gives 83 * 789 = 65487 and 22
  // * 789 = 17358. A list of zeros has no best value to divide by, and its moves weigh 1.
  const weight_case cases[] = {
      {{83, 22}, {65487, 17358}},  // factor 789
      {{200, 100, 0}, {65400, 32700, 1}},  // a kept move of value 0 still weighs 1
      {{7, 7, 3}, {65534, 65534, 28086}}, {{1}, {65535}}, {{0, 0}, {1, 1}},
  };
  for (const weight_case& c : cases) {
    std::vector<book_row_entry> entries;
    for (const std::int16_t value : c.values) entries.push_back(book_row_entry{1, value});
    EXPECT_EQ(polyglot_weights(entries), c.weights) << c.values.front();
  }
}

// Keys ascending as unsigned numbers, within a key heaviest first, equal weights in row order;
// every entry 16 big-endian bytes.
TEST_F(PolyglotWriter, entries_are_sorted_by_key_then_weight_and_encoded_big_endian) {
  // The smallest key comes last here. The other two have their top bit set, so a signed comparison
  // would wrongly put them ahead of it.
  const std::vector<book_row> rows = {
      {1, {{1, 50, 0x0101}, {2, 50, 0x0102}, {3, 20, 0x0103}}, 0x9000000000000000ULL},
      {2, {{1, 10, 0x0201}}, 0xf000000000000000ULL},
      {3, {{1, 10, 0x0301}, {2, 30, 0x0302}}, 0x0102030405060708ULL},  // not best first: sorted anyway
  };
  struct expected_entry {
    std::uint64_t key;
    std::uint16_t move;
    std::uint16_t weight;
  };
  // Each key has its own factor. A best value of 30 gives 65535 / 30 = 2184, so 30 and 10 become
  // 65520 and 21840, while a lone 10 under the last key becomes 65530.
  const expected_entry expected[] = {
      {0x0102030405060708ULL, 0x0302, 65520}, {0x0102030405060708ULL, 0x0301, 21840},
      {0x9000000000000000ULL, 0x0101, 65500}, {0x9000000000000000ULL, 0x0102, 65500},
      {0x9000000000000000ULL, 0x0103, 26200}, {0xf000000000000000ULL, 0x0201, 65530},
  };
  const std::vector<polyglot_entry> entries = polyglot_entries(rows);
  // The loop indexes both lists by the same number, so a difference in length has to end the test
  // first.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].key, expected[i].key) << i;
    EXPECT_EQ(entries[i].move, expected[i].move) << i;
    EXPECT_EQ(entries[i].weight, expected[i].weight) << i;
  }
  const std::string bytes = encode_polyglot(entries);
  ASSERT_EQ(bytes.size(), 16 * entries.size());
  // The explicit length 16 keeps the zero bytes, at which a plain C string would end. Eight bytes
  // of key are followed by the move 0x0302, the weight 65520 = 0xfff0 and four zero bytes.
  EXPECT_EQ(bytes.substr(0, 16), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x03\x02\xff\xf0\0\0\0\0", 16));
}

}  // namespace
}  // namespace varnik
