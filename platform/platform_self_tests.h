#pragma once
// Self tests of the clocks and the condition (run by the built-in self test).

namespace varnik {

// "time classes": timestamps are ordered and durations convert between units.
void check_time_classes();
// "condition wait": timed waits last as long as asked, within a millisecond.
void check_condition_wait();

}  // namespace varnik
