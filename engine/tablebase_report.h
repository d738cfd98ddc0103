#pragma once
// What loading endgame tables found: the numbers for the line a front-end shows, and each
// problem (a folder that is not there, a damaged file) as a line of its own.
#include <string>
#include <vector>

namespace varnik {

struct tablebase_report {
  int tables = 0;  // usable win/draw/loss tables
  int dtz_tables = 0;  // usable distance-to-zero tables among them
  int max_pieces = 0;  // the most pieces a usable table holds; 0 for none
  std::vector<std::string> problems;
  std::string summary;  // "found 35 WDL and 35 DTZ tables, up to 5 pieces"
};

}  // namespace varnik
