/*
 * Prints the evaluation as a table, one row per term, by running the explaining variant and
 * reading back the shared report rows. Material and piece-square values are not recorded there, so
 * they are recovered from the position. Totals are in white's view.
 */
#include "eval/evaluation_report.h"

#include <cstdio>

#include "chess/piece_values.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/full_evaluation.h"
#include "eval/game_phase.h"
#include "eval/nnue_accumulator.h"
#include "eval/report_rows.h"

namespace varnik {

namespace {

// 67 is the width of a full row: 19 for the label, 11 for each colour, 17 for the total and three
// separators of 3.
const std::string separator(67, '=');

// Each term is tapered and damped by itself, so the scaled column need not add up to the scaled
// total: with halving, two terms of 1 give 0 each, but their sum of 2 gives 1.
int scaled(const position& p, score total) { return adjust_drawish(p, scale(total, game_phase(p))); }

void two_colour_line(std::string& out, const position& p, const char* label, score w, score b) {
  const score t = w - b;
  char line[128];
  std::snprintf(line, sizeof line, "%19s | %5d %5d | %5d %5d | %5d %5d %5d\n", label, w.mg, w.eg, b.mg, b.eg, t.mg,
                t.eg, scaled(p, t));
  out += line;
}

void total_line(std::string& out, const position& p, const char* label, score t) {
  char line[128];
  std::snprintf(line, sizeof line, "%19s |             |             | %5d %5d %5d\n", label, t.mg, t.eg, scaled(p, t));
  out += line;
}

void row_line(std::string& out, const position& p, int row) {
  const score w = report_rows[row][white];
  const score b = report_rows[row][black];
  // Equal scores for both colours still print, although their difference is zero; only a row empty
  // on both sides is dropped.
  if (w != score() || b != score()) two_colour_line(out, p, report_row_labels[row], w, b);
}

// p.material leaves out pawns, so they are added here by count.
score material_line(const position& p, color c) {
  return p.material[c] + piece_values[pawn] * static_cast<int>(popcount(p.bitboards[c][pawn]));
}

}  // namespace

std::string evaluation_report(pawn_table_access pawns, const position& p) {
  std::int16_t endgame_value = 0;
  if (endgame_evaluation(p, endgame_value)) return "Endgame: " + std::to_string(endgame_value) + "\n";

  // The explaining variant adds to the rows, so figures from an earlier report would otherwise be
  // counted again.
  clear_report_rows();
  eval_info info{};
  full_evaluation<true>(pawns, p, info);
  const score total = p.base_eval + info.positional[white] - info.positional[black];

  std::string out;
  out += "                    |    White    |    Black    |       Total\n";
  out += "         Term       |   MG   EG   |   MG   EG   |   MG   EG  Scaled\n";
  out += separator + "\n";
  const score white_material = material_line(p, white);
  const score black_material = material_line(p, black);
  two_colour_line(out, p, "Material", white_material, black_material);
  // Imbalance is one score in white's view, held in white's column, so it gets no split by colour.
  if (report_rows[row_imbalance][white] != score()) {
    total_line(out, p, report_row_labels[row_imbalance], report_rows[row_imbalance][white]);
  }
  // base_eval holds material and piece-square values together: 130 with a material lead of 100
  // leaves 30 for this row.
  total_line(out, p, "PST", p.base_eval - (white_material - black_material));
  for (int row = row_pawn_structure; row <= row_rooks_on_7th_rank; ++row) row_line(out, p, row);
  for (int row : {row_trapped_rook, row_outposts, row_double_bishop, row_side_to_move}) row_line(out, p, row);
  out += separator + "\n";
  total_line(out, p, "Total", total);
  return out;
}

std::string network_report_line(const nnue_network* in_use, const position& p) {
  // The shared pointer is held to the end of the function so that the raw pointer below stays
  // valid.
  const std::shared_ptr<const nnue_network> built_in = built_in_network();
  const nnue_network* net = in_use != nullptr ? in_use : built_in.get();
  if (net == nullptr) return "";
  const int v = network_evaluation(*net, p);
  char line[128];
  std::snprintf(line, sizeof line, "%19s |             |             |             %5d\n",
                in_use != nullptr ? "Network" : "Network (off)", p.side_to_move == white ? v : -v);
  return line;
}

}  // namespace varnik
