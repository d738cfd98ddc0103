#pragma once
// The built-in self tests ("varnik test"): a fixed sequence of checks that prints a heading
// and "pass" per test and aborts the process on the first failure.

#include <string>
#include <string_view>
#include <vector>

namespace varnik {

struct config;

// Runs every test in order with a default configuration of its own; `program_dir`
// (the executable's directory, with its trailing slash) is where the test data files live.
// Returns only when all tests have passed.
void run_self_tests(const std::string& program_dir = "");
// Writes "Checking <name>... " to standard output and flushes.
void begin_test(std::string_view name);
// Writes "pass" and a line end to standard output.
void test_passed();
// Writes the message and a line end to standard error, then aborts.
[[noreturn]] void fail_test(std::string_view message);
// The lines of a test data file under the program directory (e.g. "test/testpositions.txt");
// a missing or unreadable file gives no lines.
std::vector<std::string> read_test_lines(const config& conf, std::string_view relative_path);

}  // namespace varnik
