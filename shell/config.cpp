/*
 * Asks the system for its processors and memory and derives the defaults of a run from the
 * answers.
 */
#include "shell/config.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "shell/build_constants.h"

namespace varnik {

std::uint32_t max_thread_count() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  const std::uint32_t count =
      online < 1 ? 1u : static_cast<std::uint32_t>(std::min<long>(online, build::thread_ceiling));
  return std::max<std::uint32_t>(count, 1);
}

std::uint64_t physical_memory_mib() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  // Widened before multiplying, as the byte count can exceed a 32-bit long; 4194304 pages of 4096
  // bytes give 16384 MiB.
  return (static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size)) >> 20;
}

// The field counts in kB, hence the shift by 10; an unreadable file or a missing field gives 0.
std::uint64_t available_memory_mib() {
  static const std::string field = "MemAvailable:";
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line))
    if (line.compare(0, field.size(), field) == 0) return std::strtoull(line.c_str() + field.size(), nullptr, 10) >> 10;
  return 0;
}

// 16384 MiB physical would give 5461, but 6000 available lower it to 2000.
std::uint64_t default_table_mib(std::uint64_t physical_mib, std::uint64_t available_mib) {
  std::uint64_t mib = physical_mib / 3;
  if (build::caps_default_hash) mib = std::min<std::uint64_t>(mib, build::default_hash_cap_mib);
  if (available_mib != 0) mib = std::min(mib, available_mib / 3);
  return mib;
}

config::config()
    : thread_count(max_thread_count()),
      memory(static_cast<std::int32_t>(
          std::min<std::uint64_t>(default_table_mib(physical_memory_mib(), available_memory_mib()), INT32_MAX))) {}

// Automatic size: an eighth of the physical memory up to 64 MiB, so 256 MiB give 32 and 512 or
// more give 64.
std::int32_t config::effective_pawn_hash_size() const {
  if (pawn_hash_size != 0) return pawn_hash_size;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(64, physical_memory_mib() / 8));
}

}  // namespace varnik
