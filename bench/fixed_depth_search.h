#pragma once
// A fixed-depth search of one position as the engine runs one, for the search benchmarks: the
// pool is built and the tables are faulted in before the clock starts. Times are processor
// seconds of the whole process: on a shared machine the wall clock mostly measures the other
// load, while nodes per processor second still show what the threads lose to each other.
#include <time.h>

#include "chess/position.h"
#include "search/best_move_callback.h"
#include "search/calc_manager.h"
#include "search/search_request.h"
#include "search/seen_positions.h"
#include "shell/config.h"

namespace varnik::bench_support {

inline double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class fixed_depth_search {
 public:
  fixed_depth_search(const config& conf, const position& root) : conf_(conf), root_(root), manager_(conf) {
    seen_.reset(root.hash);
    manager_.prepare_tables(static_cast<std::uint32_t>(conf.memory),
                            static_cast<std::uint64_t>(conf.effective_pawn_hash_size()), conf.thread_count);
  }

  // The request of the engine's settings, to the depth given; the caller may change it further.
  search_request request(int depth) const {
    search_request r = request_with_settings(conf_);
    r.depth_limit = depth;
    return r;
  }

  // Runs the search; returns the processor seconds it took.
  double run(search_request r) {
    null_new_best_move_callback callback;
    const double before = process_cpu_seconds();
    r.start = timestamp::now();
    manager_.calc(r, root_, seen_, callback);
    return process_cpu_seconds() - before;
  }

  node_statistics& stats() { return manager_.stats(); }

 private:
  config conf_;
  position root_;
  seen_positions seen_;
  calc_manager manager_;
};

}  // namespace varnik::bench_support
