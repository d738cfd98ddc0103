#pragma once
// The pairs of one UCI "info" line for a principal variation reported by the search.
#include <cstdint>

#include "chess/move.h"
#include "platform/duration.h"
#include "uci/gui_interface.h"

namespace varnik {
struct position;
}  // namespace varnik

namespace varnik::uci {

// depth, seldepth, nodes, multipv, "score mate" or "score cp", time, nps (only for a positive
// elapsed time) and pv: the line's moves in coordinate notation (castling as Chess960 writes it
// when chess960), each followed by a blank.
info_list build_info(bool chess960, unsigned multipv, const position& root, int depth, int seldepth,
                     std::int16_t score, std::uint64_t nodes, duration elapsed, const move* pv);

}  // namespace varnik::uci
