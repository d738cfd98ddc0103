/*
 * Wraps one engine in a mutex, so that drawing and reseeding from several threads cannot
 * interleave; threads sharing a generator split one sequence between them.
 */
#include "chess/random_generator.h"

#include <sys/time.h>

namespace varnik {

namespace {

std::uint32_t clock_seed() {
  timeval now{};
  gettimeofday(&now, nullptr);
  const std::uint64_t micros =
      static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_usec);
  // Keeps the low 32 bits, which change every microsecond and repeat after about 71 minutes.
  return static_cast<std::uint32_t>(micros);
}

}  // namespace

random_generator::random_generator() : random_generator(clock_seed()) {}

random_generator::random_generator(std::uint32_t seed) : engine_(5489u) { engine_.seed(seed); }

std::uint64_t random_generator::next() {
  std::scoped_lock lock(mutex_);
  return engine_();
}

void random_generator::reseed(std::uint32_t seed) {
  std::scoped_lock lock(mutex_);
  engine_.seed(seed);
}

}  // namespace varnik
