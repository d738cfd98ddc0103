/*
 * Keeps helper threads asleep between searches, hands them a job beside the main worker and waits
 * until they have dropped it. The lock guards the jobs, the quit flags and busy_helpers_, the
 * count of helpers still on a job. Each worker has an abort byte of its own, while aborted_ holds
 * the lasting state from which the bytes are set again when helpers start or finish.
 */
#include "search/thread_pool.h"

#include "search/iterative_deepening.h"

namespace varnik {

thread_pool::helper_thread::helper_thread(thread_pool& pool, unsigned index)
    : worker(index, pool.tt_, pool.pawn_tt_), pool_(pool) {}

thread_pool::helper_thread::~helper_thread() { join(); }

// The idle loop: a helper sleeps here between searches and leaves it only to quit.
void thread_pool::helper_thread::run() {
  scoped_lock guard(pool_.lock_);
  for (;;) {
    while (job == nullptr && !quit) wake.wait(guard);
    if (quit) return;
    search_job* given = job;
    // The lock is free during the search, so that abort and finish_helpers can take it and set the
    // bytes.
    guard.unlock();
    iterative_deepening(worker, *given);
    guard.lock();
    // The job is cleared before the count falls, so at zero every helper is ready for a new one.
    job = nullptr;
    if (--pool_.busy_helpers_ == 0) pool_.helpers_idle_.signal();
  }
}

thread_pool::thread_pool(transposition_table& tt, pawn_structure_hash_table& pawn_tt)
    : tt_(tt), pawn_tt_(pawn_tt), main_(std::make_unique<search_worker>(0, tt, pawn_tt)) {}

thread_pool::~thread_pool() {
  // A helper looks at quit only after its job, so the abort keeps the join from waiting for a full
  // search.
  abort();
  resize(1);
}

void thread_pool::resize(unsigned count) {
  while (size() > count && size() > 1) {
    std::unique_ptr<helper_thread> last;
    {
      scoped_lock guard(lock_);
      last = std::move(helpers_.back());
      helpers_.pop_back();
      last->quit = true;
      last->wake.signal();
    }
    // Joined outside the lock: the helper needs the lock to wake, see quit and return.
    last->join();
  }
  while (size() < count) {
    auto helper = std::make_unique<helper_thread>(*this, size());
    // Taken before the move below, which leaves the unique_ptr empty.
    helper_thread& started = *helper;
    {
      scoped_lock guard(lock_);
      helper->worker.ctx.abort.store(aborted_.load() ? 1 : 0);
      helpers_.push_back(std::move(helper));
    }
    started.spawn();
  }
}

void thread_pool::start_helpers(search_job& job) {
  scoped_lock guard(lock_);
  for (auto& helper : helpers_) {
    // Set under the lock: an abort given after this point reaches the helper too.
    helper->worker.ctx.abort.store(aborted_.load() ? 1 : 0);
    helper->job = &job;
    // Counted under the same lock as the hand-over, so finish_helpers cannot see zero while a job
    // is still waiting to be picked up.
    ++busy_helpers_;
    helper->wake.signal();
  }
}

void thread_pool::finish_helpers() {
  scoped_lock guard(lock_);
  for (auto& helper : helpers_) helper->worker.ctx.abort.store(1);
  while (busy_helpers_ != 0) helpers_idle_.wait(guard);
  // No helper is left to end the search: the main thread's byte is the pool's again.
  main_->ctx.abort.store(aborted_.load() ? 1 : 0);
}

void thread_pool::set_abort_bytes(std::uint8_t value) {
  main_->ctx.abort.store(value);
  for (auto& helper : helpers_) helper->worker.ctx.abort.store(value);
}

// Leaves aborted_ alone, so finish_helpers sets the main byte back to 0 unless a lasting abort was
// given.
void thread_pool::end_search() {
  scoped_lock guard(lock_);
  set_abort_bytes(1);
}

void thread_pool::abort() {
  scoped_lock guard(lock_);
  aborted_.store(true);
  set_abort_bytes(1);
}

void thread_pool::clear_abort() {
  scoped_lock guard(lock_);
  aborted_.store(false);
  set_abort_bytes(0);
}

std::uint64_t thread_pool::nodes() const {
  std::uint64_t sum = main_->counters.nodes();
  // Reads the list without the lock, so no resize may run at the same time.
  for (const auto& helper : helpers_) sum += helper->worker.counters.nodes();
  return sum;
}

std::uint64_t thread_pool::tablebase_hits() const {
  std::uint64_t sum = main_->counters.tablebase_hits();
  for (const auto& helper : helpers_) sum += helper->worker.counters.tablebase_hits();
  return sum;
}

}  // namespace varnik
