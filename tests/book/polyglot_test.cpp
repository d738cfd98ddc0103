// Polyglot input: the built-in key table, the key table file, keys and moves, and books written
// here in that format. Apart from the built-in table's own keys, the keys come from a table made
// up for the test; the format does not depend on the numbers.
#include "book/polyglot_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_builder.h"
#include "chess/fen.h"
#include "tests/book/book_test_support.h"

namespace varnik {
namespace {

using book_testing::after;
using book_testing::move_of;
using book_testing::pg_move;

polyglot_key_table made_up_table() {
  polyglot_key_table table{};
  std::uint64_t state = 0x1234567812345678ULL;
  for (std::uint64_t& key : table) {
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    key = z ^ (z >> 31);
  }
  return table;
}

// Table index of a piece the way the format counts: black pawn 0, white pawn 1, ... white king 11.
std::size_t piece_square(int kind_index, const char* square_name) {
  const int file = square_name[0] - 'a';
  const int rank = square_name[1] - '1';
  return 64 * kind_index + 8 * rank + file;
}

// The start position's key written out piece by piece.
std::uint64_t start_key_by_hand(const polyglot_key_table& t) {
  std::uint64_t key = 0;
  const char* files = "abcdefgh";
  for (int f = 0; f < 8; ++f) {
    const char white_pawn[] = {files[f], '2', 0};
    const char black_pawn[] = {files[f], '7', 0};
    key ^= t[piece_square(1, white_pawn)] ^ t[piece_square(0, black_pawn)];
  }
  const int back_rank[8] = {3, 1, 2, 4, 5, 2, 1, 3};  // rook knight bishop queen king bishop knight rook
  for (int f = 0; f < 8; ++f) {
    const char white_piece[] = {files[f], '1', 0};
    const char black_piece[] = {files[f], '8', 0};
    key ^= t[piece_square(2 * back_rank[f] + 1, white_piece)] ^ t[piece_square(2 * back_rank[f], black_piece)];
  }
  return key ^ t[768] ^ t[769] ^ t[770] ^ t[771] ^ t[780];
}

struct pg_entry {
  std::uint64_t key;
  std::uint16_t move;
  std::uint16_t weight;
};

std::string encode_polyglot(const std::vector<pg_entry>& entries) {
  std::string out;
  for (const pg_entry& e : entries) {
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>(e.key >> (8 * i)));
    out.push_back(static_cast<char>(e.move >> 8));
    out.push_back(static_cast<char>(e.move));
    out.push_back(static_cast<char>(e.weight >> 8));
    out.push_back(static_cast<char>(e.weight));
    out.append(4, '\0');  // learn
  }
  return out;
}

class Polyglot : public testing::Test {
 protected:
  static void SetUpTestSuite() { book_testing::init_tables(); }
  const polyglot_key_table table = made_up_table();

