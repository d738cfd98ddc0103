#include "xboard/self_play.h"

namespace varnik {

void run_self_play(config&) {}

}  // namespace varnik
