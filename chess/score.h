#pragma once
// A midgame/endgame pair of centipawn values: material, piece-square values and every
// evaluation term are one.
#include <cstdint>
#include <ostream>

namespace varnik {

struct score {
  std::int16_t mg = 0;
  std::int16_t eg = 0;

  constexpr score() = default;
  constexpr score(int mg_value, int eg_value)
      : mg(static_cast<std::int16_t>(mg_value)), eg(static_cast<std::int16_t>(eg_value)) {}

  // Halves wrap around at 16 bits; evaluation values stay far inside the range.
  constexpr score& operator+=(score other) { return *this = score(mg + other.mg, eg + other.eg); }
  constexpr score& operator-=(score other) { return *this = score(mg - other.mg, eg - other.eg); }
  friend constexpr score operator+(score a, score b) { return a += b; }
  friend constexpr score operator-(score a, score b) { return a -= b; }
  friend constexpr score operator-(score a) { return score(-a.mg, -a.eg); }
  friend constexpr score operator*(score a, int n) { return score(a.mg * n, a.eg * n); }
  friend constexpr bool operator==(score a, score b) = default;
};

// "mg eg", the form every message prints a score in.
inline std::ostream& operator<<(std::ostream& out, score s) { return out << s.mg << ' ' << s.eg; }

}  // namespace varnik
