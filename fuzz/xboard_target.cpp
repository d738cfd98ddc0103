// The console and XBoard command loop fed line by line, searches capped at a tiny depth.
// Lines that only ask for long work by design (perft, bench, large tables, long waits) are
// left out so that every input finishes in milliseconds.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "shell/config.h"
#include "xboard/command_loop.h"

namespace {

using namespace varnik;

bool asks_for_long_work(std::string_view line) {
  const std::string_view word = fuzz::first_word(line);
  if (word == "perft" || word == "bench") return true;
  if (word == "memory") return fuzz::largest_number(line) > 16;
  if (word == "cores") return fuzz::largest_number(line) > 2;
  if (word == "wait") return fuzz::largest_number(line) > 20;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::init_tables_once();
  config conf;
  conf.memory = 1;
  conf.pawn_hash_size = 1;
  conf.thread_count = 1;
  conf.max_depth = 2;
  conf.use_book = false;
  fuzz::null_stream out;
  command_loop loop(conf, out);
  for (const std::string& line : fuzz::split_lines(data, size)) {
    if (asks_for_long_work(line)) continue;
    if (!loop.handle_line(line)) break;
  }
  loop.stop();
  return 0;
}
