#include <gtest/gtest.h>

#include <algorithm>

#include "shell/build_constants.h"
#include "shell/config.h"

namespace varnik {
namespace {

TEST(Config, DefaultsComeFromTheMachine) {
  const config conf;
  EXPECT_EQ(conf.thread_count, max_thread_count());
  // What is available moves from one moment to the next; the design's third is the most.
  EXPECT_LE(static_cast<std::uint64_t>(conf.memory), default_table_mib(physical_memory_mib(), 0));
  EXPECT_FALSE(conf.memory_given);
  EXPECT_GT(physical_memory_mib(), 0u);
  EXPECT_EQ(conf.max_moves, 0);
  EXPECT_FALSE(conf.ponder);
  EXPECT_TRUE(conf.use_book);
  EXPECT_FALSE(conf.chess960);
  EXPECT_EQ(conf.program_dir, "");
  EXPECT_EQ(conf.max_depth, -1);
  EXPECT_EQ(conf.pawn_hash_size, 0);
}

// Three engines started one after another on an idle machine of 24000 MiB: the first takes the
// design's third, the others a third of what is left, and a sixth of the machine stays free.
TEST(Config, DefaultTableTakesAThirdOfWhatIsAvailable) {
  const std::uint64_t cap = build::caps_default_hash ? 1024 : UINT64_MAX;
  struct table_case {
    std::uint64_t physical, available, expected;
  } cases[] = {
      {24000, 0, std::min<std::uint64_t>(8000, cap)},  // not known: the design's third
      {24000, 24000, std::min<std::uint64_t>(8000, cap)},  // the first on an idle machine
      {24000, 16000, std::min<std::uint64_t>(5333, cap)},  // the second
      {24000, 10667, std::min<std::uint64_t>(3555, cap)},  // the third
      {24000, 2, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(default_table_mib(c.physical, c.available), c.expected) << c.physical << " " << c.available;
  std::uint64_t available = 24000;
  for (int engine = 0; engine < 3; ++engine) available -= default_table_mib(24000, available);
  EXPECT_GE(available, 24000u / 6);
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
