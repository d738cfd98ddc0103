#pragma once
// The search threads of one search driver. Worker 0 is the main worker: its iterations run on
// the thread that calls the driver, which reports and keeps the clock. Workers 1 ... n-1 are
// helpers, each on a system thread of its own, searching the same root in their own contexts
// and filling the shared tables ahead of the main worker.
//
// The hand-over: `start_helpers` gives, under the pool's lock, every helper the job and an
// abort byte that matches the pool's abort state, and wakes it. A helper runs the job's
// iterations, then, under the lock again, drops the job and goes back to waiting in its idle
// loop, the one place where a helper sleeps. `finish_helpers` aborts the helpers and returns once
// every one of them waits again, so that no helper outlives the job it was given. `end_search`
// stops every thread of the running search, the main one too, without the abort state that
// outlasts a search: the main thread's abort byte matches the pool's again once the helpers are
// done.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "eval/pawn_structure_hash_table.h"
#include "platform/condition.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "search/search_threads.h"
#include "search/search_worker.h"
#include "search/transposition_table.h"

namespace varnik {

struct search_job;

class thread_pool final : public search_threads {
 public:
  thread_pool(transposition_table& tt, pawn_structure_hash_table& pawn_tt);
  ~thread_pool();  // aborts, stops and joins every helper
  thread_pool(const thread_pool&) = delete;
  thread_pool& operator=(const thread_pool&) = delete;

  // The main worker and count - 1 helpers (count at least 1). Not while a search runs.
  void resize(unsigned count);
  unsigned size() const { return static_cast<unsigned>(helpers_.size()) + 1; }
  search_worker& main() { return *main_; }

  // Every worker, the main one first; not while a search runs.
  template <class Action>
  void for_each_worker(Action action);

  void start_helpers(search_job& job);
  void finish_helpers();
  void end_search() override;

  void abort() override;
  // Before the next search after an abort.
  void clear_abort();
  bool aborted() const override { return aborted_.load(std::memory_order_relaxed); }
  std::uint64_t nodes() const override;
  // Every thread's nodes answered by the endgame tables, read like nodes().
  std::uint64_t tablebase_hits() const;

 private:
  class helper_thread;

  // Every thread's abort byte, the main thread's too; under the lock.
  void set_abort_bytes(std::uint8_t value);

  transposition_table& tt_;
  pawn_structure_hash_table& pawn_tt_;
  mutex lock_;
  std::atomic<bool> aborted_{false};
  std::unique_ptr<search_worker> main_;
  std::vector<std::unique_ptr<helper_thread>> helpers_;  // changed under the lock
  unsigned busy_helpers_ = 0;                            // under the lock
  condition helpers_idle_;
};

// What a helper thread holds: its worker, and the job it was handed, if any.
class thread_pool::helper_thread : public thread {
 public:
  helper_thread(thread_pool& pool, unsigned index);
  ~helper_thread() override;
  void run() override;

  search_worker worker;
  search_job* job = nullptr;  // under the pool's lock
  bool quit = false;          // under the pool's lock
  condition wake;

 private:
  thread_pool& pool_;
};

template <class Action>
void thread_pool::for_each_worker(Action action) {
  action(*main_);
  for (auto& helper : helpers_) action(helper->worker);
}

}  // namespace varnik
