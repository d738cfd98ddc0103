#pragma once
// The built-in self tests ("varnik test"): the checks of every layer in a fixed order.
#include <string>

namespace varnik {

// Runs every test in order with a default configuration of its own; `program_dir`
// (the executable's directory, with its trailing slash) is where the test data files live.
// Returns only when all tests have passed.
void run_self_tests(const std::string& program_dir = "");

}  // namespace varnik
