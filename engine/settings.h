#pragma once
// The engine's settings: one row for each thing a GUI or the command line may set, with its
// kind, default, range and what a change does. The protocols print their option lines and set
// options from these rows alone; the engine keeps the values (setting_values) and reads them under
// its own rule: a running search keeps the values of its request, a change applies from the next
// search.
//
// A new setting is one row in setting_rows() (settings.cpp), with its value in setting_values;
// its name below if a front-end or the engine names it. A string row that loads a file, say, does
// it in on_change through setting_effects, tells the GUI how it went (tell) and keeps the value
// before the change when the file is no good.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tablebase_report.h"
#include "platform/duration.h"

namespace varnik {

struct config;
struct nnue_network;

// The names by which the front-ends reach a row of their own commands (XBoard's "memory",
// "cores", "sd", "hard"/"easy", "variant", the command line's options).
namespace setting_name {
inline constexpr std::string_view hash = "Hash";
inline constexpr std::string_view threads = "Threads";
inline constexpr std::string_view own_book = "OwnBook";
inline constexpr std::string_view ponder = "Ponder";
inline constexpr std::string_view multipv = "MultiPV";
inline constexpr std::string_view chess960 = "UCI_Chess960";
inline constexpr std::string_view depth_limit = "Depth Limit";
inline constexpr std::string_view syzygy_path = "SyzygyPath";  // XBoard's "egtpath syzygy"
inline constexpr std::string_view use_network = "Use NNUE";
inline constexpr std::string_view network_file = "EvalFile";
}  // namespace setting_name

// The largest transposition table a GUI may ask for, in MiB.
inline constexpr std::int64_t max_table_mib = 1048576;

// What the engine is set to. A search reads the values its request was made from.
struct setting_values {
  std::int64_t table_mib = 0;  // the transposition table
  std::int64_t threads = 1;
  bool own_book = true;  // and a book is open
  bool ponder = false;  // think on after the engine's own move (when it plays its moves)
  std::int64_t multipv = 1;
  bool chess960 = false;
  bool show_wdl = false;  // lines of thought carry their win, draw and loss chances
  bool limit_strength = false;
  std::int64_t elo = 0;
  std::int64_t move_overhead_ms = 0;  // what a move is first assumed to cost beyond its search
  std::int64_t depth_limit = 0;  // the deepest any search goes, in plies
  // The endgame tables: their folders joined by ':' (empty: none), and where the search probes them.
  std::string syzygy_path;
  std::int64_t syzygy_probe_depth = 0;  // plies left at a node, at least
  std::int64_t syzygy_probe_limit = 0;  // pieces on the board, at most (0: not in the search)
  bool syzygy_fifty_move_rule = true;  // wins and losses it spoils count as (almost) draws
  bool use_network = false;  // evaluate by the network instead of the classical terms
  std::string network_file;  // the network's file; empty: the one built into the program
};

// What a change may do beyond keeping the value; the engine does it between searches.
class setting_effects {
 public:
  virtual ~setting_effects() = default;
  // Whether a book is open afterwards.
  virtual bool open_book(bool open) = 0;
  // Both tables empty, as in a fresh process.
  virtual void clear_tables() = 0;
  virtual void set_move_overhead(duration overhead) = 0;
  // The endgame tables of these folders from the next search on, in place of those loaded before
  // (empty: none); a running search ends first.
  virtual tablebase_report load_tablebases(const std::string& folders) = 0;
  // The evaluation's network from the next search on; none: the classical evaluation.
  virtual void set_network(std::shared_ptr<const nnue_network> network) = 0;
  // One line for the person or GUI that made the change (tables found, ...).
  virtual void tell(const std::string& line) = 0;
  // The change was refused, and the value before it stays: the one line that says why (a file
  // that did not load).
  virtual void refuse(const std::string& why) = 0;
};

enum class setting_kind { check, spin, combo, button, string };

struct setting_row {
  std::string_view name;  // as UCI shows it; looked up without regard to case
  setting_kind kind;
  // Where the value is kept, by kind: a spin's number, a check's flag, a combo's or string's text.
  std::int64_t setting_values::*number = nullptr;
  bool setting_values::*flag = nullptr;
  std::string setting_values::*text = nullptr;
  // A spin's range: a value outside reads as the nearer end. A combo's choices.
  std::int64_t low = 0;
  std::int64_t high = 0;
  std::vector<std::string_view> choices = {};
  // A string that names a file: XBoard offers a file chooser for it.
  bool names_file = false;
  // The default as a value's text, given the command line's record (which holds the machine's
  // defaults where they depend on it); null for a button.
  std::string (*default_text)(const config& conf) = nullptr;
  // Offered as an option line. XBoard reaches some rows through commands of its own instead; UCI
  // asks for a depth with "go".
  bool uci = true;
  bool xboard = true;
  // What a change does beyond keeping the value, given the values before it (a file that does not
  // load may keep the old one); none: the next search reads it.
  void (*on_change)(setting_values& values, const setting_values& before, setting_effects& effects) = nullptr;
};

// Every row, in the order the option lines are written.
const std::vector<setting_row>& setting_rows();
// The row of that name, whatever its case; null when there is none.
const setting_row* find_setting(std::string_view name);

// The values the engine starts with: each row's default, or the command line's.
setting_values starting_settings(const config& conf);

enum class setting_outcome { set, unknown, malformed };
// Reads text as the row's kind does and keeps it in values (a spin clamped to its range). A
// button takes no value. Malformed: values unchanged.
setting_outcome read_setting(const setting_row& row, std::string_view text, setting_values& values);
// The row's value as a setting's text: a number, "true"/"false", the text itself; empty for a button.
std::string setting_text(const setting_row& row, const setting_values& values);

// Numbers of option values: "0x" hexadecimal, leading "0" octal, else decimal; leading blanks
// skipped, trailing characters ignored. Empty when the text starts with no number.
std::optional<std::int64_t> read_setting_number(std::string_view text);
// "true"/"TRUE"/"True"/"1"/"yes"/"YES"/"Yes" and their false counterparts; empty otherwise.
std::optional<bool> read_setting_flag(std::string_view text);

}  // namespace varnik
