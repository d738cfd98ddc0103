/*
 * Runs the data generator end to end in temporary folders and judges it by the piece files it
 * leaves there. Each test takes its settings from tiny_run, runs them through run_quietly, then
 * reads the results back with piece_path and file_bytes. The tests compare whole files byte for
 * byte, so they rely on a run being fully determined by its settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "datagen/datagen_run.h"
#include "datagen/piece_file.h"
#include "datagen/training_record.h"
#include "shell/logger.h"
#include "tests/book/book_test_support.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

using book_testing::temp_dir;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, so two missing pieces would compare
  // equal; the size check in the first test rules that out.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two short games a piece at a small budget: a second or so.
datagen_options tiny_run(const std::string& folder, unsigned threads, std::uint64_t pieces) {
  testing_support::init_chess_tables();
  logger::set_debug_to_stderr(false);
  datagen_options options;
  // Joined without a separator, so folder has to end with one.
  options.out = folder + "pieces";  // made by the run
  options.threads = threads;
  options.pieces = pieces;
  options.games.seed = 5;
  options.games.nodes = 500;
  options.games.opening_nodes = 500;
  options.games.games_per_piece = 2;
  options.games.hash_mib = 4;
  return options;
}

std::string piece_path(const datagen_options& options, std::uint64_t index) {
  // The name is built from the seed and the index alone, so runs that differ only in nodes aim at
  // the same files.
  return options.out + "/" + piece_name(options.games.seed, index);
}

int run_quietly(const datagen_options& options) {
  std::ostringstream progress;
  return run_datagen(options, progress);
}

TEST(DatagenRun, SameArgumentsMakeIdenticalPiecesWhateverTheThreads) {
  temp_dir one_thread, two_threads;
  const datagen_options a = tiny_run(one_thread.path(), 1, 2);
  const datagen_options b = tiny_run(two_threads.path(), 2, 2);
  ASSERT_EQ(run_quietly(a), 0);
  ASSERT_EQ(run_quietly(b), 0);
  for (std::uint64_t index = 0; index < 2; ++index) {
    const std::string bytes = file_bytes(piece_path(a, index));
    EXPECT_GT(bytes.size(), 0u);
    // A remainder would mean a record was cut short.
    EXPECT_EQ(bytes.size() % training_record_size, 0u);
    EXPECT_EQ(bytes, file_bytes(piece_path(b, index))) << "piece " << index;
  }
  EXPECT_NE(file_bytes(piece_path(a, 0)), file_bytes(piece_path(a, 1))) << "pieces play other games";
}

TEST(DatagenRun, ResumingKeepsCompletePiecesAndMakesTheMissingOnes) {
  temp_dir folder;
  const datagen_options options = tiny_run(folder.path(), 2, 2);
  ASSERT_EQ(run_quietly(options), 0);
  const std::string first = file_bytes(piece_path(options, 0));
  // A piece that was there is kept as it is; a removed one and a half-written one come back.
  const std::string kept(training_record_size, 'x');
  // One record's length of 'x' has a valid size but contents no run would produce, so a rewritten
  // piece would show. The temporary stream closes at the end of the statement, which puts the
  // bytes on disk before the next run.
  std::ofstream(piece_path(options, 1), std::ios::binary | std::ios::trunc) << kept;
  std::filesystem::remove(piece_path(options, 0));
  std::ofstream(piece_path(options, 0) + ".tmp", std::ios::binary) << "half";
  ASSERT_EQ(run_quietly(options), 0);
  // Equal to the first run's bytes, so the leftover "half" did not end up in the piece.
  EXPECT_EQ(file_bytes(piece_path(options, 0)), first);
  EXPECT_EQ(file_bytes(piece_path(options, 1)), kept);

  datagen_options other = options;
  // The seed stays 5, so the piece names still match those in the folder and only the node budget,
  // 600 against 500, tells the runs apart.
  other.games.nodes = 600;
  EXPECT_EQ(run_quietly(other), 2) << "the folder holds pieces of other settings";
}

TEST(DatagenRun, DumpPrintsRecords) {
  temp_dir folder;
  const datagen_options options = tiny_run(folder.path(), 1, 1);
  ASSERT_EQ(run_quietly(options), 0);
  datagen_options dump;
  dump.dump_file = piece_path(options, 0);
  dump.dump_count = 2;
  std::ostringstream out, errors;
  ASSERT_EQ(dump_piece(dump, out, errors), 0) << errors.str();
  const std::string text = out.str();
  EXPECT_NE(text.find(" score "), std::string::npos) << text;
  EXPECT_NE(text.find(" records"), std::string::npos) << text;
  dump.dump_file = folder.path() + "none.vdat";
  EXPECT_EQ(dump_piece(dump, out, errors), 1);
}

}  // namespace
}  // namespace varnik
