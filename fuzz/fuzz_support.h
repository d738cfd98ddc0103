#pragma once
// What every fuzz target shares: the global tables filled once, a stream that swallows its
// output, and the split of the input into lines.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace varnik::fuzz {

// Attack, evaluation and key tables, once per process.
void init_tables_once();

// Accepts and forgets everything written to it.
class null_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

class null_stream : public std::ostream {
 public:
  null_stream() : std::ostream(&buffer_) {}

 private:
  null_buffer buffer_;
};

// The input as text lines, without their end-of-line characters (a trailing "\r" too).
std::vector<std::string> split_lines(const std::uint8_t* data, std::size_t size);

// The first blank-separated word of a line and the number after it, if any.
std::string_view first_word(std::string_view line);
// The largest decimal number anywhere in the line (0 if none); saturates.
std::uint64_t largest_number(std::string_view line);

}  // namespace varnik::fuzz
