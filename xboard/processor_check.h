#pragma once
// A build that relies on the population-count instruction cannot run on a processor without it.
#include <ostream>

namespace varnik {

bool build_relies_on_popcount();
bool processor_has_popcount();

// Tells the GUI and exits with status 1 when the build needs an instruction this processor lacks.
void exit_without_needed_popcount(std::ostream& out);

}  // namespace varnik
