/*
 * Builds small opening book files byte by byte in a temporary directory and checks what
 * simple_book reads from them and which move choose_book_move picks. A file is a header followed
 * by rows, each row a position key and a fixed number of entries, with multi-byte numbers stored
 * low byte first. The fixture gives each test its own directory and a start position whose hash
 * serves as the key to look up.
 */
#include "search/simple_book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/position.h"
#include "movegen/movegen.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

using bytes = std::vector<unsigned char>;

void put16(bytes& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xff));
  out.push_back(static_cast<unsigned char>(value >> 8 & 0xff));
}
void put64(bytes& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i) & 0xff));
}
// At least the five fixed bytes are written whatever the size field says, so header(4, 1, 1) and
// header(0, 1, 1) both give five bytes that state a smaller size.
bytes header(unsigned header_size, unsigned version, unsigned per_row) {
  bytes out;
  put16(out, header_size);
  put16(out, version);
  out.push_back(static_cast<unsigned char>(per_row));
  out.resize(std::max<std::size_t>(header_size, 5), 0xee);  // the rest of the header is ignored
  return out;
}
struct row_entry {
  unsigned index;
  int value;
};
// A row takes 8 bytes of key and 3 per entry, so the number of entries must equal the header's
// per_row for rows to line up. Negative values go out in two's complement: -50 is 0xffce, written
// as ce ff.
void put_row(bytes& out, std::uint64_t key, const std::vector<row_entry>& entries) {
  put64(out, key);
  for (const row_entry& e : entries) {
    out.push_back(static_cast<unsigned char>(e.index));
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(e.value)));
  }
}

class Book : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so pattern holds the real directory name
    // afterwards.
    std::string pattern = std::filesystem::temp_directory_path() / "varnik_book_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern + "/";
    ASSERT_NE(start.hash, 0u);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void write(const bytes& content) {
    std::ofstream out(dir + "varnik.book", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
  }
  // A book entry's index counts from 1 through this sorted list, so index 5 means legal[4].
  std::vector<move> sorted_legal(const position& p) {
    std::vector<move> legal = calculate_moves(p);
    std::sort(legal.begin(), legal.end());
    return legal;
  }

  std::string dir;
  position start;  // the starting position
};

TEST_F(Book, TheExampleRowGivesItsMovesBestFirst) {
  bytes file = header(5, 1, 4);
  // Index 0 marks an unused slot, so these four slots give three entries.
  put_row(file, start.hash, {{5, 40}, {1, 35}, {0, 0}, {9, -50}});
  write(file);

  simple_book book(dir);
  ASSERT_TRUE(book.is_open());
  const std::vector<book_entry> entries = book.get_entries(start);
  const std::vector<move> legal = sorted_legal(start);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].m, legal[4]);
  EXPECT_EQ(entries[0].value, 40);
  EXPECT_EQ(entries[1].m, legal[0]);
  EXPECT_EQ(entries[1].value, 35);
  EXPECT_EQ(entries[2].m, legal[8]);
  EXPECT_EQ(entries[2].value, -50);

  // The choice falls between the first two: 35 >= 40 - 15, but -50 < -29.
  for (std::uint64_t r = 0; r < 6; ++r) EXPECT_EQ(choose_book_move(entries, r), entries[r % 2].m);
}

TEST_F(Book, ChoiceRule) {
  // The bound is 10 - 15 = -5, which -5 just meets and -6 misses. The number then picks among the
  // two candidates by its remainder: 1 % 2 takes the second, 2 % 2 the first.
  const std::vector<book_entry> entries = {{1, 10}, {2, -5}, {3, -6}, {4, -30}};
  EXPECT_EQ(choose_book_move(entries, 1), 2);
  EXPECT_EQ(choose_book_move(entries, 2), 1);  // -6 < 10 - 15: two candidates
  const std::vector<book_entry> poor = {{1, -100}, {2, -100}};
  EXPECT_EQ(choose_book_move(poor, 1), 1);  // the first entry always counts, the others need -29
  EXPECT_EQ(choose_book_move({}, 3), no_move);
}

