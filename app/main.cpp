// The varnik program: prepares the streams, reads the command line, starts the log,
// fills the global tables and hands control to the front-end the first command names.

#include <cstdio>
#include <iostream>
#include <string>

#include "app/command_line.h"
#include "app/self_test_runner.h"
#include "chess/attacks.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "engine/bench.h"
#include "engine/settings.h"
#include "eval/eval_values.h"
#include "eval/nnue_network.h"
#include "selfplay/self_play.h"
#include "shell/config.h"
#include "shell/input_line.h"
#include "shell/logger.h"
#include "shell/version.h"
#include "uci/varnik_uci.h"
#include "xboard/command_loop.h"
#include "xboard/processor_check.h"

namespace {

using namespace varnik;

// Every table is filled once, before any position exists, and only read afterwards.
void init_global_tables() {
  init_magic_tables();
  init_pst();
  init_eval_values();
  zobrist_init();
}

void dispatch(config& conf, const std::string& command, bool from_stdin) {
  if (command == "auto") {
    run_self_play(conf);
  } else if (command == "test") {
    run_self_tests(conf.program_dir);
  } else if (command == "xboard") {
    run_command_loop(conf, from_stdin ? command : std::string());
  } else if (command == "uci") {
    run_uci_mode(conf, from_stdin);
  } else if (command == "bench" && !from_stdin) {
    // Test frameworks run `varnik bench` and wait for its end, with their own input left open.
    exit_without_needed_popcount(std::cout);
    const setting_values start = starting_settings(conf);
    run_bench(std::cerr, std::cout, bench_default_depth,
              network_for_settings(start.use_network, start.network_file).network);
  } else {
    run_command_loop(conf, command);
  }
}

// The first non-empty input line; false when standard input ends first.
bool read_first_command(std::string& command) {
  while (read_input_line(std::cin, command)) {
    if (!command.empty()) {
      logger::log_input(command);
      return true;
    }
  }
  return false;
}

int run(int argc, char** argv) {
  config conf;
  std::string command = parse_command_line(conf, argc, argv);
  logger::init(conf.logfile);
  std::cerr << name_and_version() << std::endl << std::endl;
  init_global_tables();

  bool from_stdin = false;
  if (command.empty()) {
    if (!read_first_command(command)) {
      std::cerr << "Could not read command" << std::endl;
      return 1;
    }
    from_stdin = true;
  }
  dispatch(conf, command, from_stdin);
  logger::cleanup();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  return run(argc, argv);
}
