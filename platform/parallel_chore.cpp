/*
 * Starts one thread per share from 1 up, runs share 0 and any share without a thread itself, then
 * joins them all.
 */
#include "platform/parallel_chore.h"

#include <system_error>
#include <thread>
#include <vector>

namespace varnik {

void run_in_shares(unsigned shares, const chore& work) {
  // With zero, shares - 1 below would wrap around.
  if (shares == 0) shares = 1;
  std::vector<std::thread> threads;
  std::vector<unsigned> refused;
  threads.reserve(shares - 1);
  for (unsigned share = 1; share < shares; ++share) {
    try {
      threads.emplace_back(work, share, shares);
    } catch (const std::system_error&) {
      refused.push_back(share);
    }
  }
  work(0, shares);
  for (unsigned share : refused) work(share, shares);
  for (std::thread& t : threads) t.join();
}

}  // namespace varnik
