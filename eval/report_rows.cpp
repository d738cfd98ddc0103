/*
 * Holds the report's score cells and the labels that go with them, and resets every cell to a zero
 * score for both colours.
 */
#include "eval/report_rows.h"

#include "chess/bitboard.h"

namespace varnik {

score report_rows[report_row_count][2];

// Matched to report_row by position alone, so a label must sit at its enumerator's index.
const char* const report_row_labels[report_row_count] = {
    "",
    "Imbalance",
    "",
    "Pawn structure",
    "Pawn shield",
    "Passed pawns",
    "King attack",
    "King tropism",
    "Mobility",
    "Center control",
    "Absolute pins",
    "Defended by pawn",
    "Attacked pieces",
    "Hanging pieces",
    "Connected rooks",
    "Rooks on open file",
    "Rooks on 7th rank",
    "Outposts",
    "Double bishop",
    "Side to move",
    "Trapped rook",
};

void clear_report_rows() {
  for (auto& row : report_rows) row[white] = row[black] = score();
}

}  // namespace varnik
