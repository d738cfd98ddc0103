/*
 * Runs the logger against a real file and compares what reaches the file with what reaches the
 * console. logger::init puts a tee into the standard streams and logger::cleanup takes it out
 * again, so text written to std::cerr or std::cout in between also lands in the log. This state is
 * global to the process, which is why the fixture undoes it after each test.
 */
#include "shell/logger.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace varnik {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Logger : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from sharing a log.
    path_ = ::testing::TempDir() + "varnik_logger_test_" + std::to_string(getpid()) + ".log";
    // The logger appends, so a leftover file would add its old text to the expected contents.
    std::remove(path_.c_str());
  }
  void TearDown() override {
    // Also covers tests that end with the log still open, and those that have already called
    // cleanup themselves.
    logger::cleanup();
    logger::set_debug_to_stderr(true);
    std::remove(path_.c_str());
  }
  std::string path_;
};

TEST_F(Logger, CopiesBothStreamsAndInputInOrder) {
  logger::init(path_);
  ASSERT_TRUE(logger::log_file_open());
  std::cerr << "banner" << std::endl;
  logger::log_input("uci");
  std::cout << "id name x\n";
  // A single character can take another path through a stream buffer than a string does, so both
  // are written.
  std::cout.put('!');
  std::cout << std::flush;
  logger::cleanup();
  // log_input adds the line feed after "uci"; the streams' text is copied as it is, so the log
  // ends in "!" without one.
  EXPECT_EQ(read_file(path_), "banner\nuci\nid name x\n!");
  EXPECT_FALSE(logger::log_file_open());
}

TEST_F(Logger, FileGrowsFromRunToRunAndIsCompleteBeforeCleanup) {
  logger::init(path_);
  std::cerr << "first" << std::endl;
  logger::cleanup();
  logger::init(path_);
  std::cerr << "second" << std::endl;
  // Flushed after every write: the file is complete while still open.
  EXPECT_EQ(read_file(path_), "first\nsecond\n");
}

TEST_F(Logger, InitTwiceInstallsTheTeeOnce) {
  std::streambuf* original = std::cerr.rdbuf();
  logger::init(path_);
  std::streambuf* tee = std::cerr.rdbuf();
  // The buffer pointer shows whether a tee is installed; a second one on top would log "once"
  // twice.
  EXPECT_NE(tee, original);
  logger::init(path_);
  EXPECT_EQ(std::cerr.rdbuf(), tee);
  std::cerr << "once" << std::endl;
  logger::cleanup();
  EXPECT_EQ(std::cerr.rdbuf(), original);
  EXPECT_EQ(read_file(path_), "once\n");
}

TEST_F(Logger, WithoutFileNothingIsLoggedAndDiagnosticsAreStandardError) {
  logger::init("");
  EXPECT_FALSE(logger::log_file_open());
  logger::log_input("ignored");
  EXPECT_EQ(&logger::debug_stream(), &std::cerr);
  logger::set_debug_to_stderr(false);
  EXPECT_FALSE(logger::debug_to_stderr());
  EXPECT_NE(&logger::debug_stream(), &std::cerr);
  logger::debug_stream() << "vanishes" << std::endl;  // no file: nowhere
  std::ifstream missing(path_);
  EXPECT_FALSE(missing.good());
}

TEST_F(Logger, UnopenablePathIsIgnored) {
  logger::init("/nonexistent-directory/sub/varnik.log");
  EXPECT_FALSE(logger::log_file_open());
  std::cerr << "still written" << std::endl;
}

TEST_F(Logger, SwitchedDiagnosticsReachOnlyTheFile) {
  logger::init(path_);
  logger::set_debug_to_stderr(false);
  ::testing::internal::CaptureStderr();
  logger::debug_stream() << "Time limit is 100 ms without deadline" << std::endl;
  const std::string console = ::testing::internal::GetCapturedStderr();
  // The capture sees what reaches standard error, so an empty result shows that the line bypassed
  // the console.
  EXPECT_EQ(console, "");
  EXPECT_EQ(read_file(path_), "Time limit is 100 ms without deadline\n");
}

TEST_F(Logger, LinesFromSeveralThreadsAllArrive) {
  logger::init(path_);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    writers.emplace_back([t] {
      for (int i = 0; i < 50; ++i) logger::log_input("thread " + std::to_string(t));
    });
  }
  for (auto& w : writers) w.join();
  const std::string log = read_file(path_);
  // 4 threads times 50 lines; the order between threads is left open.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 200);
}

TEST_F(Logger, TeeFromSeveralThreadsKeepsEveryCharacter) {
  logger::init(path_);
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([] {
      for (int i = 0; i < 50; ++i) std::cerr << "info depth 1\n";
    });
  }
  for (auto& w : writers) w.join();
  const std::string console = ::testing::internal::GetCapturedStderr();
  const std::string log = read_file(path_);
  // Only lengths are compared, as characters of different threads may interleave: 200 times 13
  // characters make 2600.
  EXPECT_EQ(log.size(), 200 * std::string("info depth 1\n").size());
  EXPECT_EQ(console.size(), log.size());
}

}  // namespace
}  // namespace varnik
