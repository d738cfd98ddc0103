#pragma once
// The command line's record of a run: its options, over the machine's defaults. Read once where
// the program starts; the engine's settings start from it (engine/settings.h).

#include <cstdint>
#include <string>

namespace varnik {

// Online processors, at least 1, capped at the build's thread ceiling.
std::uint32_t max_thread_count();
// Physical memory in whole MiB.
std::uint64_t physical_memory_mib();
// Memory the system could give now without swapping (MiB); 0 when it does not say.
std::uint64_t available_memory_mib();
// The transposition table a run takes when it is not told a size: a third of the machine's memory
// (at most the build's cap), and never more than a third of what is available now, so that engines
// started side by side share what there is. available_mib 0: not known.
std::uint64_t default_table_mib(std::uint64_t physical_mib, std::uint64_t available_mib);

struct config {
  config();

  std::uint32_t thread_count;
  std::int32_t memory;  // MiB of the transposition table
  bool memory_given = false;  // by the command line; else memory is the default of this moment
  std::int32_t max_moves = 0;  // self-play stops after this many full moves; 0 = no limit
  std::string logfile;
  bool ponder = false;
  bool use_book = true;
  std::string program_dir;  // with its trailing slash, or empty
  bool chess960 = false;
  std::int32_t max_depth = -1;  // plies; -1: the search's own limit
  std::int32_t pawn_hash_size = 0;  // MiB; 0 = automatic
  bool classical_evaluation = false;  // never the network at start, whatever else says so
  std::string network_file;  // the network to evaluate by at start; empty: as the settings' default
  std::string syzygy_path;  // the endgame tables' folders, joined by ':'; empty: none

  std::int32_t effective_pawn_hash_size() const;
};

}  // namespace varnik
