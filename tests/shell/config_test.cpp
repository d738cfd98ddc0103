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

TEST(Config, PawnHashSizeIsAutomaticWhenZero) {
  config conf;
  EXPECT_EQ(conf.effective_pawn_hash_size(),
            static_cast<std::int32_t>(std::min<std::uint64_t>(64, physical_memory_mib() / 8)));
  conf.pawn_hash_size = 3;
  EXPECT_EQ(conf.effective_pawn_hash_size(), 3);
}

}  // namespace
}  // namespace varnik
