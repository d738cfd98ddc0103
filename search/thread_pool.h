#pragma once
// The search threads of one search driver, each a system thread in the same idle loop. Thread 0
// is the main thread: its owner hands it a task (the engine's search with what comes after it),
// in which the driver runs the main worker's iterations, reports and keeps the clock. Threads
// 1 ... n-1 are helpers, searching the same root in their own contexts and filling the shared
// tables ahead of the main worker.
//
// The hand-over: `start_helpers` gives, under the pool's lock, every helper the job and an
// abort byte that matches the pool's abort state, and wakes it. A helper runs the job's
// iterations, then, under the lock again, drops the job and goes back to its idle loop, the one
// place where a pool thread sleeps. `finish_helpers` aborts the helpers and returns once every
// one of them waits again, so that no helper outlives the job it was given. `abort` ends the
// running search until `clear_abort`; `stop_current_search` stops every thread of the running
// search, the main one too, without that lasting state: the main thread's abort byte matches
// the pool's again once the helpers are done.
//
// A thread the system refuses to start is not kept: the pool runs with the threads it has, and
// a main task that finds no thread 0 is refused, never left waiting.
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

// What the owner of a pool runs on its thread 0.
class main_task {
 public:
  virtual void run() = 0;

 protected:
  main_task() = default;
  ~main_task() = default;  // never deleted through this view
  main_task(const main_task&) = default;
  main_task& operator=(const main_task&) = default;
};

class thread_pool final : public search_threads {
 public:
  // Starts thread 0 at once; the helpers come with resize.
  thread_pool(transposition_table& tt, pawn_structure_hash_table& pawn_tt);
  ~thread_pool();  // aborts, stops and joins every thread
  thread_pool(const thread_pool&) = delete;
  thread_pool& operator=(const thread_pool&) = delete;

  // Thread 0 and count - 1 helpers (count at least 1), fewer when the system refuses to start a
  // helper; returns the number of workers. Not while a search runs.
  unsigned resize(unsigned count);
  unsigned size() const { return static_cast<unsigned>(threads_.size()); }
  search_worker& main();

  // Every worker, the main one first; not while a search runs.
  template <class Action>
  void for_each_worker(Action action);

  // Thread 0 runs the task, then waits in its idle loop again; false, and nothing runs, when it
  // has no system thread (the system refused to start it, now and at construction). One task at a
  // time: the caller waits for the last one first.
  bool run_on_main_thread(main_task& task);
  // Returns once thread 0 has finished its task, if it has one.
  void wait_for_main_thread();

  // From the main worker's thread: the helpers search the job until finish_helpers.
  void start_helpers(search_job& job);
  void finish_helpers();
  void stop_current_search() override;

  void abort() override;
  // Before the next search after an abort.
  void clear_abort();
  bool aborted() const override { return aborted_.load(std::memory_order_relaxed); }
  std::uint64_t nodes() const override;
  // Every thread's nodes answered by the endgame tables, read like nodes().
  std::uint64_t tablebase_hits() const;

 private:
  class pool_thread;

  // A new thread in its idle loop; false when the system refused it.
  bool start_thread(pool_thread& t);
  // Every thread's abort byte, the main thread's too; under the lock.
  void set_abort_bytes(std::uint8_t value);

  transposition_table& tt_;
  pawn_structure_hash_table& pawn_tt_;
  mutex lock_;
  std::atomic<bool> aborted_{false};
  std::vector<std::unique_ptr<pool_thread>> threads_;  // thread 0 first; changed under the lock
  unsigned busy_helpers_ = 0;  // under the lock
  condition helpers_idle_;
  condition main_idle_;
};

// One thread of the pool: its worker, and the work it was handed, if any.
class thread_pool::pool_thread : public thread {
 public:
  pool_thread(thread_pool& pool, unsigned index);
  ~pool_thread() override;
  void run() override;

  search_worker worker;
  search_job* job = nullptr;  // a helper's; under the pool's lock
  main_task* task = nullptr;  // thread 0's; under the pool's lock
  bool running = false;  // its system thread was started and has not quit
  bool quit = false;  // under the pool's lock
  condition wake;

 private:
  thread_pool& pool_;
};

inline search_worker& thread_pool::main() { return threads_.front()->worker; }

template <class Action>
void thread_pool::for_each_worker(Action action) {
  for (auto& t : threads_) action(t->worker);
}

}  // namespace varnik
