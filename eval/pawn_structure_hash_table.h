#pragma once
// Cache of pawn-structure terms keyed by the pawn hash (placeholder until the table lands).

namespace varnik {

class pawn_structure_hash_table {
 public:
  pawn_structure_hash_table() = default;
  pawn_structure_hash_table(const pawn_structure_hash_table&) = delete;
  pawn_structure_hash_table& operator=(const pawn_structure_hash_table&) = delete;
};

}  // namespace varnik
