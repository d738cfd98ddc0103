#include "platform/parallel_chore.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace varnik {
namespace {

// Every share runs exactly once, each told the number of shares, the first on the caller; all
// have ended when the call returns.
TEST(ParallelChore, EveryShareRunsOnceTheFirstOnTheCaller) {
  for (unsigned shares : {1u, 2u, 15u}) {
    std::array<std::atomic<int>, 15> taken{};
    std::atomic<int> wrong_count{0};
    std::atomic<bool> caller_took_first{false};
    const std::thread::id caller = std::this_thread::get_id();
    run_in_shares(shares, [&](unsigned share, unsigned count) {
      if (count != shares || share >= shares) ++wrong_count;
      else ++taken[share];
      if (share == 0 && std::this_thread::get_id() == caller) caller_took_first = true;
    });
    EXPECT_EQ(wrong_count.load(), 0) << shares;
    for (unsigned share = 0; share < taken.size(); ++share)
      EXPECT_EQ(taken[share].load(), share < shares ? 1 : 0) << shares << " shares, share " << share;
    EXPECT_TRUE(caller_took_first.load()) << shares;
  }
}

// The shares run at once: each waits until all have started, which only threads of their own allow.
TEST(ParallelChore, TheSharesRunAtOnce) {
  constexpr unsigned shares = 4;
  std::atomic<unsigned> started{0};
  run_in_shares(shares, [&](unsigned, unsigned) {
    started.fetch_add(1);
    while (started.load() < shares) std::this_thread::yield();
  });
  EXPECT_EQ(started.load(), shares);
}

TEST(ParallelChore, NoSharesMeansOne) {
  int runs = 0;
  run_in_shares(0, [&](unsigned share, unsigned shares) { runs += share == 0 && shares == 1 ? 1 : 100; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace varnik
