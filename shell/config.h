#pragma once
// The one configuration record of a run: command-line options and protocol settings.

#include <cstdint>
#include <string>

namespace varnik {

// Online processors, at least 1, capped at the build's thread ceiling.
std::uint32_t max_thread_count();
// Physical memory in whole MiB.
std::uint64_t physical_memory_mib();
// Memory the system could give now without swapping (MiB); 0 when it does not say.
std::uint64_t available_memory_mib();

struct config {
  config();

  std::uint32_t thread_count;
  std::int32_t memory;  // MiB of the transposition table
  std::int32_t max_moves = 0;  // self-play stops after this many full moves; 0 = no limit
  std::string logfile;
  bool ponder = false;
  bool use_book = true;
  std::string program_dir;  // with its trailing slash, or empty
  bool chess960 = false;
  unsigned multipv = 1;  // principal variations a search reports
  bool limit_strength = false;  // UCI_LimitStrength: play at the rating elo
  std::int32_t elo = 0;         // UCI_Elo; 0: none set, the top of the range
  std::int32_t max_depth = -1;  // -1 = the standard limit
  std::int32_t pawn_hash_size = 0;  // MiB; 0 = automatic
  bool use_network = false;  // evaluate by the network instead of the classical terms
  std::string network_file;  // the network's file; empty: the one built into the program

  static constexpr std::int32_t depth_limit = 60;

  // Values below -1 or above 60 store -1.
  void set_max_depth(std::int32_t depth);
  std::int32_t effective_max_depth() const;
  std::int32_t effective_pawn_hash_size() const;
};

}  // namespace varnik
