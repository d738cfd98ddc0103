/*
 * Checks which values a default-built config takes from the machine, and how stored depth and pawn
 * hash settings turn into effective ones. Memory expectations are computed from
 * physical_memory_mib(), so they follow the machine the test runs on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/build_constants.h"
#include "shell/config.h"

namespace varnik {
namespace {

TEST(Config, DefaultsComeFromTheMachine) {
  const config conf;
  EXPECT_EQ(conf.thread_count, max_thread_count());
  std::uint64_t expected_memory = physical_memory_mib() / 3;
  // Applied after the division: a third of 24000 MiB is 8000, which a capping build lowers to
  // 1024.
  if (build::caps_default_hash) expected_memory = std::min<std::uint64_t>(expected_memory, 1024);
  EXPECT_EQ(static_cast<std::uint64_t>(conf.memory), expected_memory);
  EXPECT_GT(physical_memory_mib(), 0u);
  EXPECT_EQ(conf.max_moves, 0);
  EXPECT_FALSE(conf.ponder);
  EXPECT_TRUE(conf.use_book);
  EXPECT_FALSE(conf.chess960);
  EXPECT_EQ(conf.program_dir, "");
  EXPECT_EQ(conf.max_depth, -1);
  EXPECT_EQ(conf.pawn_hash_size, 0);
}

TEST(Config, MaxDepthOutsideTheLimitsMeansTheStandardLimit) {
  // 0 is a real limit, while 61 is stored as -1 and so takes effect as 60.
  struct depth_case {
    int given, stored, effective;
  } cases[] = {{-1, -1, 60}, {-2, -1, 60}, {0, 0, 0}, {1, 1, 1}, {60, 60, 60}, {61, -1, 60}, {1000, -1, 60}};
  for (const auto& c : cases) {
    config conf;
    conf.set_max_depth(c.given);
    EXPECT_EQ(conf.max_depth, c.stored) << c.given;
    EXPECT_EQ(conf.effective_max_depth(), c.effective) << c.given;
  }
}

TEST(Config, PawnHashSizeIsAutomaticWhenZero) {
  config conf;
  // The eighth decides only below 512 MiB: 256 MiB gives 32.
  EXPECT_EQ(conf.effective_pawn_hash_size(),
            static_cast<std::int32_t>(std::min<std::uint64_t>(64, physical_memory_mib() / 8)));
  conf.pawn_hash_size = 3;
  EXPECT_EQ(conf.effective_pawn_hash_size(), 3);
}

}  // namespace
}  // namespace varnik
