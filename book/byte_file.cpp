/*
 * Replaces a file's contents with the given bytes and reports failure as one message.
 */
#include "book/byte_file.h"

#include <fstream>

namespace varnik {

bool write_byte_file(const std::string& path, const std::string& bytes, std::string& error) {
  std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (file) {
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error still shows in the test below.
    file.close();
  }
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace varnik
