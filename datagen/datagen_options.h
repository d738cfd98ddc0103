#pragma once
// The command line of varnik-datagen: what to make, where, and how the games are played.
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/adjudication.h"
#include "datagen/opening_book_lines.h"

namespace varnik {

// Everything that decides the content of a piece, and nothing else: the same values make the
// same files.
struct game_settings {
  std::uint64_t seed = 1;
  std::uint64_t nodes = 5000;  // per move
  unsigned games_per_piece = 64;
  int random_plies = 8;  // played at random from the start position
  int max_opening_score = 300;  // centipawns; openings scored beyond it are dropped
  std::uint64_t opening_nodes = 4000;  // the search that scores an opening
  int skip_plies = 2;  // searched plies after the opening that give no sample
  std::uint32_t hash_mib = 16;  // the transposition table of each game
  adjudication_rules rules;
  // When given, each opening starts with the first plies of one of these, the random plies after.
  std::vector<opening_line> book_lines;
};

struct datagen_options {
  enum class mode { generate, dump, help };
  mode what = mode::generate;

  std::string out;  // the folder of the pieces
  std::string book;  // a file of opening lines, read into games.book_lines by the run
  std::uint64_t pieces = 0;  // 0: as many as the positions need, or the default
  std::uint64_t positions = 0;  // 0: no target; else stop once this many are in complete pieces
  unsigned threads = 1;  // games played at once
  unsigned progress_seconds = 5;
  game_settings games;

  std::string dump_file;
  std::uint64_t dump_count = 10;
};

// Pieces made when neither --pieces nor --positions is given.
constexpr std::uint64_t default_pieces = 100;

// False with a message on a bad argument; threads default to the processor count.
bool parse_datagen_options(const std::vector<std::string>& args, datagen_options& options, std::string& error);

std::string datagen_usage();

// The settings as one line, kept beside the pieces so that a resumed run can tell whether the
// pieces there are its own.
std::string settings_line(const game_settings& games);

}  // namespace varnik
