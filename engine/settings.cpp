/*
 * Holds the engine's settings as one table, whose rows tie a name to a field of setting_values,
 * its bounds, its starting text and what to do on a change. Starting values and later changes pass
 * through the same reader, read_setting, so both are parsed and clamped alike. Reading only stores
 * the value: the on_change functions are not called here, and reach the engine solely through the
 * setting_effects they are given. Those that find a change impossible correct the stored value
 * themselves.
 */
#include "engine/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "chess/score_bounds.h"
#include "engine/time_management.h"
#include "eval/nnue_network.h"
#include "search/calc_manager.h"
#include "search/strength.h"
#include "search/tablebase_use.h"
#include "search/transposition_table.h"
#include "shell/config.h"

namespace varnik {

namespace {

// Callers brace their numbers as std::int64_t because a plain int converts equally well to this
// overload and to the bool one, and the call would be ambiguous.
std::string text_of(std::int64_t number) { return std::to_string(number); }
std::string text_of(bool flag) { return flag ? "true" : "false"; }

// Whether the engine evaluates by the network when nothing says otherwise: the built-in network
// plays stronger than the classical evaluation.
constexpr bool network_by_default = true;

// Either network row changed: the network asked for is loaded now, before any search needs it.
// A file is read as soon as it is named, network on or off, so that a bad one is said at once; a
// network that does not load leaves both rows, and the network in use, as they were.
void change_network(setting_values& values, const setting_values& before, setting_effects& effects) {
  // The first argument is also true when a file is named with the network switched off, so the
  // file is still read and a bad one reported; the result is then dropped below, where a null
  // network selects the classical evaluation.
  network_load loaded = network_for_settings(values.use_network || !values.network_file.empty(), values.network_file);
  if (!loaded.error.empty()) {
    // The values already hold the refused change by now, so both fields are put back from the copy
    // taken before it.
    effects.refuse(loaded.error);
    values.use_network = before.use_network;
    values.network_file = before.network_file;
    return;
  }
  effects.set_network(values.use_network ? std::move(loaded.network) : nullptr);
}

std::vector<setting_row> make_rows() {
  using v = setting_values;
  const auto spin = setting_kind::spin;
  const auto check = setting_kind::check;
  // The kind decides which member pointer read_setting follows: number for a spin, flag for a
  // check, text for a string. A row must set the one its kind uses, since it is followed without a
  // null test. Names must differ by more than case, because find_setting stops at the first match.
  return {
      {.name = setting_name::hash,
       .kind = spin,
       .number = &v::table_mib,
       .low = transposition_table::min_size_mb,
       .high = max_table_mib,
       .default_text = [](const config& c) { return text_of(std::int64_t{c.memory}); },
       .xboard = false},
      {.name = setting_name::threads,
       .kind = spin,
       .number = &v::threads,
       .low = 1,
       .high = max_thread_count(),
       .default_text = [](const config& c) { return text_of(std::int64_t{c.thread_count}); },
       .xboard = false},
      {.name = setting_name::own_book,
       .kind = check,
       .flag = &v::own_book,
       .default_text = [](const config& c) { return text_of(c.use_book); },
       .on_change = [](v& values, const v&,
                       setting_effects& effects) { values.own_book = effects.open_book(values.own_book); }},
      {.name = setting_name::ponder,
       .kind = check,
       .flag = &v::ponder,
       .default_text = [](const config& c) { return text_of(c.ponder); },
       .xboard = false},
      {.name = setting_name::multipv,
       .kind = spin,
       .number = &v::multipv,
       .low = 1,
       .high = max_multipv,
       .default_text = [](const config&) { return text_of(std::int64_t{1}); }},
      {.name = setting_name::chess960,
       .kind = check,
       .flag = &v::chess960,
       .default_text = [](const config&) { return text_of(false); },
       .xboard = false},
      // XBoard's thinking lines have no place for the chances.
      {.name = "UCI_ShowWDL",
       .kind = check,
       .flag = &v::show_wdl,
       .default_text = [](const config&) { return text_of(false); },
       .xboard = false},
      {.name = "UCI_LimitStrength",
       .kind = check,
       .flag = &v::limit_strength,
       .default_text = [](const config&) { return text_of(false); }},
      {.name = "UCI_Elo",
       .kind = spin,
       .number = &v::elo,
       .low = strength_min_elo,
       .high = strength_max_elo,
       .default_text = [](const config&) { return text_of(std::int64_t{strength_max_elo}); }},
      {.name = "Move Overhead",
       .kind = spin,
       .number = &v::move_overhead_ms,
       .low = 0,
       .high = max_move_overhead_ms,
       .default_text = [](const config&) { return text_of(std::int64_t{default_move_overhead_ms}); },
       .on_change =
           [](v& values, const v&, setting_effects& effects) {
             // The row's lower bound of 0 has already been applied by read_setting, so the cast to
             // unsigned cannot wrap a negative number.
             effects.set_move_overhead(duration::milliseconds(static_cast<std::uint64_t>(values.move_overhead_ms)));
           }},
      {.name = "Clear Hash",
       .kind = setting_kind::button,
       .on_change = [](v&, const v&, setting_effects& effects) { effects.clear_tables(); }},
      // XBoard gives the folders with "egtpath syzygy".
      {.name = setting_name::syzygy_path,
       .kind = setting_kind::string,
       .text = &v::syzygy_path,
       .default_text = [](const config& c) { return c.syzygy_path; },
       .xboard = false,
       .on_change =
           [](v& values, const v&, setting_effects& effects) {
             const tablebase_report report = effects.load_tablebases(values.syzygy_path);
             for (const std::string& line : report.problems) effects.tell(line);
             // An empty path gets no summary, so switching the tables off stays quiet unless there
             // were problems.
             if (!values.syzygy_path.empty()) effects.tell(report.summary);
           }},
      {.name = "SyzygyProbeDepth",
       .kind = spin,
       .number = &v::syzygy_probe_depth,
       .low = 1,
       .high = max_tablebase_probe_depth,
       .default_text = [](const config&) { return text_of(std::int64_t{tablebase_use{}.probe_depth}); }},
      {.name = "Syzygy50MoveRule",
       .kind = check,
       .flag = &v::syzygy_fifty_move_rule,
       .default_text = [](const config&) { return text_of(tablebase_use{}.fifty_move_rule); }},
      {.name = "SyzygyProbeLimit",
       .kind = spin,
       .number = &v::syzygy_probe_limit,
       .low = 0,
       .high = tb::max_table_pieces,
       .default_text = [](const config&) { return text_of(std::int64_t{tablebase_use{}.probe_limit}); }},
      // Set by the command line and XBoard's "sd"; a UCI "go" gives a depth of its own.
      {.name = setting_name::depth_limit,
       .kind = spin,
       .number = &v::depth_limit,
       .low = 1,
       .high = max_search_ply,
       .default_text =
           [](const config& c) { return text_of(std::int64_t{c.max_depth > 0 ? c.max_depth : max_search_ply}); },
       .uci = false,
       .xboard = false},
      {.name = setting_name::use_network,
       .kind = check,
       .flag = &v::use_network,
       .default_text =
           [](const config& c) {
             // The classical evaluation wins even when the command line also names a network file.
             // The file's name matters here only if network_by_default is turned off: naming one
             // would then switch the network on.
             return text_of(!c.classical_evaluation && (network_by_default || !c.network_file.empty()));
           },
       .on_change = change_network},
      {.name = setting_name::network_file,
       .kind = setting_kind::string,
       .text = &v::network_file,
       .names_file = true,
       .default_text = [](const config& c) { return c.network_file; },
       .on_change = change_network},
  };
}

// Only the letters A to Z are folded, whatever the locale. The sizes are compared first, which
// also keeps std::equal from reading past the end of b.
bool same_without_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// The table is built on the first call and never changes afterwards, so pointers from find_setting
// stay valid until the program's static objects are destroyed.
const std::vector<setting_row>& setting_rows() {
  static const std::vector<setting_row> rows = make_rows();
  return rows;
}

const setting_row* find_setting(std::string_view name) {
  for (const setting_row& row : setting_rows())
    if (same_without_case(row.name, name)) return &row;
  return nullptr;
}

// Buttons have no starting text and are skipped. A number from the command line is clamped like
// any other, so a thread count of 0 starts as 1; a text that cannot be read leaves the field as
// setting_values initialises it.
setting_values starting_settings(const config& conf) {
  setting_values values;
  for (const setting_row& row : setting_rows())
    if (row.default_text != nullptr) read_setting(row, row.default_text(conf), values);
  return values;
}

std::optional<std::int64_t> read_setting_number(std::string_view text) {
  // strtoll needs a terminated string, which a string_view does not promise.
  const std::string token(text);
  const char* begin = token.c_str();
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose: "0x10" reads as 16 and "010" as 8. Reading stops at the first
  // character that does not fit, so "64 MB" gives 64, while "abc" or an empty text moves nothing
  // and is malformed.
  const long long value = std::strtoll(begin, &end, 0);
  if (end == begin) return std::nullopt;
  return static_cast<std::int64_t>(value);  // out of range saturates, and is clamped by the row
}

// Only these spellings count; another mix of case, such as "tRUE", is malformed.
std::optional<bool> read_setting_flag(std::string_view text) {
  for (const char* yes : {"true", "TRUE", "True", "1", "yes", "YES", "Yes"})
    if (text == yes) return true;
  for (const char* no : {"false", "FALSE", "False", "0", "no", "NO", "No"})
    if (text == no) return false;
  return std::nullopt;
}

// A malformed text leaves values untouched. The caller runs any on_change itself, after the new
// value is in place.
setting_outcome read_setting(const setting_row& row, std::string_view text, setting_values& values) {
  switch (row.kind) {
    case setting_kind::spin: {
      const std::optional<std::int64_t> number = read_setting_number(text);
      if (!number) return setting_outcome::malformed;
      // A number out of range is moved to the nearest bound and still counts as set: "0" for
      // MultiPV stores 1.
      values.*row.number = std::clamp(*number, row.low, row.high);
      return setting_outcome::set;
    }
    case setting_kind::check: {
      const std::optional<bool> flag = read_setting_flag(text);
      if (!flag) return setting_outcome::malformed;
      values.*row.flag = *flag;
      return setting_outcome::set;
    }
    case setting_kind::combo: {
      const auto choice = std::find_if(row.choices.begin(), row.choices.end(),
                                       [&](std::string_view c) { return same_without_case(c, text); });
      if (choice == row.choices.end()) return setting_outcome::malformed;
      // The row's own spelling is stored, not the caller's, so later comparisons need not ignore
      // case.
      values.*row.text = std::string(*choice);
      return setting_outcome::set;
    }
    case setting_kind::string:
      values.*row.text = std::string(text);
      return setting_outcome::set;
    case setting_kind::button:
      // A button has no value to store and its text is ignored; the outcome only says that the
      // press was accepted.
      return setting_outcome::set;
  }
  return setting_outcome::malformed;
}

// Numbers come out in decimal and flags as "true" or "false", forms read_setting accepts again. A
// button gives an empty text.
std::string setting_text(const setting_row& row, const setting_values& values) {
  switch (row.kind) {
    case setting_kind::spin:
      return text_of(values.*row.number);
    case setting_kind::check:
      return text_of(values.*row.flag);
    case setting_kind::combo:
    case setting_kind::string:
      return values.*row.text;
    case setting_kind::button:
      break;
  }
  return {};
}

}  // namespace varnik
