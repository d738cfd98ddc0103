#pragma once
// What the limits and the iterations of a search need of the threads that run it: a way to stop
// them all and the sum of their nodes. The thread pool is one; a test may give its own.
#include <cstdint>

namespace varnik {

class search_threads {
 public:
  // From any thread: the running search ends as soon as every thread has seen it, and stays
  // ended until the next search clears it.
  virtual void abort() = 0;
  virtual bool aborted() const = 0;
  // From a helper: the search has what it was asked for, so every thread of it stops now; the
  // next search is not ended by it.
  virtual void stop_current_search() = 0;
  // Every thread's nodes of the running search, read while they still count.
  virtual std::uint64_t nodes() const = 0;

 protected:
  search_threads() = default;
  ~search_threads() = default;  // never deleted through this view
  search_threads(const search_threads&) = default;
  search_threads& operator=(const search_threads&) = default;
};

}  // namespace varnik
