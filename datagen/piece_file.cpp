/*
 * Names, writes, reads and counts the files of training records. Records lie back to back with no
 * header, so a file's size alone tells how many it holds, and a size that is no multiple of the
 * record size marks a damaged file.
 */
#include "datagen/piece_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <system_error>

namespace varnik {

namespace {

constexpr const char* temporary_suffix = ".tmp";

}  // namespace

std::string piece_name(std::uint64_t seed, std::uint64_t index) {
  std::ostringstream name;
  // The width applies to the next value only, so seed 7 and index 42 give "7-00042.vdat"; a longer
  // index is printed in full.
  name << seed << '-' << std::setw(5) << std::setfill('0') << index << ".vdat";
  return name.str();
}

bool write_piece(const std::string& folder, const std::string& name, const std::vector<training_record>& records,
                 std::string& error) {
  const std::filesystem::path final_path = std::filesystem::path(folder) / name;
  // In the same folder, so that the rename stays within one file system.
  const std::filesystem::path temporary = std::filesystem::path(folder) / (name + temporary_suffix);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const training_record& r : records)
      out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    // Closing flushes the buffer, so the check below catches a failed open, write or final flush
    // before the file gets its final name.
    out.close();
    if (!out) {
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::error_code failed;
  std::filesystem::rename(temporary, final_path, failed);
  if (failed) {
    error = "cannot rename " + temporary.string() + ": " + failed.message();
    return false;
  }
  return true;
}

bool read_records(const std::string& path, std::vector<training_record>& records, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  training_record r;
  while (in.read(reinterpret_cast<char*>(r.data()), static_cast<std::streamsize>(r.size()))) records.push_back(r);
  // At a clean end the last read gets 0 bytes. A file of 70 bytes gives two records and then 6
  // bytes, which is an error.
  if (in.gcount() != 0) {
    error = path + " ends inside a record";
    return false;
  }
  return true;
}

std::int64_t piece_record_count(const std::string& folder, const std::string& name) {
  std::error_code failed;
  const auto size = std::filesystem::file_size(std::filesystem::path(folder) / name, failed);
  if (failed) return -1;
  return static_cast<std::int64_t>(size / training_record_size);
}

}  // namespace varnik
