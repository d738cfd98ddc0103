// The program's command line: building, the summary line, --check and usage errors.
#include "book/book_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "book/polyglot_key.h"
#include "tests/book/book_test_support.h"

namespace varnik {
namespace {

// Runs the book tool in-process through run_book_tool and compares its exit status, both output
// texts and the files it leaves. Tests write small PGN, line-list, Polyglot or book files into the
// fixture's temporary directory, build a book from them and usually read it back with --check, so
// the listing serves as the view of what was stored. The --check tests also feed it bytes written
// or patched by hand, which ties them to the exact header and row layout. The chess tables must be
// set up before a position is made or a move parsed.
struct tool_run {
  int status;
  std::string out;
  std::string err;
};

// The arguments go in without a program name. Both streams are new for each call, so the returned
// texts belong to that run alone even when a test runs the tool several times.
tool_run run_tool(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_book_tool(args, out, err);
  return {status, out.str(), err.str()};
}

// Binary mode keeps bytes such as newlines as given, and opening truncates, so a test can write
// the same name twice. The temporary stream closes at the end of the statement, before the tool
// opens the file.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// GoogleTest makes a new fixture object for each test, so each gets its own empty directory,
// deleted by the member's destructor. The tables are shared and set up once for the suite.
class BookTool : public testing::Test {
 protected:
  static void SetUpTestSuite() { book_testing::init_tables(); }
  book_testing::temp_dir dir;

  // The run made `book` from a .bin of one entry (start position, e2e4) and found that entry.
  static void expect_one_entry_book(const tool_run& r, const std::string& book) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Summary: games read 0, games skipped 0, polyglot entries read 1, polyglot entries skipped 0, "
              "positions written 1, moves skipped 0\n");
    // The one entry holds the whole weight of its position, so it is listed as 100 whatever its
    // raw weight was, here 7.
    const tool_run check = run_tool({"--check", book});
    EXPECT_NE(check.out.find("RNBQKBNR w KQkq - : e4 100\n"), std::string::npos) << check.out;
  }
};

// Weights add up per move: c4 has 3 + 1 of a total of 6, which gives 67, and the drawn d4 has 1 of
// 6, which gives 17. The won e4 has the same share as d4 but is listed higher, at 22, so results
// count as well. Six positions hold nine entries: three at the start, two after c4 and one in each
// of the other four.
TEST_F(BookTool, builds_from_pgn_and_lines_and_checks_the_result) {
  write_file(dir.path() + "games.pgn",
             "[Result \"1-0\"]\n1. e4 e5 2. Nf3 1-0\n\n[Result \"*\"]\n1. e4 Qh4 *\n\n1. d4 d5 1/2-1/2\n");
  write_file(dir.path() + "lines.txt", "\xef\xbb\xbf# two lines\n3 c4 e5\n1 c4 c5 Nc3\n");
  const std::string book = dir.path() + "out.book";
  tool_run r = run_tool({"--max-ply", "4", "-o", book, dir.path() + "games.pgn", dir.path() + "lines.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  // 1...Qh4 is no legal move; that game is reported with its line and left out.
  EXPECT_EQ(r.err, dir.path() + "games.pgn:5: game 2: illegal move \"Qh4\" (Illegal move (not valid))\n");
  EXPECT_EQ(r.out, "Summary: games read 4, games skipped 1, positions written 6, moves skipped 0\n");
  r = run_tool({"--check", book});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - : c4 67, e4 22, d4 17\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" : e5 75, c5 25\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Positions reached from the start: 6 of 6, entries 9\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Book " + book + ": valid\n"), std::string::npos);
}

