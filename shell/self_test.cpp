/*
 * Prints heading and verdict of a check on one output line: the heading is flushed without a line
 * end, so it is already visible while the check runs and stays so when fail_test aborts.
 */
#include "shell/self_test.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "shell/config.h"

namespace varnik {

void begin_test(std::string_view name) { std::cout << "Checking " << name << "... " << std::flush; }

void test_passed() { std::cout << "pass" << std::endl; }

void fail_test(std::string_view message) {
  std::cerr << message << std::endl;
  std::abort();
}

std::vector<std::string> read_test_lines(const config& conf, std::string_view relative_path) {
  std::vector<std::string> lines;
  // program_dir brings its own trailing slash; when it is empty the path is relative to the
  // working directory.
  std::ifstream file(conf.program_dir + std::string(relative_path));
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace varnik
