/*
 * Runs the bench twice in one process with the same arguments and expects equal node counts, so
 * nothing left behind by the first run may change the second.
 */
#include "engine/bench.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/search/search_support.h"

namespace varnik {
namespace {

TEST(bench, node_count_is_the_same_on_every_run) {
  testing_support::init_tables_once();
  std::ostringstream lines1, summary1, lines2, summary2;
  const bench_result first = run_bench(lines1, summary1, 2);
  const bench_result second = run_bench(lines2, summary2, 2);
  EXPECT_GT(first.nodes, 0u);
  EXPECT_EQ(first.nodes, second.nodes);
  // One line per position, every one of them valid.
  EXPECT_EQ(lines1.str().find("not valid"), std::string::npos) << lines1.str();
  EXPECT_NE(lines1.str().find("Position 32/32"), std::string::npos);
  const std::string total = summary1.str();
  // Searching backwards from position 0 can match only at the very start, so the summary has to
  // begin with the node count.
  EXPECT_EQ(total.rfind(std::to_string(first.nodes) + " nodes ", 0), 0u) << total;
  EXPECT_NE(total.find(" nps\n"), std::string::npos);
}

}  // namespace
}  // namespace varnik
