#pragma once
// The pieces of a run: files of whole games' records, named by the run's seed and the piece's
// index. A piece is written under a temporary name and renamed once complete, so that a file
// with the final name is always whole and a stopped run resumes by skipping it.
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/training_record.h"

namespace varnik {

// "<seed>-<index, five digits>.vdat"
std::string piece_name(std::uint64_t seed, std::uint64_t index);

// Writes folder/name through a temporary file; false with a message when the system refuses.
bool write_piece(const std::string& folder, const std::string& name, const std::vector<training_record>& records,
                 std::string& error);

// Every record of the file; false with a message when it cannot be read or is not whole records.
bool read_records(const std::string& path, std::vector<training_record>& records, std::string& error);

// The records of a complete piece, counted from its size; -1 when there is no such file.
std::int64_t piece_record_count(const std::string& folder, const std::string& name);

}  // namespace varnik
