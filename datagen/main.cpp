// varnik-datagen: plays the engine against itself and writes training samples of its games.
#include <iostream>
#include <string>
#include <vector>

#include "chess/attacks.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "datagen/datagen_options.h"
#include "datagen/datagen_run.h"
#include "eval/eval_values.h"
#include "shell/logger.h"

int main(int argc, char** argv) {
  using namespace varnik;
  init_magic_tables();
  init_pst();
  init_eval_values();
  zobrist_init();
  // Every search would report its statistics on the diagnostics stream.
  logger::set_debug_to_stderr(false);

  datagen_options options;
  std::string error;
  if (!parse_datagen_options(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << "varnik-datagen: " << error << "\n" << datagen_usage();
    return 2;
  }
  switch (options.what) {
    case datagen_options::mode::help:
      std::cout << datagen_usage();
      return 0;
    case datagen_options::mode::dump:
      return dump_piece(options, std::cout, std::cerr);
    case datagen_options::mode::generate:
      break;
  }
  return run_datagen(options, std::cerr);
}
