#include "xboard/command_loop.h"

namespace varnik {

void run_command_loop(config&, const std::string&) {}

}  // namespace varnik
