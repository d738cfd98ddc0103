/*
 * Keeps one single-threaded calc_manager for many searches: the constructor sizes its tables, and
 * search() runs a request limited by nodes on them.
 */
#include "datagen/game_search.h"

#include "eval/pawn_structure_hash_table.h"
#include "search/best_move_callback.h"
#include "search/search_request.h"
#include "search/transposition_table.h"
#include "shell/config.h"

namespace varnik {

namespace {

constexpr std::uint64_t pawn_table_mib = 1;

config one_thread() {
  config conf;
  conf.thread_count = 1;
  return conf;
}

}  // namespace

game_searcher::game_searcher(std::uint32_t table_mib) : calc_(one_thread()) {
  calc_.table().init(table_mib);
  calc_.pawn_table().set_size(pawn_table_mib, true);
  // Emptied after sizing, so that the first game starts from the same state as one after
  // new_game().
  calc_.clear_tables();
}

calc_result game_searcher::search(const position& root, const seen_positions& seen, std::uint64_t nodes) {
  search_request request;
  request.nodes = nodes;
  request.threads = 1;
  null_new_best_move_callback quiet;
  calc_.clear_abort();  // the node limit of the last search ended it by an abort
  return calc_.calc(request, root, seen, quiet);
}

}  // namespace varnik
