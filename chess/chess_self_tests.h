#pragma once
// Built-in self tests of the chess model, run by "varnik test".

namespace varnik {

struct config;

void self_test_popcount();
void self_test_bitscan();
void self_test_fen_validation(const config& conf);
void self_test_zobrist_hashing(const config& conf);

}  // namespace varnik
