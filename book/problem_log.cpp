/*
 * Counts every problem but prints and keeps lines only up to the limit; finish then prints the
 * number left out.
 */
#include "book/problem_log.h"

namespace varnik {

void problem_log::report(const std::string& where, const std::string& message) {
  ++count_;
  if (count_ > max_shown_) return;
  std::string line = where + ": " + message;
  out_ << line << '\n';
  // Moved only after printing, since a moved-from string has no dependable content.
  shown_.push_back(std::move(line));
}

void problem_log::finish() {
  if (count_ > max_shown_) out_ << (count_ - max_shown_) << " more problems not shown\n";
  out_.flush();
}

}  // namespace varnik
