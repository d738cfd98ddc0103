#pragma once
// Where everything of one table file lies, read from the file's header and checked against its
// size before any probe reads it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tablebase/material.h"
#include "tablebase/value_store.h"

namespace varnik::tb {

enum class table_kind { wdl, dtz };

// How one side's (and for pawn tables one leading file's) positions are numbered: the pieces in
// table order, split into groups of like pieces, each group's place value.
struct piece_order {
  std::array<std::uint8_t, max_table_pieces> pieces{};  // table piece codes
  std::array<std::uint8_t, max_table_pieces> group_size{};  // at a group's first index, 0 elsewhere
  std::array<std::uint64_t, max_table_pieces> factor{};  // at a group's first index
  std::uint64_t entries = 0;
};

// Distance tables: the values a class of results is stored through (flags bit "mapped").
struct distance_map {
  std::size_t at = 0;  // the first value
  std::uint32_t count = 0;
};

struct table_part {
  piece_order order;
  value_store values;
  std::array<distance_map, 4> maps{};  // win, loss, win spoilt by the 50-move rule, loss saved by it
  bool wide_map = false;  // two-byte map values
};

struct table_layout {
  int files = 1;  // leading-pawn files a-d for tables with pawns
  int sides = 1;  // win/draw/loss tables of unlike sides store each side to move
  std::array<std::array<table_part, 2>, 4> parts{};  // [file][side]
};

// Distance-table flags of a part (the first byte of its value descriptor).
namespace dtz_flag {
constexpr std::uint8_t black_to_move = 1;  // the stored side is the one named second
constexpr std::uint8_t mapped = 2;
constexpr std::uint8_t win_in_plies = 4;  // else stored in moves, read back doubled
constexpr std::uint8_t loss_in_plies = 8;
constexpr std::uint8_t wide = 16;
}  // namespace dtz_flag

// Reads and checks the header of a table file of this material; false with a short reason in
// `error` when anything in it is inconsistent or points outside the file.
bool read_table_layout(const std::uint8_t* file, std::size_t size, const material& m, table_kind kind,
                       table_layout& layout, std::string& error);

}  // namespace varnik::tb
