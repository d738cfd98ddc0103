#pragma once
// Self test of the static exchange evaluation, run by "varnik test".

namespace varnik {

struct config;

// "static exchange evaluation": the sign of see over a fixed table of captures.
void test_static_exchange_evaluation(const config& conf);

}  // namespace varnik
