#pragma once
// Page-aligned, zero-filled blocks for the large hash tables, taken from anonymous mappings
// so that a big table costs nothing until touched and can be given back whole.
#include <cstdint>

namespace varnik {

// Null when the system could not map the memory (after a message on standard error).
void* page_aligned_alloc(std::uint64_t size_bytes);

// Gives back a block of page_aligned_alloc; null is ignored.
void page_aligned_free(void* block);

}  // namespace varnik
