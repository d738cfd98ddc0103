#pragma once
// Reading, writing, mirroring and checking positions in Forsyth-Edwards notation.
#include <string>
#include <string_view>

#include "chess/position.h"

namespace varnik {

// Reads a FEN into a constructed position. On failure returns false and stores a fixed
// message in *error (when given); the position is then unusable. Outside Chess960 the castling
// rights must name the a- and h-file rooks of a king on its e-file square.
bool parse_fen(bool chess960, std::string_view text, position& p, std::string* error = nullptr);

// Board, side, castling and en-passant fields; no clocks. Chess960 names the castling rooks by file.
std::string position_to_fen(bool chess960, const position& p);

// The same position with colours swapped (a test utility; assumes en passant is the last field).
std::string mirror_fen(std::string_view text);

// Full consistency check; on failure stores the first failing check's message.
bool verify_position(const position& p, std::string& error);

// verify_position, printing the message and an end of line to standard error on failure.
bool verify_position_and_report(const position& p);

bool validate_castling_rights(const position& p, std::string& error, bool chess960);

// For self tests: a failure prints the message and the FEN to standard error and aborts.
position parse_fen_or_abort(bool chess960, std::string_view text);

}  // namespace varnik
