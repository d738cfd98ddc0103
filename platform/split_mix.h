#pragma once
// SplitMix64: a small generator fixed by its seed on every platform and library (the standard
// distributions are not), for whatever must come out the same from the same seed everywhere.
#include <cstdint>

namespace varnik {

class split_mix {
 public:
  explicit split_mix(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    state_ += increment;
    return mixed(state_);
  }
  // 0 .. bound - 1 (bound > 0); the bias of the remainder is far below anything a game notices.
  unsigned below(unsigned bound) { return static_cast<unsigned>(next() % bound); }

  // The number at this index of the stream from seed (0: the first next()), without stepping to it.
  static std::uint64_t at(std::uint64_t seed, std::uint64_t index) { return mixed(seed + (index + 1) * increment); }

 private:
  static constexpr std::uint64_t increment = 0x9e3779b97f4a7c15ULL;

  static std::uint64_t mixed(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
};

}  // namespace varnik
