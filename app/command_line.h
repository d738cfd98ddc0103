#pragma once
// The command line: options into the configuration, and the trailing command.
#include <optional>
#include <string>

#include "shell/config.h"

namespace varnik {

// Result of reading the command line without acting on errors.
struct command_line_result {
  std::string command;  // the trailing command, possibly empty
  std::optional<std::string> error;  // the message for standard error, when the line is bad
  bool help = false;  // "--help" or "-h": the usage, and nothing else
};

// The usage: options, commands and modes, for "--help".
std::string usage_text();

// Applies the options to `conf`; on a bad option stops at once and returns its message.
command_line_result read_command_line(config& conf, int argc, const char* const* argv);

// Applies the options and returns the trailing command; on a bad option writes the
// message to standard error and ends the process with status 1, on "--help" writes the usage
// to standard output and ends it with status 0.
std::string parse_command_line(config& conf, int argc, const char* const* argv);

}  // namespace varnik
