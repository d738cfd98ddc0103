#pragma once
// Reading, writing, mirroring and checking positions in Forsyth-Edwards notation.
#include <string>
#include <string_view>

#include "chess/position.h"

namespace varnik {

struct config;

// Reads a FEN into a constructed position. On failure returns false and stores a fixed
// message in *error (when given); the position is then unusable.
bool parse_fen(const config& conf, std::string_view text, position& p, std::string* error = nullptr);

// Board, side, castling and en-passant fields; no clocks.
std::string position_to_fen(const config& conf, const position& p);

// The same position with colours swapped (a test utility; assumes en passant is the last field).
std::string mirror_fen(std::string_view text);

// Full consistency check; on failure stores the first failing check's message.
bool verify_position(const position& p, std::string& error);

// verify_position, printing the message and an end of line to standard error on failure.
bool verify_position_and_report(const position& p);

bool validate_castling_rights(const position& p, std::string& error, bool chess960);

// For self tests: a failure prints the message and the FEN to standard error and aborts.
position parse_fen_or_abort(const config& conf, std::string_view text);

}  // namespace varnik
