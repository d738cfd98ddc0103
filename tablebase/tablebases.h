#pragma once
// The Syzygy tables of a list of folders: found and checked when the list is given, each file
// mapped on its first probe. Probing is safe from any number of threads at once; the object must
// not be replaced while a search may probe it.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chess/position.h"
#include "platform/mapped_file.h"
#include "tablebase/material.h"
#include "tablebase/table_layout.h"

namespace varnik::tb {

// One line a problem (a folder that is not there, a damaged file), sent once.
using problem_sink = std::function<void(const std::string&)>;

struct load_summary {
  int wdl_tables = 0;  // usable win/draw/loss tables
  int dtz_tables = 0;  // usable distance-to-zero tables
  int max_pieces = 0;  // the most pieces a usable win/draw/loss table holds; 0 for none
};

// The line a front-end shows after loading: "found 35 WDL and 35 DTZ tables, up to 5 pieces".
std::string describe(const load_summary& summary);

enum class read_status { ok, missing, other_side };

struct table_read {
  read_status status = read_status::missing;
  int value = 0;
};

// What a checked layout of this material holds for a position of it: the reading behind
// tablebases::read_wdl and read_dtz. swapped_key: the position's white is the side the file
// names second.
table_read read_table(const table_layout& layout, const material& m, const std::uint8_t* bytes, std::size_t size,
                      const position& p, bool swapped_key, table_kind kind, int wdl);

class tablebases {
 public:
  tablebases() = default;
  tablebases(const tablebases&) = delete;
  tablebases& operator=(const tablebases&) = delete;

  // Folders joined by ':' (empty parts ignored); replaces whatever was loaded.
  load_summary load(std::string_view folders, const problem_sink& report);
  const load_summary& summary() const { return summary_; }
  int max_pieces() const { return summary_.max_pieces; }

  // What the files hold for a position without castling rights, en passant and captures not
  // looked at: the win/draw/loss value -2..2 for the side to move.
  table_read read_wdl(const position& p) const;
  // The stored distance to zero in plies, for a position whose value is `wdl` (not 0): the number
  // before the probing rules add the ply of the move and the hundred of the 50-move classes.
  // other_side when the file stores only the other side to move.
  table_read read_dtz(const position& p, int wdl) const;

 private:
  struct table_file {
    std::string path;
    mutable std::once_flag once;
    mutable mapped_file mapping;
    mutable table_layout layout;
    mutable bool usable = false;
    // The checked layout once mapped; null when the file cannot be used.
    const table_layout* open(const material& m, table_kind kind) const;
  };
  struct table_entry {
    material m;
    table_file wdl;
    table_file dtz;
  };
  struct key_entry {
    const table_entry* table;
    bool swapped;  // the position's white is the side the file names second
  };

  table_read read(const position& p, table_kind kind, int wdl) const;

  std::vector<std::unique_ptr<table_entry>> tables_;
  std::unordered_map<std::uint64_t, key_entry> by_key_;
  load_summary summary_;
};

}  // namespace varnik::tb
