#pragma once
// A 64-bit Mersenne Twister that several threads may share.
#include <cstdint>
#include <mutex>
#include <random>

namespace varnik {

class random_generator {
 public:
  random_generator();  // seeded from the wall clock
  explicit random_generator(std::uint32_t seed);  // reproducible sequence

  std::uint64_t next();
  void reseed(std::uint32_t seed);

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

}  // namespace varnik
