#pragma once
// The evaluation breakdown printed by the console commands "eval" and "score".
#include <string>

#include "chess/position.h"
#include "eval/nnue_network.h"
#include "eval/pawn_structure_hash_table.h"

namespace varnik {

// The whole report, each line ended by a newline. Writes the process-wide report rows, so
// it must not run while a search uses the explaining evaluation (the search never does).
std::string evaluation_report(pawn_table_access pawns, const position& p);

// The network's score beside it, white's view, in the column of the scaled totals: the network
// in use, or the built-in one (marked off) while the classical evaluation is in use.
std::string network_report_line(const nnue_network* in_use, const position& p);

}  // namespace varnik
