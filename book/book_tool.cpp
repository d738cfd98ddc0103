/*
 * Turns a command line into one of three runs: printing the usage, checking a book, or building
 * books. The arguments are first parsed in full into tool_options, so a bad command line stops the
 * run before a file is touched. A build feeds all inputs into a single book_builder, takes the
 * sorted rows from it once, and hands the same rows to one or both writers. Input problems gather
 * in one log and do not change the exit status, while an input that cannot be opened, a key table
 * that cannot be read or a failed write ends the run with 1.
 */
#include "book/book_tool.h"

#include <charconv>
#include <fstream>
#include <optional>

#include "book/book_builder.h"
#include "book/book_check.h"
#include "book/book_file.h"
#include "book/book_writer.h"
#include "book/opening_lines.h"
#include "book/pgn_import.h"
#include "book/polyglot_reader.h"
#include "book/polyglot_writer.h"
#include "book/problem_log.h"

namespace varnik {
namespace {

constexpr const char* usage =
    "usage: varnik-book [options] INPUT...  builds a book from *.pgn games, *.bin Polyglot books and opening lines\n"
    "       varnik-book --check FILE        validates a book and prints its positions and moves\n"
    "  -o, --output FILE      varnik.book to write (default varnik.book, none when only --polyglot-out is given)\n"
    "  --polyglot-out FILE    Polyglot .bin to write with the same moves, weights in the same ratios\n"
    "  --max-ply N            plies entered per game or line (default 20)\n"
    "  --min-games N          moves played fewer times are left out (default 1)\n"
    "  --entries N            moves kept per position, 1-255 (default 4)\n"
    "  --polyglot-keys FILE   781 numbers of another key table than the standard one, for *.bin inputs\n"
    "  --check FILE           validates a book and prints its positions and moves\n"
    "  -h, --help             prints this and exits\n";

constexpr const char* default_output = "varnik.book";

// An empty string stands for an option that was not given; a non-empty `check` selects the
// checking run.
struct tool_options {
  book_options book;
  std::string output;  // empty: none given
  std::string polyglot_out;
  std::string polyglot_keys;
  bool help = false;
  std::string check;
  std::vector<std::string> inputs;
};

// The whole text must be used up, so "12x", "+5" and an empty text give nothing, as do numbers too
// large for long or outside low..high.
std::optional<long> whole_number(const std::string& text, long low, long high) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

bool ends_with(const std::string& text, const std::string& suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// False with a message for a bad command line.
bool read_arguments(const std::vector<std::string>& args, tool_options& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help wins at once: later arguments are not looked at and missing inputs are no error. A bad
    // argument before it still fails.
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return true;
    }
    const bool takes_value = arg == "-o" || arg == "--output" || arg == "--max-ply" || arg == "--min-games" ||
                             arg == "--entries" || arg == "--polyglot-out" || arg == "--polyglot-keys" ||
                             arg == "--check";
    if (!takes_value) {
      // A lone "-" is taken as an unknown option too; an input whose name starts with a dash can
      // be given as "./-name".
      if (!arg.empty() && arg[0] == '-') {
        error = "unknown option " + arg;
        return false;
      }
      options.inputs.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    // The next argument is taken as it is, even with a leading dash: "-o --help" names an output
    // file "--help".
    const std::string& value = args[++i];
    if (arg == "-o" || arg == "--output") {
      options.output = value;
    } else if (arg == "--polyglot-out") {
      options.polyglot_out = value;
    } else if (arg == "--polyglot-keys") {
      options.polyglot_keys = value;
    } else if (arg == "--check") {
      options.check = value;
    } else {
      // The row header stores the entry count in one byte and zero entries are refused on reading,
      // hence 1 to 255. The other two numeric options share 0 to 100000.
      const auto limits = arg == "--entries" ? std::pair{1L, 255L} : std::pair{0L, 100000L};
      const std::optional<long> number = whole_number(value, limits.first, limits.second);
      if (!number) {
        error =
            arg + " needs a whole number from " + std::to_string(limits.first) + " to " + std::to_string(limits.second);
        return false;
      }
      if (arg == "--max-ply") options.book.max_ply = static_cast<int>(*number);
      else if (arg == "--min-games") options.book.min_games = static_cast<double>(*number);
      else options.book.entries_per_row = static_cast<unsigned>(*number);
    }
  }
  if (options.check.empty() && options.inputs.empty()) {
    error = "no input";
    return false;
  }
  // The two modes exclude each other, so an input beside --check is refused instead of silently
  // ignored.
  if (!options.check.empty() && !options.inputs.empty()) {
    error = "--check takes one book and no inputs";
    return false;
  }
  // The default name applies only when neither output was named. With --polyglot-out alone
  // `output` stays empty, which run_build takes as a sign to write no varnik book.
  if (options.output.empty() && options.polyglot_out.empty()) options.output = default_output;
  return true;
}

// Returns 1 when the book is refused or a problem was logged. Rows that the walk did not reach are
// mentioned but do not make the book invalid by themselves.
int run_check(const std::string& path, std::ostream& out) {
  book_file book;
  std::string error;
  if (!read_book_file(path, book, error)) {
    out << "Book " << path << ": " << error << '\n';
    return 1;
  }
  out << "Book " << path << ": header " << book.header_size << " bytes, version " << book.version << ", "
      << book.entries_per_row << " entries per row, " << book.rows.size() << " rows\n";
  // Problems share the stream of the listing, so each appears next to the position it concerns.
  problem_log problems(out, 1000);
  const check_counts counts = check_book(book, out, problems);
  problems.finish();
  out << "Positions reached from the start: " << counts.rows_reached << " of " << counts.rows << ", entries "
      << counts.entries << '\n';
  if (counts.rows_reached < counts.rows)
    out << "Rows not reached from the start, so not checked: " << counts.rows - counts.rows_reached << '\n';
  if (problems.count() == 0) {
    out << "Book " << path << ": valid\n";
    return 0;
  }
  out << "Book " << path << ": " << problems.count() << " problems\n";
  return 1;
}

// The key table for the Polyglot inputs: the standard one, or the one read from `path`;
// nothing (with a message) when that file cannot be read.
std::optional<polyglot_key_table> load_key_table(const std::string& path, std::ostream& err) {
  if (path.empty()) return standard_polyglot_keys();
  polyglot_key_table table{};
  std::string error;
  if (!read_polyglot_key_table(path, table, error)) {
    err << "varnik-book: " << error << '\n';
    return std::nullopt;
  }
  // Another table gives the start position another key. That only warns, since a book made with
  // the same table is still readable; the loaded table is used either way.
  if (polyglot_key(table, position()) != polyglot_standard_start_key)
    err << "varnik-book: warning: " << path
        << " is not the standard Polyglot key table; only books made with the same table can be read\n";
  return table;
}

// Weights from all inputs add up in one builder, so a move found in a PGN game and in an opening
// line is counted together. Nothing is written until every input has been read, so an input that
// cannot be opened leaves existing output files untouched.
int run_build(const tool_options& options, std::ostream& out, std::ostream& err) {
  book_builder builder(options.book);
  problem_log problems(err);
  import_counts games;
  polyglot_counts polyglot;
  bool any_polyglot = false;
  std::optional<polyglot_key_table> table;
  for (const std::string& input : options.inputs) {
    std::ifstream file(input, std::ios::in | std::ios::binary);
    if (!file) {
      err << "varnik-book: cannot open " << input << '\n';
      return 1;
    }
    // The ending alone chooses the reader and its case counts: "games.PGN" is read as opening
    // lines.
    if (ends_with(input, ".bin")) {
      // Loaded at the first .bin input and kept for later ones, so a build without such inputs
      // never opens the --polyglot-keys file.
      if (!table && !(table = load_key_table(options.polyglot_keys, err))) return 1;
      any_polyglot = true;
      const std::vector<polyglot_entry> entries = read_polyglot_entries(file, input, problems, polyglot);
      import_polyglot(entries, *table, input, builder, problems, polyglot);
    } else if (ends_with(input, ".pgn")) {
      import_pgn(file, input, builder, problems, games);
    } else {
      import_opening_lines(file, input, builder, problems, games);
    }
  }
  problems.finish();

  build_counts counts;
  const std::vector<book_row> rows = builder.rows(counts);
  std::string error;
  // The varnik book goes first, and if it fails the Polyglot book is not tried. If only the second
  // write fails, the first book is already on disk although the status is 1. An empty path counts
  // as success.
  const bool written =
      (options.output.empty() || write_book(options.output, options.book.entries_per_row, rows, error)) &&
      (options.polyglot_out.empty() || write_polyglot_book(options.polyglot_out, rows, error));
  if (!written) {
    err << "varnik-book: " << error << '\n';
    return 1;
  }
  out << "Summary: games read " << games.games_read << ", games skipped " << games.games_skipped;
  if (any_polyglot)
    out << ", polyglot entries read " << polyglot.entries_read << ", polyglot entries skipped "
        << polyglot.entries_skipped;
  out << ", positions written " << counts.positions_written << ", moves skipped " << counts.moves_skipped << '\n';
  return 0;
}

}  // namespace

int run_book_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  tool_options options;
  std::string error;
  if (!read_arguments(args, options, error)) {
    err << "varnik-book: " << error << " (varnik-book --help lists the options)\n";
    return 1;
  }
  if (options.help) {
    out << usage;
    return 0;
  }
  // A refused book is reported on `out` with the rest of the check listing, not on `err`.
  if (!options.check.empty()) return run_check(options.check, out);
  return run_build(options, out, err);
}

}  // namespace varnik
