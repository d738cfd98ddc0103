// varnik-book: builds opening books for the engine and checks them.
#include <iostream>
#include <string>
#include <vector>

#include "book/book_tool.h"
#include "chess/attacks.h"
#include "chess/pst.h"
#include "chess/zobrist.h"
#include "shell/logger.h"

int main(int argc, char** argv) {
  using namespace varnik;
  // Making moves keeps material and piece-square values up to date, so the chess model's tables.
  init_magic_tables();
  init_pst();
  zobrist_init();
  // The move parser explains rejected moves on the diagnostics stream; the tool reports them itself.
  logger::set_debug_to_stderr(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return run_book_tool(args, std::cout, std::cerr);
}
