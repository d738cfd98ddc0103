#include "shell/input_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace varnik {
namespace {

std::vector<std::string> all_lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; read_input_line(in, line);) lines.push_back(line);
  return lines;
}

TEST(input_line, one_carriage_return_before_the_line_feed_is_dropped) {
  EXPECT_EQ(all_lines("uci\r\nisready\nquit\r"), (std::vector<std::string>{"uci", "isready", "quit"}));
  // Only the last one, and only at the end: a CR inside the line or a second one stays.
  EXPECT_EQ(all_lines("a\rb\r\r\n\r\n\n"), (std::vector<std::string>{"a\rb\r", "", ""}));
  EXPECT_TRUE(all_lines("").empty());
}

}  // namespace
}  // namespace varnik
