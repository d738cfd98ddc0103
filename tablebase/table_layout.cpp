#include "tablebase/table_layout.h"

#include "tablebase/file_bytes.h"
#include "tablebase/index_tables.h"

namespace varnik::tb {

namespace {

constexpr std::array<std::uint8_t, 4> wdl_magic = {0x71, 0xe8, 0x23, 0x5d};
constexpr std::array<std::uint8_t, 4> dtz_magic = {0xd7, 0x66, 0x0c, 0xa5};
constexpr std::uint8_t split_flag = 1;
constexpr std::uint8_t pawns_flag = 2;
// An order nibble that names no group (tables whose pawns are all of one colour).
constexpr unsigned no_group = 15;

bool fail(std::string& error, const char* reason) {
  error = reason;
  return false;
}

// The pieces must be the table's material, like pieces side by side (each group is filled from
// one set of the position), and for pawn tables the leading pawns first, then the other pawns.
bool check_pieces(const piece_order& order, const material& m) {
  std::array<int, 16> seen{};
  for (int i = 0; i < m.pieces; ++i) {
    const std::uint8_t code = order.pieces[i];
    const int kind = code & 7;
    if (kind < pawn || kind > king) return false;
    if (i > 0 && code != order.pieces[i - 1] && seen[code] > 0) return false;
    ++seen[code];
  }
  for (int code = 0; code < 16; ++code)
    if ((code & 7) >= pawn && (code & 7) <= king && seen[code] != m.count_of(static_cast<std::uint8_t>(code)))
      return false;
  if (m.has_pawns) {
    const std::uint8_t lead = table_piece(m.leading_colour, pawn);
    const std::uint8_t other = table_piece(1 - m.leading_colour, pawn);
    for (int i = 0; i < m.leading_pawns + m.other_pawns; ++i)
      if (order.pieces[i] != (i < m.leading_pawns ? lead : other)) return false;
  } else {
    // The leading single pieces.
    for (int i = 0; i < (m.kings_lead ? 2 : 3); ++i)
      if (m.count_of(order.pieces[i]) != 1) return false;
  }
  return true;
}

// Groups of like pieces after the leading group(s), and each group's place value in the order
// the file gives: `lead_order` (and `pawn_order` for the second colour's pawns) say at which
// place the leading group comes among the groups.
bool number_groups(piece_order& order, const material& m, int file, unsigned lead_order, unsigned pawn_order) {
  const int lead = m.has_pawns ? m.leading_pawns : (m.kings_lead ? 2 : 3);
  order.group_size.fill(0);
  order.group_size[0] = static_cast<std::uint8_t>(lead);
  int first_free = lead;
  if (m.has_pawns && m.other_pawns > 0) {
    order.group_size[lead] = static_cast<std::uint8_t>(m.other_pawns);
    first_free += m.other_pawns;
  } else {
    pawn_order = no_group;
  }
  for (int i = first_free; i < m.pieces; i += order.group_size[i])
    for (int j = i; j < m.pieces && order.pieces[j] == order.pieces[i]; ++j) ++order.group_size[i];

  bool lead_placed = false;
  bool pawns_placed = pawn_order == no_group;
  std::uint64_t place = 1;
  int free_squares = 64 - first_free;
  int next = first_free;
  for (unsigned k = 0; next < m.pieces || k == lead_order || k == pawn_order; ++k) {
    if (k == lead_order) {
      order.factor[0] = place;
      place *= m.has_pawns ? pawn_numbering.per_file[lead - 1][file]
                           : (m.kings_lead ? king_pair_placements : three_piece_placements);
      lead_placed = true;
    } else if (k == pawn_order) {
      order.factor[lead] = place;
      place *= choose(48 - lead, m.other_pawns);
      pawns_placed = true;
    } else {
      order.factor[next] = place;
      place *= choose(free_squares, order.group_size[next]);
      free_squares -= order.group_size[next];
      next += order.group_size[next];
    }
  }
  order.entries = place;
  return lead_placed && pawns_placed;
}

// The piece order of one part from its header bytes: the order byte(s), then a byte a piece;
// side 0 reads the low nibbles, side 1 the high ones.
bool read_piece_order(const std::uint8_t* header, const material& m, int file, int side, piece_order& order) {
  const unsigned shift = side == 0 ? 0 : 4;
  const int order_bytes = m.has_pawns && m.other_pawns > 0 ? 2 : 1;
  const unsigned lead_order = (header[0] >> shift) & 15;
  const unsigned pawn_order = order_bytes == 2 ? (header[1] >> shift) & 15 : no_group;
  for (int i = 0; i < m.pieces; ++i)
    order.pieces[i] = static_cast<std::uint8_t>((header[order_bytes + i] >> shift) & 15);
  return check_pieces(order, m) && number_groups(order, m, file, lead_order, pawn_order);
}

// Region sizes are summed in 64 bits and compared with the file's size, so that no sum wraps.
struct cursor {
  std::uint64_t at;
  std::size_t size;
  bool skip(std::uint64_t bytes) {
    if (at > size || bytes > size - at) return false;
    at += bytes;
    return true;
  }
  void align(std::uint64_t to) { at = (at + to - 1) / to * to; }
};

bool read_maps(const std::uint8_t* file, cursor& place, table_part& part) {
  part.wide_map = (part.values.flags & dtz_flag::wide) != 0;
  if (part.wide_map) place.align(2);
  const std::uint64_t width = part.wide_map ? 2 : 1;
  for (auto& map : part.maps) {
    if (place.at > place.size || place.size - place.at < width) return false;
    const std::uint8_t* at = file + place.at;
    map.count = part.wide_map ? read_u16_le(at) : at[0];
    map.at = static_cast<std::size_t>(place.at + width);
    if (!place.skip(width + width * map.count)) return false;
  }
  return true;
}

}  // namespace

bool read_table_layout(const std::uint8_t* file, std::size_t size, const material& m, table_kind kind,
                       table_layout& layout, std::string& error) {
  const auto& magic = kind == table_kind::wdl ? wdl_magic : dtz_magic;
  if (size < 5) return fail(error, "too short for a table");
  for (std::size_t i = 0; i < magic.size(); ++i)
    if (file[i] != magic[i]) return fail(error, "not a table of this kind (wrong magic number)");
  const std::uint8_t flags = file[4];
  if (((flags & pawns_flag) != 0) != m.has_pawns) return fail(error, "pawn flag does not fit the name");
  if (kind == table_kind::wdl && ((flags & split_flag) != 0) == m.symmetric)
    return fail(error, "side flag does not fit the name");

  layout = table_layout{};
  layout.files = m.has_pawns ? 4 : 1;
  layout.sides = kind == table_kind::wdl && !m.symmetric ? 2 : 1;

  // Piece orders: pawn tables have one for every leading file, even where fewer are stored.
  cursor place{5, size};
  const int order_bytes = m.has_pawns && m.other_pawns > 0 ? 2 : 1;
  for (int f = 0; f < layout.files; ++f) {
    const std::uint64_t header = place.at;
    if (!place.skip(static_cast<std::uint64_t>(order_bytes + m.pieces))) return fail(error, "truncated header");
    for (int side = 0; side < layout.sides; ++side)
      if (!read_piece_order(file + header, m, f, side, layout.parts[f][side].order))
        return fail(error, "piece order does not fit the name");
  }
  place.align(2);

  for (int f = 0; f < layout.files; ++f)
    for (int side = 0; side < layout.sides; ++side) {
      table_part& part = layout.parts[f][side];
      std::size_t at = static_cast<std::size_t>(place.at);
      if (!read_value_store(file, size, at, part.order.entries, part.values, error)) return false;
      place.at = at;
    }

  if (kind == table_kind::dtz) {
    for (int f = 0; f < layout.files; ++f) {
      table_part& part = layout.parts[f][0];
      if ((part.values.flags & dtz_flag::mapped) && !part.values.single && !read_maps(file, place, part))
        return fail(error, "truncated value map");
    }
    place.align(2);
  }

  // The index tables of every part, then their block lengths, then the blocks, each part's
  // blocks on a 64-byte boundary.
  for (int f = 0; f < layout.files; ++f)
    for (int side = 0; side < layout.sides; ++side) {
      value_store& values = layout.parts[f][side].values;
      values.index_at = static_cast<std::size_t>(place.at);
      if (!place.skip(values.index_bytes())) return fail(error, "truncated index");
    }
  for (int f = 0; f < layout.files; ++f)
    for (int side = 0; side < layout.sides; ++side) {
      value_store& values = layout.parts[f][side].values;
      values.lengths_at = static_cast<std::size_t>(place.at);
      if (!place.skip(values.length_bytes())) return fail(error, "truncated block lengths");
    }
  for (int f = 0; f < layout.files; ++f)
    for (int side = 0; side < layout.sides; ++side) {
      value_store& values = layout.parts[f][side].values;
      place.align(64);
      values.data_at = static_cast<std::size_t>(place.at);
      if (!place.skip(values.data_bytes())) return fail(error, "truncated data");
    }
  return true;
}

}  // namespace varnik::tb