  struct import_result {
    std::vector<book_row> rows;
    std::vector<std::string> problems;
    polyglot_counts counts;
  };
  import_result import(const std::string& bytes, int max_ply = 10) {
    book_builder builder(book_options{max_ply, 1, 4});
    std::ostringstream messages;
    problem_log problems(messages);
    std::istringstream in(bytes);
    import_result result;
    const std::vector<polyglot_entry> entries = read_polyglot_entries(in, "book.bin", problems, result.counts);
    import_polyglot(entries, table, "book.bin", builder, problems, result.counts);
    build_counts counts;
    result.rows = builder.rows(counts);
    result.problems = problems.shown();
    return result;
  }
  std::uint64_t key(const position& p) const { return polyglot_key(table, p); }
};

TEST_F(Polyglot, keys_follow_the_format) {
  const std::uint64_t start = start_key_by_hand(table);
  EXPECT_EQ(key(position()), start);
  // 1.e4: the pawn moves, black to move, no en-passant file (no black pawn beside e4).
  const std::uint64_t e4 = start ^ table[piece_square(1, "e2")] ^ table[piece_square(1, "e4")] ^ table[780];
  EXPECT_EQ(key(after({"e4"})), e4);
  // 1.e4 d5 2.e5 f5: white's e5 pawn stands beside f5, so the f file counts.
  const std::uint64_t f5 = e4 ^ table[piece_square(0, "d7")] ^ table[piece_square(0, "d5")] ^ table[780] ^
                           table[piece_square(1, "e4")] ^ table[piece_square(1, "e5")] ^ table[780] ^
                           table[piece_square(0, "f7")] ^ table[piece_square(0, "f5")] ^ table[780] ^ table[772 + 5];
  EXPECT_EQ(key(after({"e4", "d5", "e5", "f5"})), f5);
  // After Ke2 white has no castling rights left.
  const position king_moved = after({"e4", "e5", "Ke2"});
  const std::uint64_t ke2 = key(after({"e4", "e5"})) ^ table[piece_square(11, "e1")] ^ table[piece_square(11, "e2")] ^
                            table[768] ^ table[769] ^ table[780];
  EXPECT_EQ(key(king_moved), ke2);
}

// Keys that Debian's polyglot make-book writes for these positions.
TEST_F(Polyglot, built_in_table_gives_the_keys_of_real_books) {
  struct key_case {
    std::initializer_list<std::string_view> moves;
    std::uint64_t key;
  };
  const key_case cases[] = {
      {{}, 0x463b96181691fc9cULL},
      {{"e4"}, 0x823c9b50fd114196ULL},
      {{"e4", "d5"}, 0x0756b94461c50fb0ULL},
      {{"e4", "d5", "e5"}, 0x662fafb965db29d4ULL},
      {{"e4", "d5", "e5", "f5"}, 0x22a48b5a8e47ff78ULL},  // the f file counts: e5 stands beside
      {{"e4", "d5", "e5", "f5", "Ke2"}, 0x652a607ca3f242c1ULL},  // white's rights gone
      {{"a4", "b5", "h4", "b4", "c4"}, 0x3c8123ea7b067637ULL},  // every right and the c file
      {{"a4", "b5", "h4", "b4", "c4", "bxc3", "Ra3"}, 0x5c3f9b829b279560ULL},  // white O-O only
  };
  for (const key_case& c : cases) {
    const position p = after(c.moves);
    EXPECT_EQ(polyglot_key(standard_polyglot_keys(), p), c.key) << position_to_fen(false, p);
  }
  EXPECT_EQ(polyglot_key(standard_polyglot_keys(), position()), polyglot_standard_start_key);
}

// The file counts when a pawn of the side to move stands beside, even a pinned one, and not
// when a FEN names the square with no such pawn.
TEST_F(Polyglot, en_passant_file_counts_only_beside_a_pawn_of_the_side_to_move) {
  const auto key_of_fen = [&](const char* fen) {
    position p;
    EXPECT_TRUE(parse_fen(false, fen, p)) << fen;
    return key(p);
  };
  // 1.e4 d5: the white pawn on e4 cannot take on d6.
  EXPECT_EQ(key_of_fen("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2"), key(after({"e4", "d5"})));
  // The queen on e7 pins the pawn on e5 to its king: exf6 would be illegal, the file counts.
  const position pinned = after({"d4", "e5", "dxe5", "Nc6", "Nc3", "Nb4", "a3", "Nd3+", "exd3", "Qe7", "Nf3", "f5"});
  EXPECT_EQ(key(pinned),
            key_of_fen("r1b1kbnr/ppppq1pp/8/4Pp2/8/P1NP1N2/1PP2PPP/R1BQKB1R w KQkq - 0 7") ^ table[772 + 5]);
}

TEST_F(Polyglot, moves_convert_both_ways_castling_as_king_takes_rook) {
  const position castle_ready = after({"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5"});
  struct move_case {
    position p;
    std::uint16_t polyglot;
    const char* move_text;  // empty: no legal move
  };
  const move_case cases[] = {
      {position(), pg_move("e2", "e4"), "e2e4"},
      {position(), pg_move("g1", "f3"), "Nf3"},
      {position(), pg_move("e2", "e5"), ""},
      {position(), pg_move("e2", "e4", 4), ""},  // a promotion on a non-promoting move
      {castle_ready, pg_move("e1", "h1"), "O-O"},
      {castle_ready, pg_move("e1", "g1"), "O-O"},  // the other spelling some writers use
      {after({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"}), pg_move("g7", "h8", 4), "gxh8=Q"},
      {after({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"}), pg_move("g7", "h8", 1), "gxh8=N"},
      {after({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"}), pg_move("g7", "h8", 7), ""},
  };
  for (const move_case& c : cases) {
    const move m = polyglot_to_move(c.p, c.polyglot);
    if (*c.move_text == '\0') {
      EXPECT_EQ(m, no_move) << c.polyglot;
      continue;
    }
    EXPECT_EQ(m, move_of(c.p, c.move_text)) << c.move_text;
  }
  EXPECT_EQ(move_to_polyglot(castle_ready, move_of(castle_ready, "O-O")), pg_move("e1", "h1"));
  const position promoting = after({"h4", "g5", "hxg5", "h6", "gxh6", "Bg7", "hxg7", "Nf6"});
  EXPECT_EQ(move_to_polyglot(promoting, move_of(promoting, "gxh8=R")), pg_move("g7", "h8", 3));
}

TEST_F(Polyglot, key_table_text_accepts_plain_and_c_array_forms) {
  std::string plain;
  std::string c_array = "// made up\n{\n";
  for (const std::uint64_t k : table) {
    std::ostringstream hex;
    hex << std::hex << k;
    plain += hex.str() + "\n";
    c_array += "  0x" + hex.str() + "ULL,\n";
  }
  c_array += "};\n";
  for (const std::string* text : {&plain, &c_array}) {
    polyglot_key_table read{};
    std::string error;
    ASSERT_TRUE(parse_polyglot_key_table(*text, read, error)) << error;
    EXPECT_EQ(read, table);
  }
  struct bad_case {
    std::string text;
    const char* error;
  };
  const bad_case bad[] = {
      {plain.substr(0, plain.rfind('\n', plain.size() - 2) + 1), "780 numbers instead of 781"},
      {plain + "1\n", "more than 781 numbers"},
      {"12345678901234567\n", "line 1: \"12345678901234567\" is no hexadecimal number"},
      {"0x12g4\n", "line 1: \"0x12g4\" is no hexadecimal number"},
  };
  for (const bad_case& b : bad) {
    polyglot_key_table read{};
    std::string error;
    EXPECT_FALSE(parse_polyglot_key_table(b.text, read, error));
    EXPECT_EQ(error, b.error);
  }
}

TEST_F(Polyglot, book_is_walked_from_the_start_and_weights_become_values) {
  const position start;
  const position e4 = after({"e4"});
  const position d4 = after({"d4"});
  std::vector<pg_entry> entries = {
      {key(start), pg_move("e2", "e4"), 3},
      {key(start), pg_move("d2", "d4"), 1},
      {key(e4), pg_move("c7", "c5"), 2},
      {key(e4), pg_move("e7", "e5"), 2},
      {key(d4), pg_move("d7", "d5"), 5},
      {0x0123456789abcdefULL, pg_move("a2", "a3"), 1},  // a position the walk never reaches
  };
  std::sort(entries.begin(), entries.end(), [](const pg_entry& a, const pg_entry& b) { return a.key < b.key; });
  const auto result = import(encode_polyglot(entries));
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(result.counts.entries_read, 6u);
  EXPECT_EQ(result.counts.entries_skipped, 1u);
  ASSERT_EQ(result.rows.size(), 3u);
  const auto row_of = [&](const position& p) {
    return *std::find_if(result.rows.begin(), result.rows.end(), [&](const book_row& r) { return r.key == p.hash; });
  };
  const book_row root = row_of(start);
  ASSERT_EQ(root.entries.size(), 2u);
  EXPECT_EQ(root.entries[0].index, legal_move_index(start, move_of(start, "e4")));
  EXPECT_EQ(root.entries[0].value, 75);
  EXPECT_EQ(root.entries[1].value, 25);
  EXPECT_EQ(row_of(e4).entries.size(), 2u);
  EXPECT_EQ(row_of(d4).entries[0].value, 100);
  // A maximum of one ply keeps only the root.
  EXPECT_EQ(import(encode_polyglot(entries), 1).rows.size(), 1u);
}

TEST_F(Polyglot, bad_books_are_reported_and_skipped) {
  const position start;
  const position e4 = after({"e4"});
  // Out of order: the second entry's key is below the first one's; it is left out.
  std::vector<pg_entry> entries = {{key(start), pg_move("e2", "e4"), 1}, {key(e4), pg_move("e7", "e5"), 1}};
  if (entries[0].key < entries[1].key) std::swap(entries[0], entries[1]);
  std::string bytes = encode_polyglot(entries);
  auto result = import(bytes);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0], "book.bin: entry 2: key out of order, skipped");

  // A trailing partial entry and an illegal move.
  entries = {{key(start), pg_move("e2", "e5"), 1}, {key(start), pg_move("g1", "f3"), 1}};
  bytes = encode_polyglot(entries) + std::string(7, 'x');
  result = import(bytes);
  ASSERT_EQ(result.problems.size(), 2u);
  EXPECT_EQ(result.problems[0],
            "book.bin: size is not a whole number of 16-byte entries: the last 7 bytes are skipped");
  EXPECT_EQ(result.problems[1],
            "book.bin: entry 1: move " + std::to_string(pg_move("e2", "e5")) + " is not legal, skipped");
  ASSERT_EQ(result.rows.size(), 1u);
  ASSERT_EQ(result.rows[0].entries.size(), 1u);
  EXPECT_EQ(result.rows[0].entries[0].index, legal_move_index(start, move_of(start, "Nf3")));

  // Random bytes: whatever they hold, every entry written is a legal move of its position.
  std::string noise;
  std::uint32_t state = 99;
  for (int i = 0; i < 16 * 5000; ++i) {
    state = state * 1664525u + 1013904223u;
    noise.push_back(static_cast<char>(state >> 24));
  }
  result = import(noise);
  EXPECT_EQ(result.counts.entries_read, 5000u);
  EXPECT_TRUE(result.rows.empty());
  EXPECT_EQ(import(std::string()).counts.entries_read, 0u);
}

}  // namespace
}  // namespace varnik
