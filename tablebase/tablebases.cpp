/*
 * Finds table files in the given folders, keeps the usable ones under material keys and reads
 * positions from them. Loading gathers paths by material name, checks the files and registers each
 * entry under its key, plus the mirrored key when the sides differ. A probe looks up the
 * position's piece sum, maps the file on first use and passes its layout to read_table, which puts
 * the squares in table order, turns them into an index and decodes the stored value. Loading must
 * not overlap with probes, because it clears the containers they read.
 */
#include "tablebase/tablebases.h"

#include <dirent.h>

#include <algorithm>
#include <map>

#include "tablebase/file_bytes.h"
#include "tablebase/table_index.h"
#include "tablebase/value_store.h"

namespace varnik::tb {

namespace {

constexpr std::string_view wdl_suffix = ".rtbw";
constexpr std::string_view dtz_suffix = ".rtbz";

struct found_files {
  std::string wdl;
  std::string dtz;
};

// Cuts at each ':' and drops empty pieces: "a::b" gives "a" and "b". Clamping the end to the
// text's size turns a failed find into the last piece, and the next start then lies past the size
// and ends the loop.
std::vector<std::string> split_folders(std::string_view folders) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (end > start) parts.emplace_back(folders.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Every table file of a folder by material name; the first folder that has a file keeps it.
bool scan_folder(const std::string& folder, std::map<std::string, found_files>& found) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return false;
  while (const dirent* item = readdir(directory)) {
    const std::string_view name = item->d_name;
    for (const std::string_view suffix : {wdl_suffix, dtz_suffix}) {
      if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) continue;
      const std::string stem(name.substr(0, name.size() - suffix.size()));
      // Stems that are no material are dropped here, which is why load can dereference
      // parse_material's result without a test.
      if (!parse_material(stem)) continue;
      // The two kinds are kept apart, so a material's WDL file may come from one folder and its
      // DTZ file from another.
      std::string& path = suffix == wdl_suffix ? found[stem].wdl : found[stem].dtz;
      if (path.empty()) path = folder + "/" + std::string(name);
    }
  }
  closedir(directory);
  return true;
}

// Maps and checks a file at loading time; the mapping goes again at once.
bool check_file(const std::string& path, const material& m, table_kind kind, const problem_sink& report) {
  mapped_file file;
  std::string error;
  table_layout layout;
  if (file.open(path, &error) && read_table_layout(file.data(), file.size(), m, kind, layout, error)) return true;
  if (report) report("tablebase file " + path + ": " + error + "; ignored");
  return false;
}

// Which of a part's four distance maps serves a result; the order is that of table_part::maps.
// Here -1 falls to the default.
int wdl_class(int wdl) {
  switch (wdl) {
    case 2:
      return 0;
    case -2:
      return 1;
    case 1:
      return 2;
    default:
      return 3;
  }
}

}  // namespace

std::string describe(const load_summary& summary) {
  if (summary.wdl_tables == 0) return "found no tablebases";
  return "found " + std::to_string(summary.wdl_tables) + " WDL and " + std::to_string(summary.dtz_tables) +
         " DTZ tables, up to " + std::to_string(summary.max_pieces) + " pieces";
}

const table_layout* tablebases::table_file::open(const material& m, table_kind kind) const {
  // Tested before the once flag is touched: an entry whose DTZ file was absent or rejected has an
  // empty path.
  if (path.empty()) return nullptr;
  // Only the first probe of a file takes this path's lock; later ones read a flag.
  std::call_once(once, [&] {
    std::string error;
    // The layout is read again because the check at loading kept neither mapping nor layout. A
    // failure is final until the next load, as the flag is spent either way.
    usable = mapping.open(path, &error) && read_table_layout(mapping.data(), mapping.size(), m, kind, layout, error);
  });
  return usable ? &layout : nullptr;
}

load_summary tablebases::load(std::string_view folders, const problem_sink& report) {
  // The keys go first, since they hold raw pointers into the entries that tables_ owns.
  by_key_.clear();
  tables_.clear();
  summary_ = load_summary{};
  std::map<std::string, found_files> found;
  for (const std::string& folder : split_folders(folders))
    if (!scan_folder(folder, found) && report) report("tablebase folder " + folder + " not found");

  for (const auto& [name, files] : found) {
    // A DTZ file without its WDL file is left out.
    if (files.wdl.empty()) continue;
    auto entry = std::make_unique<table_entry>();
    entry->m = *parse_material(name);
    const std::uint64_t key = entry->m.key;
    // A second name of the same material (sides the other way round) adds nothing.
    if (by_key_.count(key) != 0) continue;
    if (!check_file(files.wdl, entry->m, table_kind::wdl, report)) continue;
    entry->wdl.path = files.wdl;
    if (!files.dtz.empty() && check_file(files.dtz, entry->m, table_kind::dtz, report)) {
      entry->dtz.path = files.dtz;
      ++summary_.dtz_tables;
    }
    ++summary_.wdl_tables;
    summary_.max_pieces = std::max(summary_.max_pieces, entry->m.pieces);
    // The pointer stays good after the move below and when the vector grows, because the entry
    // itself lives on the heap.
    by_key_.emplace(key, key_entry{entry.get(), false});
    if (!entry->m.symmetric) by_key_.emplace(mirrored_key(key), key_entry{entry.get(), true});
    tables_.push_back(std::move(entry));
  }
  return summary_;
}

