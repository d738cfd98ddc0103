// The UCI protocol loop and engine adapter fed line by line, searches capped at a tiny depth.
// Hash sizes and thread counts beyond a few are left out: they only cost time and memory.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "shell/config.h"
#include "uci/minimalistic_uci_protocol.h"
#include "uci/varnik_uci.h"

namespace {

using namespace varnik;

bool asks_for_long_work(std::string_view line) {
  if (line.find("Hash") != std::string_view::npos) return fuzz::largest_number(line) > 16;
  if (line.find("Threads") != std::string_view::npos) return fuzz::largest_number(line) > 2;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::init_tables_once();
  std::string kept;
  for (const std::string& line : fuzz::split_lines(data, size))
    if (!asks_for_long_work(line)) kept += line + '\n';

  config conf;
  conf.memory = 4;
  conf.pawn_hash_size = 1;
  conf.thread_count = 1;
  conf.max_depth = 2;
  conf.use_book = false;
  std::istringstream in(kept);
  fuzz::null_stream out;
  fuzz::null_stream err;
  auto protocol = std::make_shared<uci::minimalistic_uci_protocol>(in, out, err);
  {
    uci::varnik_uci engine(conf, protocol);
    protocol->run(false);
  }
  return 0;
}
