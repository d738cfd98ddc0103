/*
 * Turns the command line into datagen_options and the game settings into one comparable line.
 * Options for making pieces go through a table from name to setter, and each setter parses, checks
 * the range and stores in one step; help and dump are recognised only as the first argument and
 * bypass the table. The first bad argument ends parsing with a message, and the options may by
 * then be partly filled.
 */
#include "datagen/datagen_options.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include "shell/config.h"

namespace varnik {

namespace {

// A whole decimal number within [low, high].
template <typename number>
bool read_number(const std::string& text, number low, number high, number& value) {
  // Parsed into a local, so that a refused text leaves the caller's value as it was.
  number parsed{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, parsed);
  // Stopping short of the end refuses trailing characters such as "12x". Empty text and numbers
  // too large for the type come back as an error, and so does a minus sign for an unsigned type.
  if (error != std::errc() || stop != end || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

using setter = std::function<bool(datagen_options&, const std::string&)>;

// The field is a pointer to member, so one table entry works on whichever options object is passed
// in. The number type is deduced from the field and from both bounds, which must agree exactly:
// hence 1u or std::uint64_t{1} in the table.
template <typename number>
setter number_setter(number datagen_options::*field, number low, number high) {
  return [=](datagen_options& o, const std::string& text) { return read_number(text, low, high, o.*field); };
}

// The same one level down, for the fields of options.games.
template <typename number>
setter game_setter(number game_settings::*field, number low, number high) {
  return [=](datagen_options& o, const std::string& text) { return read_number(text, low, high, o.games.*field); };
}

// Two levels down, for the adjudication rules inside options.games.
template <typename number>
setter rule_setter(number adjudication_rules::*field, number low, number high) {
  return
      [=](datagen_options& o, const std::string& text) { return read_number(text, low, high, o.games.rules.*field); };
}

// For options limited only by their type.
constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();

const std::map<std::string, setter>& setters() {
  // Built on the first call and shared by later ones. A new option needs an entry here, and its
  // line in the usage text is written by hand.
  static const std::map<std::string, setter> table = {
      {"--out",
       [](datagen_options& o, const std::string& text) {
         o.out = text;
         return !text.empty();
       }},
      {"--book",
       [](datagen_options& o, const std::string& text) {
         o.book = text;
         return !text.empty();
       }},
      {"--seed", game_setter(&game_settings::seed, std::uint64_t{0}, most)},
      {"--pieces", number_setter(&datagen_options::pieces, std::uint64_t{1}, std::uint64_t{99999})},
      {"--positions", number_setter(&datagen_options::positions, std::uint64_t{1}, most)},
      {"--threads", number_setter(&datagen_options::threads, 1u, 1024u)},
      {"--progress-seconds", number_setter(&datagen_options::progress_seconds, 1u, 3600u)},
      {"--nodes", game_setter(&game_settings::nodes, std::uint64_t{1}, std::uint64_t{1} << 40)},
      {"--games-per-piece", game_setter(&game_settings::games_per_piece, 1u, 100000u)},
      {"--random-plies", game_setter(&game_settings::random_plies, 0, 100)},
      {"--max-opening-score", game_setter(&game_settings::max_opening_score, 0, 30000)},
      {"--opening-nodes", game_setter(&game_settings::opening_nodes, std::uint64_t{1}, std::uint64_t{1} << 40)},
      {"--skip-plies", game_setter(&game_settings::skip_plies, 0, 1000)},
      {"--hash", game_setter(&game_settings::hash_mib, 1u, 65536u)},
      {"--resign-score", rule_setter(&adjudication_rules::resign_score, 1, 32000)},
      {"--resign-plies", rule_setter(&adjudication_rules::resign_plies, 1, 1000)},
      {"--draw-score", rule_setter(&adjudication_rules::draw_score, 0, 32000)},
      {"--draw-plies", rule_setter(&adjudication_rules::draw_plies, 1, 1000)},
      {"--draw-from-move", rule_setter(&adjudication_rules::draw_from_move, 0, 10000)},
      {"--max-plies", rule_setter(&adjudication_rules::max_plies, 1, 100000)},
  };
  return table;
}

bool parse_dump(const std::vector<std::string>& args, datagen_options& options, std::string& error) {
  options.what = datagen_options::mode::dump;
  // The count includes "--dump" itself, so two arguments name the file and a third gives the
  // record count.
  if (args.size() < 2 || args.size() > 3) {
    error = "--dump takes a file and perhaps a record count";
    return false;
  }
  options.dump_file = args[1];
  // Without a third argument dump_count keeps its default of 10; 0 is accepted.
  if (args.size() == 3 && !read_number(args[2], std::uint64_t{0}, most, options.dump_count)) {
    error = "not a record count: " + args[2];
    return false;
  }
  return true;
}

}  // namespace

bool parse_datagen_options(const std::vector<std::string>& args, datagen_options& options, std::string& error) {
  // Set before any argument is read, so that --threads can still replace it.
  options.threads = max_thread_count();
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    options.what = datagen_options::mode::help;
    return true;
  }
  if (!args.empty() && args[0] == "--dump") return parse_dump(args, options, error);
  // Arguments come in pairs, name then value: "--out d --nodes 100" is looked up at 0 and 2. When
  // an option is repeated, the last value wins.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const auto found = setters().find(args[i]);
    if (found == setters().end()) {
      error = "unknown argument: " + args[i];
      return false;
    }
    // Must come before args[i + 1] is read: a name at the very end has no value after it.
    if (i + 1 >= args.size()) {
      error = args[i] + " needs a value";
      return false;
    }
    if (!found->second(options, args[i + 1])) {
      error = "bad value for " + args[i] + ": " + args[i + 1];
      return false;
    }
  }
  // Checked only here because help and dump have already returned and need no folder.
  if (options.out.empty()) {
    error = "--out DIR is needed";
    return false;
  }
  // Zero means not given, which the table ensures by accepting no value below 1 for either option.
  // With --positions alone, pieces stays 0 and the run goes on to its own upper limit.
  if (options.pieces == 0 && options.positions == 0) options.pieces = default_pieces;
  return true;
}

// The defaults in brackets are plain text: a changed initialiser in the option structs must be
// changed here too.
std::string datagen_usage() {
  return "usage: varnik-datagen --out DIR [options]\n"
         "       varnik-datagen --dump FILE [N]\n"
         "Plays the engine against itself and writes the quiet positions of the games, with the\n"
         "search's score and the game's result, as DIR/<seed>-<piece>.vdat. Resumes: complete\n"
         "pieces are kept.\n"
         "  --seed S               games and openings (1)\n"
         "  --pieces N             pieces to make, at most 99999 (100 unless --positions)\n"
         "  --positions N          stop once N positions are in complete pieces\n"
         "  --nodes N              nodes a move (5000)\n"
         "  --threads N            games at once (the processors)\n"
         "  --games-per-piece G    (64)\n"
         "  --book FILE            openings begin with a part of one of its lines (none)\n"
         "  --random-plies R       random plies from the start position or the book line (8)\n"
         "  --max-opening-score CP drop openings scored beyond it (300)\n"
         "  --opening-nodes N      the search that scores an opening (4000)\n"
         "  --skip-plies N         searched plies after the opening without samples (2)\n"
         "  --hash MIB             transposition table of a game (16)\n"
         "  --resign-score CP --resign-plies N      a win once every search agrees (1000, 6)\n"
         "  --draw-score CP --draw-plies N --draw-from-move M   a draw (10, 16, 40)\n"
         "  --max-plies N          a draw after this many searched plies (400)\n"
         "  --progress-seconds N   between progress lines (5)\n"
         "  --dump FILE [N]        prints the first N records of a piece (10)\n";
}

// A later run compares this line as a whole with the stored one, so renaming a label or reordering
// the values makes existing folders refuse to resume. Thread count and targets are left out, so
// those may differ between runs.
std::string settings_line(const game_settings& g) {
  std::ostringstream line;
  line << "seed " << g.seed << " nodes " << g.nodes << " games-per-piece " << g.games_per_piece << " random-plies "
       << g.random_plies << " max-opening-score " << g.max_opening_score << " opening-nodes " << g.opening_nodes
       << " skip-plies " << g.skip_plies << " hash " << g.hash_mib << " resign " << g.rules.resign_score << ' '
       << g.rules.resign_plies << " draw " << g.rules.draw_score << ' ' << g.rules.draw_plies << ' '
       << g.rules.draw_from_move << " max-plies " << g.rules.max_plies;
  // The book enters by content, not by path, so a renamed file still matches. The lines must be
  // loaded before this call. std::hex follows the line count, so only the checksum is in
  // hexadecimal.
  if (!g.book_lines.empty())
    line << " book " << g.book_lines.size() << " lines " << std::hex << opening_lines_checksum(g.book_lines);
  return line.str();
}

}  // namespace varnik