TEST_F(Book, MalformedFilesMeanNoBook) {
  // One entry makes this row 11 bytes long, which fits only a header with one entry per row; with
  // two, a row would take 14.
  bytes valid_row;
  put_row(valid_row, start.hash, {{1, 0}});
  auto with_row = [&](bytes head) {
    head.insert(head.end(), valid_row.begin(), valid_row.end());
    return head;
  };
  bytes partial = with_row(header(5, 1, 1));
  partial.push_back(0);  // a trailing partial row
  const struct {
    const char* what;
    bytes content;
  } cases[] = {
      {"empty file", {}},
      {"four bytes", {5, 0, 1, 0}},
      {"header size 4", with_row(header(4, 1, 1))},
      {"header size 0", with_row(header(0, 1, 1))},
      {"header beyond the file",
       [&] {
         bytes b = header(5, 1, 1);
         b[0] = 200;
         return b;
       }()},
      {"version 2", with_row(header(5, 2, 1))},
      {"version 0", with_row(header(5, 0, 1))},
      {"no entries per row", with_row(header(5, 1, 0))},
      {"trailing partial row", partial},
      {"rows of another size", with_row(header(5, 1, 2))},
  };
  for (const auto& c : cases) {
    write(c.content);
    simple_book book(dir);
    EXPECT_FALSE(book.is_open()) << c.what;
    EXPECT_TRUE(book.get_entries(start).empty()) << c.what;
  }
  simple_book missing(dir + "nowhere/");
  EXPECT_FALSE(missing.is_open());
}

TEST_F(Book, ALongerHeaderAndManyRowsAreSearched) {
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> keys = {start.hash};
  for (int i = 0; i < 300; ++i) keys.push_back(random());
  // Rows go into the file in ascending key order, with the start position's row wherever its hash
  // falls among the 300 others.
  std::sort(keys.begin(), keys.end());
  bytes file = header(37, 1, 2);
  // Only the start position's row names move 20; the others name move 2, so reading a wrong row
  // would show up as a different move.
  for (std::uint64_t key : keys) put_row(file, key, {{key == start.hash ? 20u : 2u, 7}, {0, 0}});
  write(file);

  simple_book book(dir);
  ASSERT_TRUE(book.is_open());
  const std::vector<book_entry> entries = book.get_entries(start);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].m, sorted_legal(start)[19]);

  config conf;
  position absent;
  ASSERT_TRUE(parse_fen(conf.chess960, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", absent));
  EXPECT_TRUE(book.get_entries(absent).empty());
}

TEST_F(Book, EntriesPastTheLegalMovesAreSkipped) {
  bytes file = header(5, 1, 4);
  // The values rise along the row, so the results also show that entries keep the file's order and
  // are not sorted by value.
  put_row(file, start.hash, {{21, 1}, {20, 2}, {255, 3}, {1, 4}});  // the start position has 20 moves
  write(file);
  simple_book book(dir);
  const std::vector<book_entry> entries = book.get_entries(start);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].value, 2);
  EXPECT_EQ(entries[1].value, 4);
}

TEST_F(Book, AFileThatShrinksAfterOpeningGivesFewerEntries) {
  bytes file = header(5, 1, 3);
  // A row is 8 + 3 * 3 = 17 bytes and the file 5 + 3 * 17 = 56. The start position's row comes
  // last, so cutting 4 bytes leaves 13 bytes of it, and the book then gives no entries rather than
  // part of a row.
  std::vector<std::uint64_t> keys = {start.hash - 2, start.hash - 1, start.hash};
  for (std::uint64_t key : keys) put_row(file, key, {{1, 1}, {2, 2}, {3, 3}});
  write(file);
  simple_book book(dir);
  ASSERT_TRUE(book.is_open());
  ASSERT_EQ(book.get_entries(start).size(), 3u);
  std::filesystem::resize_file(dir + "varnik.book", file.size() - 4);
  EXPECT_TRUE(book.get_entries(start).empty());
  std::filesystem::resize_file(dir + "varnik.book", 3);
  EXPECT_TRUE(book.get_entries(start).empty());
}

TEST_F(Book, CloseAndReopen) {
  bytes file = header(5, 1, 1);
  put_row(file, start.hash, {{1, 0}});
  write(file);
  simple_book book;
  EXPECT_FALSE(book.is_open());
  ASSERT_TRUE(book.open(dir));
  EXPECT_EQ(book.get_entries(start).size(), 1u);
  book.close();
  EXPECT_FALSE(book.is_open());
  EXPECT_TRUE(book.get_entries(start).empty());
  EXPECT_FALSE(book.open(dir + "nowhere/"));  // a failed open leaves no book behind
  EXPECT_TRUE(book.get_entries(start).empty());
}

}  // namespace
}  // namespace varnik