// The six skipped games are three from the PGN and three from the line list; the blank third line
// counts as neither. Bad input leaves the status at 0. Just two positions are written, so the
// legal start of the rejected line e4 e5 Nf3 Nf3 leaves nothing behind, or the position after e4
// e5 would make a third.
TEST_F(BookTool, bad_input_is_reported_and_the_book_still_written) {
  write_file(dir.path() + "games.pgn", "1. e4 e5 1-0\n\n[Bad tag]\n1. d4 *\n\n1. c4 Kxe8 0-1\n\n1. e4 {no end");
  write_file(dir.path() + "lines.txt", "x e4\n2 e4 e5 Nf3 Nf3\n\n1\n");
  const std::string book = dir.path() + "out.book";
  const tool_run r = run_tool({"-o", book, dir.path() + "games.pgn", dir.path() + "lines.txt"});
  EXPECT_EQ(r.status, 0);
  const std::string pgn = dir.path() + "games.pgn";
  const std::string lines = dir.path() + "lines.txt";
  EXPECT_EQ(r.err, pgn + ":3: game 2: bad tag syntax\n" + pgn +
                       ":6: game 3: illegal move \"Kxe8\" (Illegal move (not valid))\n" + pgn +
                       ":8: game 4: comment not closed (truncated file)\n" + lines + ":1: bad weight \"x\"\n" + lines +
                       ":2: illegal move \"Nf3\" (Illegal move (not valid))\n" + lines + ":4: no moves\n");
  EXPECT_EQ(r.out, "Summary: games read 1, games skipped 6, positions written 2, moves skipped 0\n");
  EXPECT_EQ(run_tool({"--check", book}).status, 0);
}

// A one-entry Polyglot book: the position with that key, e2e4, weight 7.
std::string polyglot_e4_entry(std::uint64_t key) {
  std::string entry;
  // The format stores numbers with the high byte first, so the shift runs from 56 down to 0.
  for (int i = 7; i >= 0; --i) entry.push_back(static_cast<char>(key >> (8 * i)));
  // The bytes are move, weight and four zero bytes. Move 0x031c is e2e4: target 4 + 3 * 8 = 28,
  // origin 4 * 64 + 1 * 512 = 768, together 796. The length 8 must be given, since the literal
  // would otherwise end at its first zero byte.
  return entry + std::string("\x03\x1c\x00\x07\x00\x00\x00\x00", 8);
}

TEST_F(BookTool, builds_from_a_polyglot_book_with_the_standard_keys_built_in) {
  write_file(dir.path() + "book.bin", polyglot_e4_entry(polyglot_standard_start_key));
  const std::string book = dir.path() + "out.book";
  const tool_run r = run_tool({"-o", book, dir.path() + "book.bin"});
  expect_one_entry_book(r, book);
  EXPECT_EQ(r.err, "");
}

