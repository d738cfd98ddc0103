#pragma once
// Work between searches that every processor can share, such as writing the pages of a new
// hash table: the shares run at once, each on a short-lived thread of its own.
#include <functional>

namespace varnik {

using chore = std::function<void(unsigned share, unsigned shares)>;

// Runs work(share, shares) once for every share of shares (at least one), share 0 on the calling
// thread, and returns when all are done. A share whose thread the system refuses runs on the
// calling thread after its own.
void run_in_shares(unsigned shares, const chore& work);

}  // namespace varnik
