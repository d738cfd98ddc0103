#pragma once
// The line-oriented command loop shared by XBoard GUIs and people at a terminal.
#include <string>

namespace varnik {

struct config;

// Processes first_command, then every line of standard input, until "quit" or end of input.
void run_command_loop(config& conf, const std::string& first_command);

}  // namespace varnik
