#pragma once
// The 16-bit move and the element of every move list.
#include <cstdint>

namespace varnik {

using move = std::uint16_t;  // source 0-5, target 6-11, type 12-13, promotion piece 14-15; 0 = no move

enum move_flags : std::uint16_t {
  move_normal = 0x0000,
  move_castle = 0x1000,
  move_enpassant = 0x2000,
  move_promotion = 0x3000,
  move_type_mask = 0x3000,
};

constexpr move no_move = 0;

struct move_info {
  move m;
  std::int32_t sort;
};

constexpr int move_list_capacity = 256;  // more than the 218 moves a legal position can have

}  // namespace varnik