table_read tablebases::read_wdl(const position& p) const { return read(p, table_kind::wdl, 0); }

table_read tablebases::read_dtz(const position& p, int wdl) const { return read(p, table_kind::dtz, wdl); }

table_read tablebases::read(const position& p, table_kind kind, int wdl) const {
  if (p.piece_sum == 0) return {read_status::ok, 0};  // two bare kings
  const auto found = by_key_.find(p.piece_sum);
  if (found == by_key_.end()) return {};
  const table_entry& entry = *found->second.table;
  const material& m = entry.m;
  const table_file& file = kind == table_kind::wdl ? entry.wdl : entry.dtz;
  const table_layout* layout = file.open(m, kind);
  if (layout == nullptr) return {};
  return read_table(*layout, m, file.mapping.data(), file.mapping.size(), p, found->second.swapped, kind, wdl);
}

table_read read_table(const table_layout& layout, const material& m, const std::uint8_t* bytes, std::size_t size,
                      const position& p, bool swapped_key, table_kind kind, int wdl) {
  // Which side of the file is the position's white, and which side is to move in the file's
  // terms: a symmetric table holds the side to move as the side named first.
  const bool black_to_move = p.side_to_move == black;
  // With like sides the colours are swapped whenever black is to move, so side below comes out 0.
  // With unlike sides the key decides: black to move under a swapped key is the side named first,
  // again 0.
  const bool swapped = m.symmetric ? black_to_move : swapped_key;
  const int side = black_to_move != swapped ? 1 : 0;
  // Tables with pawns fix the board's direction: seen from the other side, ranks flip.
  const square flip = m.has_pawns && swapped ? 56 : 0;
  // Bit 3 of a piece code is the colour in the file's terms and the low three bits the kind;
  // swapping flips only the colour.
  const auto pieces_of = [&](std::uint8_t code) {
    const int colour = (code >> 3) ^ (swapped ? 1 : 0);
    return p.bitboards[colour][code & 7];
  };

  placement squares{};
  int filled = 0;
  const auto fill = [&](std::uint8_t code) {
    for (bitboard set = pieces_of(code); set != 0 && filled < m.pieces; set = remove_lowest(set))
      squares[filled++] = bitscan(set) ^ flip;
  };
  // The leading pawns come before the part is known, because their file selects it. This works
  // since every part's checked order starts with those same pawns.
  int file = 0;
  if (m.has_pawns) {
    fill(table_piece(m.leading_colour, pawn));
    file = leading_file(squares, m.leading_pawns);
  }
  // DTZ parts store one side only, at place 0.
  const table_part& part = layout.parts[file][kind == table_kind::wdl ? side : 0];
  if (kind == table_kind::dtz && !m.symmetric && (part.values.flags & dtz_flag::black_to_move ? 1 : 0) != side)
    return {read_status::other_side, 0};
  // One fill takes all pieces of a code, and like pieces stand side by side in the order, so each
  // round starts at the next group.
  for (int i = filled; i < m.pieces; i = filled) {
    fill(part.order.pieces[i]);
    if (filled == i) return {};  // the position's pieces do not fit the key (cannot happen)
  }

  const std::uint64_t index = m.has_pawns ? pawn_index(part.order, m, squares) : pawnless_index(part.order, m, squares);
  if (index == no_entry) return {};
  int value = decode_value(part.values, bytes, size, index);
  if (value < 0) return {};
  if (kind == table_kind::wdl) {
    // Stored 0..4 stands for -2..2, so 4 reads as 2, a win.
    if (value > 4) return {};
    return {read_status::ok, value - 2};
  }

  // Here the decoded number is only a place in the map of its result class, so it is checked
  // against that map's count before the read. In a wide map, value 3 lies 6 bytes after map.at.
  if ((part.values.flags & dtz_flag::mapped) && !part.values.single) {
    const distance_map& map = part.maps[wdl_class(wdl)];
    if (static_cast<std::uint32_t>(value) >= map.count) return {};
    value = part.wide_map ? static_cast<int>(read_u16_le(bytes + map.at + 2 * value)) : bytes[map.at + value];
  }
  // Only wins and losses of 2 and -2 can be stored in plies; for 1 and -1 the number is always
  // doubled. A stored 10 gives 10 plies with the matching flag, otherwise 20.
  const bool in_plies = (wdl == 2 && (part.values.flags & dtz_flag::win_in_plies)) ||
                        (wdl == -2 && (part.values.flags & dtz_flag::loss_in_plies));
  return {read_status::ok, in_plies ? value : 2 * value};
}

}  // namespace varnik::tb
