#pragma once
// Self test of the transposition table, run by "varnik test".

namespace varnik {

// "transposition table": an entry stored under a random key is found again unchanged, and a
// second store without a move keeps the first one's move.
void test_transposition_table();

}  // namespace varnik
