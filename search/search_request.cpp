#include "search/search_request.h"

#include <algorithm>

#include "shell/config.h"

namespace varnik {

bool search_request::allows(move m) const {
  return (search_moves.empty() || search_moves.count(m) != 0) && excluded_moves.count(m) == 0;
}

search_request request_with_settings(const config& conf) {
  search_request request;
  request.multipv = conf.multipv;
  request.threads = conf.thread_count;
  request.chess960 = conf.chess960;
  request.depth_limit = std::clamp(conf.effective_max_depth(), 1, max_search_ply);
  request.strength = {conf.limit_strength, conf.elo > 0 ? conf.elo : strength_max_elo};
  return request;
}

}  // namespace varnik
