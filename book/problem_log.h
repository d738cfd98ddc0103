#pragma once
// Problems found in untrusted input: each is one line "where: message" on the given stream,
// up to a limit, so that a damaged file of millions of games cannot flood the terminal.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace varnik {

class problem_log {
 public:
  explicit problem_log(std::ostream& out, std::uint64_t max_shown = 50) : out_(out), max_shown_(max_shown) {}

  void report(const std::string& where, const std::string& message);
  // Writes how many problems were not shown, if any.
  void finish();

  std::uint64_t count() const { return count_; }
  // The lines written so far (kept for tests; at most max_shown).
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::ostream& out_;
  std::uint64_t max_shown_;
  std::uint64_t count_ = 0;
  std::vector<std::string> shown_;
};

}  // namespace varnik
