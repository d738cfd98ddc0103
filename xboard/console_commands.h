#pragma once
// The console commands of the command loop that only look at the game: move lists, evaluation,
// exchange values, the board, perft, bench and the hint. Each runs under the state mutex.
#include <string_view>

namespace varnik {

struct game_state;
class pawn_structure_hash_table;
class transposition_table;

// "moves" (SAN), "moves full" (padded long form), "moves long" (the XBoard notation).
void print_moves(game_state& game, std::string_view form);
// "eval" / "score": the evaluation breakdown.
void print_evaluation(game_state& game, pawn_structure_hash_table& pawns);
// "see MOVE": the exchange value, or the parser's message and the whole line.
void print_see(game_state& game, std::string_view move_text, std::string_view line);
void print_board(game_state& game);
// "hint": the table move of the position, when the table holds one.
void print_hint(game_state& game, const transposition_table& tt);
// Counts depth 1, 2, ... without end on standard error.
void run_console_perft(game_state& game);
// The fixed search benchmark: lines per position on standard error, the total on `out`.
void run_console_bench(game_state& game);

}  // namespace varnik
