#pragma once
// Shared pieces of the book tool's tests: the tables, a temporary directory, positions by moves,
// Polyglot moves by squares.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "movegen/move_parser.h"
#include "shell/logger.h"
#include "tests/chess/chess_tables.h"

namespace varnik::book_testing {

inline void init_tables() {
  testing_support::init_chess_tables();
  logger::set_debug_to_stderr(false);  // rejected moves are expected here; keep the parser quiet
}

// A fresh directory with a trailing slash, removed with everything in it at the end.
class temp_dir {
 public:
  temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnik_book_tool_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern + "/";
  }
  ~temp_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The legal move written as text (SAN or coordinates) in p; fails the test when there is none.
inline move move_of(const position& p, std::string_view text) {
  move m = no_move;
  std::string error;
  EXPECT_TRUE(parse_move(p, text, m, error)) << text << ": " << error;
  return m;
}

// Polyglot move from squares like "e2", "e4" and a promotion number (1 knight .. 4 queen).
inline std::uint16_t pg_move(const char* from, const char* to, unsigned promotion = 0) {
  return static_cast<std::uint16_t>((to[0] - 'a') | ((to[1] - '1') << 3) | ((from[0] - 'a') << 6) |
                                    ((from[1] - '1') << 9) | (promotion << 12));
}

// The position after the moves from the start position.
inline position after(std::initializer_list<std::string_view> moves) {
  position p;
  for (const std::string_view text : moves) apply_move(p, move_of(p, text));
  return p;
}

}  // namespace varnik::book_testing
