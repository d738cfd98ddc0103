#pragma once
// Opening lines for the training games, in the text form of the engine's own book source: one
// line per row, a weight (read over: every line is as likely as the others), then moves in SAN
// from the start position, perhaps with move numbers; "#" starts a comment.
#include <cstdint>
#include <string>
#include <vector>

#include "chess/move.h"

namespace varnik {

using opening_line = std::vector<move>;

// Every line of the file; false with a message naming the line when one does not parse.
bool read_opening_lines(const std::string& path, std::vector<opening_line>& lines, std::string& error);

// A checksum of the lines' moves, so that a resumed run can tell whether its lines are the same.
std::uint64_t opening_lines_checksum(const std::vector<opening_line>& lines);

}  // namespace varnik
