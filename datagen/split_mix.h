#pragma once
// The generator of the openings: SplitMix64, fixed by its seed on every platform and library
// (the standard distributions are not), so that the same seed makes the same games everywhere.
#include <cstdint>

namespace varnik {

class split_mix {
 public:
  explicit split_mix(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 .. bound - 1 (bound > 0); the bias of the remainder is far below anything a game notices.
  unsigned below(unsigned bound) { return static_cast<unsigned>(next() % bound); }

 private:
  std::uint64_t state_;
};

// The generator of one game: the run's seed and the game's index mixed, so that neighbouring
// games and neighbouring seeds share nothing.
inline split_mix game_generator(std::uint64_t seed, std::uint64_t game_index) {
  split_mix mix(seed);
  return split_mix(mix.next() ^ (game_index * 0xd1b54a32d192ed03ULL));
}

}  // namespace varnik
