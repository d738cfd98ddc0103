/*
 * Compares piece counts as white minus black and cancels known trades before pricing what is left.
 * Each trade has a mirrored loop for the other side.
 */
#include "eval/imbalance.h"

#include "eval/eval_values.h"

namespace varnik {

namespace {

int count(const position& p, color c, piece_type kind) { return static_cast<int>(popcount(p.bitboards[c][kind])); }

int minor_count(const position& p, color c) { return count(p, c, knight) + count(p, c, bishop); }

}  // namespace

score imbalance_term(const position& p) {
  int pawns = count(p, white, pawn) - count(p, black, pawn);
  int rooks = count(p, white, rook) - count(p, black, rook);
  int minors = minor_count(p, white) - minor_count(p, black);
  score total;
  // Two minor pieces against a rook.
  while (minors > 1 && rooks < 0) {
    // White two minors up and a rook down: one bonus, and both differences end at 0.
    total += eval_values.imbalance[1];
    rooks += 1;
    minors -= 2;
  }
  while (rooks > 0 && minors < -1) {
    total -= eval_values.imbalance[1];
    rooks -= 1;
    minors += 2;
  }
  // Three extra pawns make up for a missing minor piece.
  while (pawns > 2 && minors < 0) {
    // Pawns +4 and minors -1 become +1 and 0, leaving no minor to price.
    pawns -= 3;
    minors += 1;
  }
  while (minors > 0 && pawns < -2) {
    pawns += 3;
    minors -= 1;
  }
  return total + eval_values.imbalance[0] * minors;
}

}  // namespace varnik
