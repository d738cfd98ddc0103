/*
 * Stops the program early, with a message for the GUI, when the build needs a processor
 * instruction that is absent.
 */
#include "xboard/processor_check.h"

#include <unistd.h>

#include <cstdlib>

#include "shell/build_constants.h"

namespace varnik {

bool build_relies_on_popcount() { return build::relies_on_popcount; }

bool processor_has_popcount() {
#if defined(__x86_64__) || defined(__i386__)
  // Fills in the processor data that the next builtin reads.
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

void exit_without_needed_popcount(std::ostream& out) {
  if (!build_relies_on_popcount() || processor_has_popcount()) return;
  out << "tellusererror Your CPU does not support the POPCNT instruction, but this version of Varnik has been "
         "built to use this instruction. Please use a generic (but slower) version of Varnik for your CPU.\n";
  // Flushed before the short pause, so the message is on its way before the process ends.
  out.flush();
  usleep(1000);
  std::exit(1);
}

}  // namespace varnik
