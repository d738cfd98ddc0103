#pragma once
// XBoard edit mode: pieces are put on and taken off the board line by line.
#include <string>

namespace varnik {

struct game_state;
struct position;

// "edit": remembers the side to move; White is the colour being edited.
void enter_edit_mode(game_state& game);

// One line in edit mode. Returns false for "quit", which ends the loop.
bool handle_edit_line(game_state& game, const std::string& line);

// Castling rights as the pieces allow them: king on its home square (standard chess) or on the
// back rank (Chess960) with a rook on the side's outermost square.
void derive_castling_rights(position& p, bool chess960);

}  // namespace varnik
