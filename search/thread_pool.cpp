#include "search/thread_pool.h"

#include "search/iterative_deepening.h"

namespace varnik {

thread_pool::pool_thread::pool_thread(thread_pool& pool, unsigned index)
    : worker(index, pool.tt_, pool.pawn_tt_), pool_(pool) {}

thread_pool::pool_thread::~pool_thread() { join(); }

// The idle loop of every pool thread: it sleeps here between searches and leaves it only to quit.
void thread_pool::pool_thread::run() {
  scoped_lock guard(pool_.lock_);
  for (;;) {
    while (job == nullptr && task == nullptr && !quit) wake.wait(guard);
    if (quit) return;
    if (task != nullptr) {
      main_task* given = task;
      guard.unlock();
      given->run();
      guard.lock();
      task = nullptr;
      pool_.main_idle_.signal();
    } else {
      search_job* given = job;
      guard.unlock();
      iterative_deepening(worker, *given);
      guard.lock();
      job = nullptr;
      if (--pool_.busy_helpers_ == 0) pool_.helpers_idle_.signal();
    }
  }
}

thread_pool::thread_pool(transposition_table& tt, pawn_structure_hash_table& pawn_tt) : tt_(tt), pawn_tt_(pawn_tt) {
  threads_.push_back(std::make_unique<pool_thread>(*this, 0));
  start_thread(*threads_.front());
}

thread_pool::~thread_pool() {
  abort();
  wait_for_main_thread();
  resize(1);
  pool_thread& main = *threads_.front();
  {
    scoped_lock guard(lock_);
    main.quit = true;
    main.wake.signal();
  }
  main.join();
}

bool thread_pool::start_thread(pool_thread& t) {
  t.running = t.spawn();
  return t.running;
}

unsigned thread_pool::resize(unsigned count) {
  while (size() > count && size() > 1) {
    std::unique_ptr<pool_thread> last;
    {
      scoped_lock guard(lock_);
      last = std::move(threads_.back());
      threads_.pop_back();
      last->quit = true;
      last->wake.signal();
    }
    last->join();
  }
  while (size() < count) {
    auto helper = std::make_unique<pool_thread>(*this, size());
    helper->worker.ctx.abort.store(aborted_.load() ? 1 : 0);
    // Started before it joins the pool: a helper the system refuses is never handed a job.
    if (!start_thread(*helper)) break;
    scoped_lock guard(lock_);
    threads_.push_back(std::move(helper));
  }
  return size();
}

bool thread_pool::run_on_main_thread(main_task& task) {
  pool_thread& main = *threads_.front();
  // A thread 0 the system refused at first may be had now.
  if (!main.running && !start_thread(main)) return false;
  scoped_lock guard(lock_);
  main.task = &task;
  main.wake.signal();
  return true;
}

void thread_pool::wait_for_main_thread() {
  scoped_lock guard(lock_);
  while (threads_.front()->task != nullptr) main_idle_.wait(guard);
}

void thread_pool::start_helpers(search_job& job) {
  scoped_lock guard(lock_);
  for (std::size_t i = 1; i < threads_.size(); ++i) {
    pool_thread& helper = *threads_[i];
    // Set under the lock: an abort given after this point reaches the helper too.
    helper.worker.ctx.abort.store(aborted_.load() ? 1 : 0);
    helper.job = &job;
    ++busy_helpers_;
    helper.wake.signal();
  }
}

void thread_pool::finish_helpers() {
  scoped_lock guard(lock_);
  for (std::size_t i = 1; i < threads_.size(); ++i) threads_[i]->worker.ctx.abort.store(1);
  while (busy_helpers_ != 0) helpers_idle_.wait(guard);
  // No helper is left to end the search: the main thread's byte is the pool's again.
  main().ctx.abort.store(aborted_.load() ? 1 : 0);
}

void thread_pool::set_abort_bytes(std::uint8_t value) {
  for (auto& t : threads_) t->worker.ctx.abort.store(value);
}

void thread_pool::stop_current_search() {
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
  std::uint64_t sum = 0;
  for (const auto& t : threads_) sum += t->worker.counters.nodes();
  return sum;
}

std::uint64_t thread_pool::tablebase_hits() const {
  std::uint64_t sum = 0;
  for (const auto& t : threads_) sum += t->worker.counters.tablebase_hits();
  return sum;
}

}  // namespace varnik
