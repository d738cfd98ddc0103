#pragma once
// Page-aligned, zero-filled blocks for the large hash tables, taken from anonymous mappings
// so that a big table costs nothing until touched and can be given back whole.
#include <cstdint>

namespace varnik {

// The tables are sized in MiB.
inline constexpr std::uint64_t bytes_per_mib = 1024 * 1024;

// Null when the system could not map the memory (after a message on standard error).
void* page_aligned_alloc(std::uint64_t size_bytes);

// Writes zeros over the part-th of parts shares of a block of bytes (parts at least 1). The
// shares are whole huge pages, so that no two writers fault in the same page: several threads,
// each clearing its own share, map a large block in a fraction of the time one would take.
void clear_share(void* block, std::uint64_t bytes, unsigned part, unsigned parts);

// Gives back a block of page_aligned_alloc; null is ignored.
void page_aligned_free(void* block);

}  // namespace varnik
