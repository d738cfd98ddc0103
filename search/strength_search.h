#pragma once
// The search at the request's strength: the unchanged search under the rating's node budget and
// lines, then a choice among the root lines it found. No line is reported while it searches: the
// result carries the chosen line, which the caller reports as the search's last word, so no line
// of a move not played ever reaches the GUI. Without an active limit this is the plain search.
#include "search/calc_manager.h"

namespace varnik {

class seen_positions;
struct position;

// As calc_manager::calc, at request.strength.
calc_result calc_at_strength(calc_manager& calc, const search_request& request, const position& root,
                             const seen_positions& seen, new_best_move_callback_base& callback);

}  // namespace varnik
