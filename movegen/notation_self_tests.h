#pragma once
// Built-in self test of SAN disambiguation and Chess960 castling notation (run by "varnik test").

namespace varnik {

struct config;

// "disambiguations": sets conf.chess960 for the Chess960 rows and clears it afterwards.
void test_disambiguations(config& conf);

}  // namespace varnik
