/*
 * Builds a position from typed lines on a board of its own, so the game stays as it is until the
 * edit is accepted. enter_edit_mode copies the current position and keeps its side to move apart,
 * because that field then names the colour being edited. handle_edit_line takes one line at a time
 * and changes the copied board. A lone dot restores the kept side, derives the remaining fields,
 * checks the result and hands it over as the game position.
 */
#include "xboard/edit_mode.h"

#include "chess/bitboard.h"
#include "chess/fen.h"
#include "chess/position.h"
#include "xboard/game_state.h"

namespace varnik {

namespace {

// The colour being edited is kept as the position's side to move while editing.
color edited_colour(const game_state& game) { return static_cast<color>(game.edit_board.side_to_move); }

// The letter for taking a piece off gives no_piece, a valid answer, so an unknown letter needs the
// negative value that place_piece tests for.
int piece_from_letter(char letter) {
  switch (letter) {
    case 'P':
    case 'p':
      return pawn;
    case 'N':
    case 'n':
      return knight;
    case 'B':
    case 'b':
      return bishop;
    case 'R':
    case 'r':
      return rook;
    case 'Q':
    case 'q':
      return queen;
    case 'K':
    case 'k':
      return king;
    case 'X':
    case 'x':
      return no_piece;
    default:
      return -1;
  }
}

// "Pa4", "xe5": false when the line is no such placement.
bool place_piece(game_state& game, const std::string& line) {
  if (line.size() != 3) return false;
  const int kind = piece_from_letter(line[0]);
  char file = line[1];
  const char rank = line[2];
  if (file >= 'A' && file <= 'H') file = static_cast<char>(file - 'A' + 'a');
  if (kind < 0 || file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
  const square sq = make_square(static_cast<unsigned>(file - 'a'), static_cast<unsigned>(rank - '1'));
  const color c = edited_colour(game);
  // Emptying the square in all six sets of the colour first lets a new piece replace the old one,
  // and leaves 'x' nothing more to do.
  for (int k = pawn; k <= king; ++k) game.edit_board.bitboards[c][k] &= ~square_bit(sq);
  if (kind != no_piece) game.edit_board.bitboards[c][kind] |= square_bit(sq);
  return true;
}

void clear_board(position& p) {
  for (auto& sets : p.bitboards)
    for (auto& set : sets) set = 0;
}

// The outermost rook of colour c on its back rank on each side of the king.
std::uint8_t chess960_rights(const position& p, color c) {
  const unsigned back_rank = c == white ? 0 : 7;
  const bitboard kings = p.bitboards[c][king];
  if (kings == 0) return 0;
  const square king_sq = bitscan(kings);
  if (rank_of(king_sq) != back_rank) return 0;
  const bitboard rooks = p.bitboards[c][rook] & (rank_1 << (8 * back_rank));
  std::uint8_t rights = 0;
  // Within the back rank a lower bit is a lower file. King on e1 with rooks on a1, b1 and h1:
  // below holds a1 and b1, whose lowest bit is a1; above holds h1. The result is 0x01 | 0x80 =
  // 0x81.
  const bitboard below = rooks & (square_bit(king_sq) - 1);
  const bitboard above = rooks & ~((square_bit(king_sq) << 1) - 1);
  if (below != 0) rights |= static_cast<std::uint8_t>(1u << file_of(bitscan(below)));
  if (above != 0) rights |= static_cast<std::uint8_t>(1u << file_of(bitscan_reverse(above)));
  return rights;
}

std::uint8_t standard_rights(const position& p, color c) {
  const unsigned back_rank = c == white ? 0 : 7;
  if (p.bitboards[c][king] != square_bit(make_square(4, back_rank))) return 0;
  std::uint8_t rights = 0;
  if (has_square(p.bitboards[c][rook], make_square(7, back_rank))) rights |= 0x80;
  if (has_square(p.bitboards[c][rook], make_square(0, back_rank))) rights |= 0x01;
  return rights;
}

// The edited board becomes the game position only when it is a valid one; otherwise editing
// goes on unchanged.
void leave_edit_mode(game_state& game) {
  position p = game.edit_board;
  p.side_to_move = game.edit_saved_side;
  p.enpassant_square = 0;
  derive_castling_rights(p, game.chess960());
  update_derived(p);
  // Comes after the side, en passant and castling fields are final, so that the hash matches the
  // position handed over.
  p.hash = compute_hash(p);
  if (!verify_position_and_report(p)) {
    game.say("Error (invalid position): Cannot leave edit mode while the position is not valid.\n");
    return;
  }
  replace_position(game, p, false);
  game.mode = game_mode::force;
}

}  // namespace

void derive_castling_rights(position& p, bool chess960) {
  for (const color c : {white, black}) p.castle[c] = chess960 ? chess960_rights(p, c) : standard_rights(p, c);
}

void enter_edit_mode(game_state& game) {
  game.mode = game_mode::edit;
  game.edit_board = game.pos();
  game.edit_saved_side = static_cast<color>(game.edit_board.side_to_move);
  game.edit_board.side_to_move = white;
}

bool handle_edit_line(game_state& game, const std::string& line) {
  if (line == "quit") return false;
  if (line == "c") {
    game.edit_board.side_to_move = opposite(edited_colour(game));
  } else if (line == "#") {
    clear_board(game.edit_board);
  } else if (line == ".") {
    leave_edit_mode(game);
  } else if (!place_piece(game, line)) {
    game.say("Error (bad command): Not a valid command in edit mode.\n");
  }
  return true;
}

}  // namespace varnik
