#pragma once
// Writing a whole file of bytes, as both book writers do.
#include <string>

namespace varnik {

// False with a message when the file cannot be written.
bool write_byte_file(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace varnik
