/*
 * Turns the configuration into a search request and decides which root moves a request admits.
 */
#include "search/search_request.h"

#include <algorithm>

#include "shell/config.h"

namespace varnik {

int search_request::depth_limit() const {
  const int limit = depth > 0 && depth < max_depth ? depth : max_depth;
  return std::clamp(limit, 1, max_search_ply);
}

// Exclusion wins: a move in both sets is refused, and an empty search_moves admits every move not
// excluded.
bool search_request::allows(move m) const {
  return (search_moves.empty() || search_moves.count(m) != 0) && excluded_moves.count(m) == 0;
}

search_request request_with_settings(const config& conf) {
  search_request request;
  request.threads = conf.thread_count;
  request.chess960 = conf.chess960;
  if (conf.max_depth > 0) request.max_depth = std::min(conf.max_depth, max_search_ply);
  return request;
}

}  // namespace varnik
