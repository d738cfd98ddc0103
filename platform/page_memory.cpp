#include "platform/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <limits>

namespace varnik {

// Every block is preceded by one hidden page whose first word holds the length of the
// whole mapping, so that freeing needs nothing but the pointer.
void* page_aligned_alloc(std::uint64_t size_bytes) {
  const std::uint64_t page = static_cast<std::uint64_t>(getpagesize());
  const std::uint64_t remainder = size_bytes % page;
  // Refuse sizes whose rounded length would not fit the address space instead of wrapping.
  const std::uint64_t limit = std::numeric_limits<std::size_t>::max() - 2 * page;
  if (size_bytes > limit) {
    std::cerr << "Memory allocation failed: " << ENOMEM << std::endl;
    return nullptr;
  }
  const std::uint64_t length = remainder == 0 ? size_bytes + page : size_bytes + 2 * page - remainder;
  void* mapping =
      mmap(nullptr, static_cast<std::size_t>(length), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == nullptr || mapping == MAP_FAILED) {
    std::cerr << "Memory allocation failed: " << errno << std::endl;
    return nullptr;
  }
  *static_cast<std::uint64_t*>(mapping) = length;
  void* block = static_cast<char*>(mapping) + page;
#ifdef MADV_HUGEPAGE
  // Huge pages, where the system offers them, turn hundreds of thousands of first-touch page
  // faults inside the early searches into a few hundred, and spare the table lookups most of
  // their TLB misses. Only advice: a system without them keeps ordinary pages.
  madvise(block, static_cast<std::size_t>(length - page), MADV_HUGEPAGE);
#endif
  return block;
}

void clear_share(void* block, std::uint64_t bytes, unsigned part, unsigned parts) {
  if (block == nullptr || parts == 0 || part >= parts) return;
  constexpr std::uint64_t huge_page = 2 * bytes_per_mib;
  const std::uint64_t pages = (bytes + huge_page - 1) / huge_page;
  const std::uint64_t begin = std::min(bytes, pages * part / parts * huge_page);
  const std::uint64_t end = std::min(bytes, pages * (part + 1) / parts * huge_page);
  if (begin < end) std::memset(static_cast<char*>(block) + begin, 0, static_cast<std::size_t>(end - begin));
}

void page_aligned_free(void* block) {
  if (block == nullptr) return;
  const std::size_t page = static_cast<std::size_t>(getpagesize());
  void* mapping = static_cast<char*>(block) - page;
  const std::uint64_t length = *static_cast<const std::uint64_t*>(mapping);
  if (munmap(mapping, static_cast<std::size_t>(length)) != 0) {
    std::cerr << "Deallocation failed: " << errno << std::endl;
  }
}

}  // namespace varnik
