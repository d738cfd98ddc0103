#include "search/search_request.h"

#include <algorithm>

#include "shell/config.h"

namespace varnik {

int search_request::depth_limit() const {
  const int limit = depth > 0 && depth < max_depth ? depth : max_depth;
  return std::clamp(limit, 1, max_search_ply);
}

bool search_request::allows(move m) const {
  return (search_moves.empty() || search_moves.count(m) != 0) && excluded_moves.count(m) == 0;
}

namespace {

// What is left of a clock after spent; never below zero, and a given move time stays given.
duration after_spending(duration clock, duration spent, duration floor) {
  if (clock.is_infinity() || clock.empty()) return clock;
  const duration left = clock - spent;
  return left < floor ? floor : left;
}

}  // namespace

void restart_clock(search_request& request, timestamp now) {
  const duration spent = now - request.start;
  request.start = now;
  if (spent.is_negative() || spent.empty()) return;
  request.wtime = after_spending(request.wtime, spent, duration());
  request.btime = after_spending(request.btime, spent, duration());
  // A zero move time would read as none given, and so as a search without end.
  request.movetime = after_spending(request.movetime, spent, duration::microseconds(1));
}

search_request request_with_settings(const config& conf) {
  search_request request;
  request.multipv = conf.multipv;
  request.threads = conf.thread_count;
  request.chess960 = conf.chess960;
  request.max_depth = conf.effective_max_depth();
  request.strength = {conf.limit_strength, conf.elo > 0 ? conf.elo : strength_max_elo};
  return request;
}

}  // namespace varnik