// The book is keyed with a made-up table, so its entry can be found only when the tool uses the
// same table. A complete table with other numbers draws a message but still builds; one with the
// wrong count of numbers ends the run with status 1.
TEST_F(BookTool, polyglot_keys_file_overrides_the_built_in_table) {
  polyglot_key_table table{};
  std::string table_text;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The multiplier is odd, so the products stay distinct when they wrap at 64 bits.
    table[i] = (i + 1) * 0x9e3779b97f4a7c15ULL;
    // A line takes 19 characters and the closing zero, 20 in all, so it fits.
    char line[24];
    std::snprintf(line, sizeof line, "0x%016llx\n", static_cast<unsigned long long>(table[i]));
    table_text += line;
  }
  write_file(dir.path() + "keys.txt", table_text);
  write_file(dir.path() + "book.bin", polyglot_e4_entry(polyglot_key(table, position())));
  const std::string book = dir.path() + "out.book";
  tool_run r = run_tool({"--polyglot-keys", dir.path() + "keys.txt", "-o", book, dir.path() + "book.bin"});
  expect_one_entry_book(r, book);
  EXPECT_NE(r.err.find("is not the standard Polyglot key table"), std::string::npos) << r.err;
  // Without the file the standard keys find nothing of this book.
  r = run_tool({"-o", book, dir.path() + "book.bin"});
  EXPECT_EQ(r.status, 0) << r.err;
  // An entry that matches no position is counted as skipped, and a run that writes no positions
  // still ends with status 0.
  EXPECT_NE(r.out.find("polyglot entries skipped 1, positions written 0"), std::string::npos) << r.out;
  write_file(dir.path() + "keys.txt", "1 2 3\n");
  r = run_tool({"--polyglot-keys", dir.path() + "keys.txt", "-o", book, dir.path() + "book.bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "varnik-book: " + dir.path() + "keys.txt: 3 numbers instead of 781\n");
}

TEST_F(BookTool, check_refuses_broken_books) {
  struct broken {
    std::string bytes;
    const char* message;
  };
  // Low byte first: header size 8 in two bytes, version 1 in two, entries per row 1 in the fifth,
  // then padding. A row is an 8-byte key followed by 3 bytes per entry, index and two-byte value,
  // so 11 bytes here. Explicit lengths keep the zero bytes in the strings.
  const std::string header("\x08\x00\x01\x00\x01\x00\x00\x00", 8);
  const std::string row_a = std::string("\x02\x00\x00\x00\x00\x00\x00\x00", 8) + std::string("\x01\x05\x00", 3);
  const std::string row_b = std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8) + std::string("\x01\x05\x00", 3);
  // Each case breaks one rule and is otherwise well formed as far as that check. In the last one
  // the keys are 2 and then 1, while rows must be in strictly rising key order.
  const broken cases[] = {
      {"abcd", "file of 4 bytes is too short for a header"},
      {std::string("\x04\x00\x01\x00\x01", 5), "header size 4 is not between 5 and the file size 5"},
      {std::string("\x08\x00\x02\x00\x01\x00\x00\x00", 8), "version 2 is not 1"},
      {std::string("\x08\x00\x01\x00\x00\x00\x00\x00", 8), "0 entries per row"},
      {header + row_a.substr(1), "10 bytes after the header are not a whole number of 11-byte rows"},
      {header + row_a + row_b, "row 2: key 0x0000000000000001 is not above the key before"},
  };
  for (const broken& c : cases) {
    write_file(dir.path() + "broken.book", c.bytes);
    const tool_run r = run_tool({"--check", dir.path() + "broken.book"});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

TEST_F(BookTool, check_finds_entries_beyond_the_legal_moves_and_wrong_order) {
  // The start position's key from a book the engine would accept, entries 25 (10) and 21 (20).
  write_file(dir.path() + "lines.txt", "1 e4\n");
  const std::string good = dir.path() + "good.book";
  // Everything below patches fixed offsets in this file, so a failed build or another size has to
  // stop the test. Two entries per row make a 14-byte row after the 8-byte header: key at 8 to 15,
  // first entry at 16 to 18, second at 19 to 21.
  ASSERT_EQ(run_tool({"--entries", "2", "-o", good, dir.path() + "lines.txt"}).status, 0);
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 8u + 14u);
  bytes[16] = 25;  // beyond the 20 legal moves
  bytes[19] = 3;
  bytes[20] = 20;  // a second entry better than the first
  write_file(dir.path() + "bad.book", bytes);
  const tool_run r = run_tool({"--check", dir.path() + "bad.book"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("entry index 25 beyond the 20 legal moves"), std::string::npos) << r.out;
  bytes[16] = 1;
  // This is the low byte of the first entry's value. At 10 it falls below the second entry's 20,
  // while both indexes are now in range, so the order is what gets reported.
  bytes[17] = 10;
  write_file(dir.path() + "bad.book", bytes);
  EXPECT_NE(run_tool({"--check", dir.path() + "bad.book"}).out.find("entries not best first"), std::string::npos);

  // A row no walk from the start reaches is listed raw and counted as not checked.
  bytes[16] = 1;
  bytes[17] = 100;
  // Index 0 with value 0 marks the second slot as empty, which makes the start row valid again.
  bytes[19] = 0;
  bytes[20] = 0;
  // The highest possible key keeps the rows in rising order. Without a position there are no moves
  // to name, so the entry is shown by its index and value, #7 5.
  bytes += std::string(8, '\xff') + std::string("\x07\x05\x00\x00\x00\x00", 6);
  write_file(dir.path() + "extra.book", bytes);
  const tool_run extra = run_tool({"--check", dir.path() + "extra.book"});
  EXPECT_EQ(extra.status, 0) << extra.out;
  EXPECT_NE(extra.out.find("not reached 0xffffffffffffffff : #7 5\n"), std::string::npos) << extra.out;
  EXPECT_NE(extra.out.find("Rows not reached from the start, so not checked: 1\n"), std::string::npos);
}

// The last case names an input that exists by the time the loop runs, so it is the output path
// that fails. The count 256 would not fit the single header byte for entries per row.
TEST_F(BookTool, usage_errors_and_missing_files) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--entries", "0", "x.txt"},
      {"--entries", "256", "x.txt"},
      {"--max-ply", "ten", "x.txt"},
      {"--min-games"},
      {"--what", "x.txt"},
      {"--polyglot-out"},
      {"--check", "a.book", "x.txt"},
      {dir.path() + "missing.pgn"},
      {"-o", dir.path() + "no/such/dir.book", dir.path() + "lines.txt"},
  };
  write_file(dir.path() + "lines.txt", "1 e4\n");
  for (const auto& args : bad) {
    const tool_run r = run_tool(args);
    EXPECT_EQ(r.status, 1) << (args.empty() ? "" : args[0]);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(r.err.rfind("varnik-book: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(run_tool({"--check", dir.path() + "missing.book"}).status, 1);
}

TEST_F(BookTool, help_lists_every_option_on_standard_output) {
  const tool_run r = run_tool({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The newline and two spaces before the name and the space after it require each option to open
  // its own line of the help.
  for (const char* option : {"-o, --output FILE", "--polyglot-out FILE", "--max-ply N", "--min-games N", "--entries N",
                             "--polyglot-keys FILE", "--check FILE", "-h, --help"})
    EXPECT_NE(r.out.find("\n  " + std::string(option) + " "), std::string::npos) << option << "\n" << r.out;
  EXPECT_EQ(run_tool({"-h"}).out, r.out);
}

// With --polyglot-out alone only the .bin is written; with -o as well both books are.
TEST_F(BookTool, polyglot_out_writes_the_bin_alone_or_beside_the_book) {
  write_file(dir.path() + "games.pgn", "1. e4 e5 1-0\n\n1. e4 e5 1-0\n\n1. e4 c5 0-1\n\n1. d4 d5 1/2-1/2\n");
  const std::filesystem::path before = std::filesystem::current_path();
  // The tool runs inside the temporary directory because the default book name is relative; a book
  // written by default would land there. The existence test must come before the old directory is
  // restored.
  std::filesystem::current_path(dir.path());
  const tool_run alone = run_tool({"--polyglot-out", "only.bin", "games.pgn"});
  const bool default_book_written = std::filesystem::exists("varnik.book");
  std::filesystem::current_path(before);
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_FALSE(default_book_written);
  const std::string bin = dir.path() + "both.bin";
  const std::string book = dir.path() + "both.book";
  const tool_run both = run_tool({"-o", book, "--polyglot-out", bin, dir.path() + "games.pgn"});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, alone.out);
  std::ifstream only_in(dir.path() + "only.bin", std::ios::binary);
  std::ifstream both_in(bin, std::ios::binary);
  const std::string only_bytes((std::istreambuf_iterator<char>(only_in)), std::istreambuf_iterator<char>());
  const std::string both_bytes((std::istreambuf_iterator<char>(both_in)), std::istreambuf_iterator<char>());
  // Five entries of 16 bytes: e4 and d4 at the start, c5 and e5 after e4, d5 after d4.
  EXPECT_EQ(only_bytes.size(), 5u * 16);
  EXPECT_EQ(only_bytes, both_bytes);
  // Read back, the .bin gives each move its share of the weights, in percent, which keeps the
  // order and ratios of the values: after 1.e4 the winning c5 before the more frequent e5.
  const std::string listing = run_tool({"--check", book}).out;
  EXPECT_NE(listing.find("RNBQKBNR w KQkq - : e4 90, d4 25\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("RNBQKBNR b KQkq - : c5 44, e5 33\n"), std::string::npos) << listing;
  const tool_run reread = run_tool({"-o", dir.path() + "reread.book", bin});
  EXPECT_EQ(reread.status, 0) << reread.err;
  const std::string reread_listing = run_tool({"--check", dir.path() + "reread.book"}).out;
  // Shares of the values listed above: 90 of 90 + 25 is 78 percent and 25 is 22; after e4, 44 of
  // 44 + 33 is 57 and 33 is 43.
  EXPECT_NE(reread_listing.find("RNBQKBNR w KQkq - : e4 78, d4 22\n"), std::string::npos) << reread_listing;
  EXPECT_NE(reread_listing.find("RNBQKBNR b KQkq - : c5 57, e5 43\n"), std::string::npos) << reread_listing;
}

}  // namespace
}  // namespace varnik
