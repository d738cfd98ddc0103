/*
 * Takes a line with std::getline and trims it; an empty line still returns true.
 */
#include "shell/input_line.h"

namespace varnik {

bool read_input_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace varnik
