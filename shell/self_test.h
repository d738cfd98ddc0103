#pragma once
// The harness of the built-in self tests ("varnik test"): each check prints a heading and
// "pass" and aborts the process on the first failure.

#include <string>
#include <string_view>
#include <vector>

namespace varnik {

struct config;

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
