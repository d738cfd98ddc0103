#pragma once
// One line of input as every front-end reads it: up to the line feed, without one carriage
// return before it, so that GUIs that end their lines with CR LF are understood.
#include <istream>
#include <string>

namespace varnik {

// False at the end of input (or on a stream error), as std::getline.
bool read_input_line(std::istream& in, std::string& line);

}  // namespace varnik
