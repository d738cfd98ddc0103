/*
 * Prepares the global tables that the fuzz targets rely on and cuts raw input into lines, words
 * and numbers.
 */
#include "fuzz/fuzz_support.h"

#include <mutex>

#include "chess/attacks.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "eval/eval_values.h"
#include "shell/logger.h"

namespace varnik::fuzz {

// Meant to be called at the start of every input: the once_flag makes later calls return without
// refilling the tables.
void init_tables_once() {
  static std::once_flag done;
  std::call_once(done, [] {
    init_magic_tables();
    init_pst();
    init_eval_values();
    zobrist_init();
    // The debug lines go to the (closed) log file instead of flooding standard error.
    logger::set_debug_to_stderr(false);
  });
}

// Empty lines are kept, but a final newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      // A moved-from string has an unspecified value, so it is emptied explicitly before reuse.
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Without a blank the whole line is returned; a leading blank gives an empty word. The result
// points into the caller's text.
std::string_view first_word(std::string_view line) {
  const std::size_t blank = line.find(' ');
  return line.substr(0, blank);
}

std::uint64_t largest_number(std::string_view line) {
  std::uint64_t largest = 0;
  std::uint64_t value = 0;
  bool in_number = false;
  for (const char c : line) {
    if (c >= '0' && c <= '9') {
      // Up to this limit value * 10 + 9 still fits, so nothing wraps; once saturated, further
      // digits keep it at the maximum.
      value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + static_cast<std::uint64_t>(c - '0');
      in_number = true;
    } else {
      if (in_number && value > largest) largest = value;
      value = 0;
      in_number = false;
    }
  }
  // A number that runs to the end of the line has no following character to close it.
  if (in_number && value > largest) largest = value;
  return largest;
}

}  // namespace varnik::fuzz
