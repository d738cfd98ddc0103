/*
 * Turns the program's arguments into changes of a config and one trailing command. A cursor moves
 * over the leading arguments that begin with '-', and each option is checked and stored before the
 * next is looked at, so a bad one leaves the earlier ones applied. Numbers are read in 64 bits,
 * compared with their range and only then narrowed. Reading puts an error or the help request into
 * its result, and a thin wrapper turns these into output and process exit.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "engine/settings.h"
#include "eval/nnue_network.h"

namespace varnik {

namespace {

// The options that set a row of the engine's settings, within the row's range: a value below it
// is refused, one above it is the highest (threads: the machine's processors) or refused.
struct setting_option {
  std::string_view option;
  std::string_view row;
  bool clamps_above;
};
// An entry here is not enough for a new option: apply_one must route its name to apply_number, and
// apply_number must pick its field, since a name without a branch there ends up in max_depth.
constexpr setting_option setting_options[] = {
    {"--threads", setting_name::threads, true},
    {"--memory", setting_name::hash, false},
    {"--depth", setting_name::depth_limit, false},
};

// Reads like strtol in base 10: leading blanks and a sign, then digits up to the first
// non-digit; no digits read as 0. Kept in 64 bits so that values beyond 32 bits stay visible.
long long read_number(const char* text) { return std::strtoll(text, nullptr, 10); }

// State of one pass over argv. `index` starts behind the program name, and a set `error` is what
// makes apply_one return false and the pass end.
struct option_reader {
  config& conf;
  int argc;
  const char* const* argv;
  int index = 1;
  std::optional<std::string> error;
  bool help = false;

  // An empty argument ends the options too, because its first character is the terminator; a lone
  // "-" still counts as an option.
  bool at_option() const { return index < argc && argv[index][0] == '-'; }

  // The value of the option at `index`, consumed whatever it looks like; null when missing.
  const char* take_value(std::string_view option) {
    if (index + 1 >= argc) {
      error = "Missing argument to " + std::string(option);
      return nullptr;
    }
    // With "--depth 12" at index 1, index becomes 3 and argv[2] is returned, so a value like "-5"
    // is never mistaken for the next option.
    index += 2;
    return argv[index - 1];
  }

  void invalid(std::string_view option) { error = "Invalid argument to " + std::string(option); }

  // Applies one option; false once an error is recorded.
  bool apply_one() {
    const std::string_view option = argv[index];
    if (option == "--help" || option == "-h") {
      help = true;
      ++index;
    } else if (option == "--ponder") {
      conf.ponder = true;
      ++index;
    } else if (option == "--nobook") {
      conf.use_book = false;
      ++index;
    } else if (option == "--classical") {
      conf.classical_evaluation = true;
      ++index;
    } else if (option == "--logfile") {
      if (const char* value = take_value(option)) conf.logfile = value;
    } else if (option == "--syzygy") {
      if (const char* value = take_value(option)) conf.syzygy_path = value;
    } else if (option == "--evalfile") {
      if (const char* value = take_value(option)) apply_network_file(option, value);
    } else if (option == "--moves" || option == "--threads" || option == "--depth" || option == "--memory") {
      if (const char* value = take_value(option)) apply_number(option, read_number(value));
    } else {
      error = "Unknown argument " + std::string(option);
    }
    return !error;
  }

  // The file is read now, so that a run never starts with a network it cannot load.
  void apply_network_file(std::string_view option, const char* path) {
    // The load serves only as a check here: the config gets the path alone, and only after the
    // load succeeded.
    const network_load loaded = load_network_file(path);
    if (!loaded.network) {
      error = "Invalid argument to " + std::string(option) + ": " + loaded.error;
      return;
    }
    conf.network_file = path;
  }

  void apply_number(std::string_view option, long long value) {
    if (option == "--moves") {
      // 3000000000 is still visible as such in 64 bits and is refused; after a cast to 32 bits it
      // would have looked negative.
      if (value < 0 || value > INT32_MAX) return invalid(option);
      conf.max_moves = static_cast<std::int32_t>(value);
      return;
    }
    // Dereferenced without a check, so each name apply_one sends here, except "--moves", needs an
    // entry in setting_options, and that entry a row which find_setting knows.
    const setting_option& kind = *std::find_if(std::begin(setting_options), std::end(setting_options),
                                               [&](const setting_option& o) { return o.option == option; });
    const setting_row& row = *find_setting(kind.row);
    if (value < row.low || (value > row.high && !kind.clamps_above)) return invalid(option);
    // The minimum is taken before the cast, so a huge thread count becomes row.high instead of
    // wrapping. For the other options it changes nothing, as the line above has refused larger
    // values.
    const auto number = static_cast<std::int32_t>(std::min<long long>(value, row.high));
    if (option == "--threads") {
      conf.thread_count = static_cast<std::uint32_t>(number);
    } else if (option == "--memory") {
      conf.memory = number;
      conf.memory_given = true;
    } else {
      conf.max_depth = number;
    }
  }
};

}  // namespace

command_line_result read_command_line(config& conf, int argc, const char* const* argv) {
  if (argc > 0 && argv[0] != nullptr) {
    const std::string_view program = argv[0];
    // "/opt/varnik/varnik" gives "/opt/varnik/"; a name without a slash leaves program_dir as it
    // was.
    if (const auto slash = program.rfind('/'); slash != std::string_view::npos) {
      conf.program_dir = std::string(program.substr(0, slash + 1));
    }
  }
  option_reader reader{conf, argc, argv, 1, std::nullopt, false};
  while (reader.at_option()) {
    if (!reader.apply_one()) return {"", reader.error};
    // Help ends the pass at once: a bad option before it is still reported, one after it is never
    // seen.
    if (reader.help) return {"", std::nullopt, true};
  }
  // Counts what follows the options. Options behind the command are not read, so "uci --ponder"
  // leaves two arguments and is refused.
  const int remaining = argc - reader.index;
  if (remaining >= 2) return {"", "Command needs to be passed last on command-line."};
  return {remaining == 1 ? argv[reader.index] : "", std::nullopt};
}

// The depth limit comes from the same settings row that apply_number checks against, so text and
// check cannot drift apart.
std::string usage_text() {
  return "Usage: varnik [options] [command]\n"
         "\n"
         "Options:\n"
         "  --threads N     search threads (default: the processors, at most 64)\n"
         "  --memory N      transposition table in MiB (default: a third of the memory)\n"
         "  --depth N       deepest search in plies, 1 to " +
         std::to_string(find_setting(setting_name::depth_limit)->high) +
         "\n"
         "  --moves N       self-play stops after N full moves (0: no limit)\n"
         "  --logfile PATH  append a transcript of the run to PATH\n"
         "  --syzygy PATHS  Syzygy endgame tables from these folders, joined by ':'\n"
         "  --ponder        think on the opponent's time (XBoard)\n"
         "  --nobook        do not use the opening book\n"
         "  --evalfile PATH evaluate by the network in PATH\n"
         "  --classical     evaluate by the classical terms, not by a network\n"
         "  -h, --help      print this and exit\n"
         "\n"
         "The command (the last argument, or else the first line read) selects the mode:\n"
         "  uci             the UCI protocol\n"
         "  xboard          the XBoard protocol\n"
         "  auto            the engine plays a game against itself\n"
         "  test            the built-in self tests\n"
         "  anything else   the console, with that line as its first command; 'help' lists the rest\n";
}

std::string parse_command_line(config& conf, int argc, const char* const* argv) {
  command_line_result result = read_command_line(conf, argc, argv);
  if (result.error) {
    std::cerr << *result.error << std::endl;
    std::exit(1);
  }
  if (result.help) {
    std::cout << usage_text();
    std::exit(0);
  }
  return result.command;
}

}  // namespace varnik
