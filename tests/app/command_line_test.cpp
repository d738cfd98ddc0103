/*
 * Checks how a command line turns into settings, an error, a request for the usage, or a command
 * left for the program. All tests but the one on the program directory go through one helper,
 * which puts a program path in front of the arguments; they then look at the returned result and
 * at the config it filled. Reading goes from left to right and stops at the first error or request
 * for help, so several cases turn on the order of their arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/settings.h"
#include "shell/build_constants.h"
#include "shell/config.h"
#include "tests/eval/nnue_test_network.h"

namespace varnik {
namespace {

// The arguments come by value, so the program path goes into a copy. No null pointer ends the
// array; the reader has to keep to the count.
command_line_result read(config& conf, std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/games/varnik");
  return read_command_line(conf, static_cast<int>(args.size()), args.data());
}

struct error_case {
  std::vector<const char*> args;
  const char* message;
};

TEST(CommandLine, BadArgumentsGiveTheirMessage) {
  // Several numbers sit at an edge. Depth 61 is one past the 60 accepted below, and 2147483648 is
  // one past the largest 32-bit int. Cut to 32 bits, 4294967296 would become 0, which --moves
  // accepts, and both 4294967297 and -4294967295 would become 1, so the range has to be tested
  // before the number is narrowed.
  const error_case cases[] = {
      {{"--memory"}, "Missing argument to --memory"},
      {{"--threads"}, "Missing argument to --threads"},
      {{"--depth"}, "Missing argument to --depth"},
      {{"--syzygy"}, "Missing argument to --syzygy"},
      {{"--moves"}, "Missing argument to --moves"},
      {{"--ponder", "--logfile"}, "Missing argument to --logfile"},
      {{"--threads", "0"}, "Invalid argument to --threads"},
      {{"--threads", "abc"}, "Invalid argument to --threads"},
      {{"--threads", "-3"}, "Invalid argument to --threads"},
      {{"--depth", "0"}, "Invalid argument to --depth"},
      {{"--depth", "61"}, "Invalid argument to --depth"},
      {{"--moves", "-1"}, "Invalid argument to --moves"},
      {{"--moves", "4294967296"}, "Invalid argument to --moves"},
      {{"--moves", "2147483648"}, "Invalid argument to --moves"},
      {{"--moves", "99999999999999999999999"}, "Invalid argument to --moves"},
      {{"--memory", "0"}, "Invalid argument to --memory"},
      {{"--memory", "4294967297"}, "Invalid argument to --memory"},
      {{"--memory", "2147483647"}, "Invalid argument to --memory"},  // beyond the largest table
      {{"--memory", "-4294967295"}, "Invalid argument to --memory"},
      {{"--evalfile"}, "Missing argument to --evalfile"},
      {{"--evalfile", "/nonexistent/net.vnn"},
       "Invalid argument to --evalfile: cannot open the network file /nonexistent/net.vnn"},
      {{"--hash"}, "Unknown argument --hash"},
      {{"-"}, "Unknown argument -"},
      {{"--PONDER", "uci"}, "Unknown argument --PONDER"},
      {{"--ponder", "uci", "xboard"}, "Command needs to be passed last on command-line."},
      {{"uci", "--ponder"}, "Command needs to be passed last on command-line."},
      // The first error ends the reading: the later one is never seen.
      {{"--depth", "99", "--hash"}, "Invalid argument to --depth"},
  };
  for (const auto& c : cases) {
    config conf;
    const command_line_result result = read(conf, c.args);
    // Stops the test before the next line reads an optional that holds nothing.
    ASSERT_TRUE(result.error.has_value()) << c.message;
    EXPECT_EQ(*result.error, c.message);
  }
}

TEST(CommandLine, NoArgumentsKeepTheDefaults) {
  config conf;
  const config defaults;
  const command_line_result result = read(conf, {});
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.command, "");
  EXPECT_EQ(conf.thread_count, defaults.thread_count);
  // The default table is a share of the memory available as it is read, which moves.
  EXPECT_NEAR(conf.memory, defaults.memory, 64);
  EXPECT_EQ(conf.max_moves, 0);
  EXPECT_EQ(conf.logfile, "");
  EXPECT_FALSE(conf.ponder);
  EXPECT_TRUE(conf.use_book);
  // -1 stands for no depth given; the starting settings turn it into 60.
  EXPECT_EQ(conf.max_depth, -1);
  EXPECT_EQ(conf.program_dir, "/usr/games/");
  EXPECT_FALSE(conf.classical_evaluation);
  EXPECT_EQ(conf.network_file, "");
}

TEST(CommandLine, EveryOptionTakesEffect) {
  config conf;
  // The arguments hold a pointer into this string, so it has to outlive the read.
  const std::string network = testing_support::write_test_network(::testing::TempDir() + "command_line.vnn");
  // The letters after 64 are ignored. The command is one argument with blanks in it; split into
  // three, it would break the rule that the command comes last.
  const command_line_result result = read(
      conf, {"--moves", "40", "--threads", "1", "--depth", "60", "--memory", "64MB", "--logfile", "run.log", "--ponder",
             "--nobook", "--syzygy", "/tb/a:/tb/b", "--evalfile", network.c_str(), "--classical", "go depth 3"});
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.command, "go depth 3");
  EXPECT_EQ(conf.max_moves, 40);
  EXPECT_EQ(conf.thread_count, 1u);
  EXPECT_EQ(conf.max_depth, 60);
  EXPECT_EQ(conf.memory, 64);
  EXPECT_TRUE(conf.memory_given);  // not shared out by what is available
  EXPECT_EQ(conf.logfile, "run.log");
  EXPECT_TRUE(conf.ponder);
  EXPECT_FALSE(conf.use_book);
  EXPECT_EQ(conf.syzygy_path, "/tb/a:/tb/b");
  EXPECT_EQ(conf.network_file, network);
  EXPECT_TRUE(conf.classical_evaluation);
}

TEST(CommandLine, HelpAsksForTheUsageWhereverItStandsAmongTheOptions) {
  // The last two lists hold what would otherwise be an error, an unknown option and a second
  // command, but it stands after --help and is not reached.
  const std::vector<std::vector<const char*>> asking = {
      {"--help"}, {"-h"}, {"--threads", "2", "-h"}, {"--help", "--bogus"}, {"--help", "uci", "xboard"}};
  for (const auto& args : asking) {
    config conf;
    const command_line_result result = read(conf, args);
    EXPECT_TRUE(result.help) << args.back();
    EXPECT_FALSE(result.error) << args.back();
  }
  config conf;
  const command_line_result bad_first = read(conf, {"--bogus", "--help"});
  EXPECT_FALSE(bad_first.help);
  EXPECT_EQ(bad_first.error, "Unknown argument --bogus");
  EXPECT_FALSE(read(conf, {"help"}).help) << "a command, for the console";
  const std::string usage = usage_text();
  for (const char* word :
       {"--threads N", "--memory N", "--depth N", "--moves N", "--logfile PATH", "--syzygy PATHS", "--ponder",
        "--nobook", "--evalfile PATH", "--classical", "--help", "uci", "xboard", "auto", "test"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(CommandLine, NumbersReadLikeStrtol) {
  config conf;
  // Blanks and a plus sign in front are skipped, and the number ends at the first character that
  // is not a digit. Zero is accepted for --moves, while --threads, --depth and --memory refuse it.
  ASSERT_FALSE(read(conf, {"--depth", "12abc", "--memory", "  +7", "--moves", "0"}).error);
  EXPECT_EQ(conf.max_depth, 12);
  EXPECT_EQ(conf.memory, 7);
  EXPECT_EQ(conf.max_moves, 0);
  ASSERT_FALSE(read(conf, {"--memory", "1048576", "--moves", "2147483647"}).error);
  EXPECT_EQ(conf.memory, max_table_mib);
  EXPECT_EQ(conf.max_moves, 2147483647);
}

TEST(CommandLine, LogfileTakesTheNextArgumentWhateverItLooksLike) {
  config conf;
  const command_line_result result = read(conf, {"--logfile", "--ponder"});
  ASSERT_FALSE(result.error);
  EXPECT_EQ(conf.logfile, "--ponder");
  EXPECT_FALSE(conf.ponder);
  EXPECT_EQ(result.command, "");
}

TEST(CommandLine, ThreadsAreCappedAtTheMachine) {
  config conf;
  ASSERT_FALSE(read(conf, {"--threads", "1000"}).error);
  EXPECT_EQ(conf.thread_count, max_thread_count());
  // Twenty nines do not fit in 64 bits, yet the count is capped just like 1000, where --moves
  // refuses a number too large for it.
  ASSERT_FALSE(read(conf, {"--threads", "99999999999999999999"}).error);
  EXPECT_EQ(conf.thread_count, max_thread_count());
  EXPECT_GE(max_thread_count(), 1u);
  EXPECT_LE(max_thread_count(), build::thread_ceiling);
}

TEST(CommandLine, ProgramDirectoryIsThePathUpToItsLastSlash) {
  struct dir_case {
    const char* program;
    // The last slash stays in the result, so a file name can be added directly; a program named
    // without a slash gives an empty directory.
    const char* dir;
  } cases[] = {{"/usr/games/engine", "/usr/games/"}, {"./varnik", "./"}, {"varnik", ""}, {"a/b/", "a/b/"}};
  for (const auto& c : cases) {
    config conf;
    const char* argv[] = {c.program};
    ASSERT_FALSE(read_command_line(conf, 1, argv).error);
    EXPECT_EQ(conf.program_dir, c.dir) << c.program;
  }
}

TEST(CommandLine, FirstNonOptionEndsTheOptions) {
  config conf;
  // An option before the command still takes effect; one after it is an error, as the bad
  // arguments show.
  const command_line_result result = read(conf, {"--nobook", "xboard"});
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.command, "xboard");
  EXPECT_FALSE(conf.use_book);
  // An empty argument does not begin with a hyphen: it is the (empty) command.
  EXPECT_EQ(read(conf, {""}).command, "");
}

}  // namespace
}  // namespace varnik
