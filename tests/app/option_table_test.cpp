// Every row of the engine's settings under both protocols: the UCI option line, the XBoard feature
// or the command XBoard sets it with, a valid value, a value out of range and a malformed one, and
// the effect where the engine shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "eval/nnue_network.h"
#include "search/strength.h"
#include "search/transposition_table.h"
#include "shell/config.h"
#include "tests/eval/nnue_test_network.h"
#include "tests/xboard/xboard_test_support.h"
#include "uci/minimalistic_uci_protocol.h"
#include "uci/varnik_uci.h"

namespace varnik {
namespace {

config small_config() {
  config conf;
  xboard_testing::make_small(conf);
  conf.program_dir = "/nonexistent/";  // no book
  return conf;
}

// A UCI session over a whole input text, with the settings it left.
struct uci_run {
  std::string out;
  std::string err;
  setting_values settings;

  explicit uci_run(const std::string& input) {
    xboard_testing::init_tables_once();
    std::istringstream in("uci\n" + input);
    std::ostringstream out_stream, err_stream;
    auto protocol = std::make_shared<uci::minimalistic_uci_protocol>(in, out_stream, err_stream);
    uci::varnik_uci engine(small_config(), protocol);
    protocol->run(false);
    settings = engine.settings();
    out = out_stream.str();
    err = err_stream.str();
  }
};

struct option_case {
  std::string_view name;
  std::string uci_line;  // empty: not offered under UCI
  std::string xboard_feature;  // empty: XBoard sets it with a command of its own (or not at all)
  std::string uci_value;  // empty: a button
  std::string xboard_set;  // the whole XBoard line that sets it; empty: none
  std::string kept;  // the setting's text afterwards
  std::string uci_beyond, xboard_beyond, clamped;  // out of the range, and where it lands
  std::string uci_malformed;  // a value the row does not read; empty: a text reads all
  std::string xboard_bad, xboard_error;  // such a line under XBoard, and its error
  // What the engine shows of the change, after xboard_set.
  std::function<void(const engine&)> effect = nullptr;
  // The line UCI's uci_malformed gives instead of the complaint, when the row refuses it (a file).
  std::string uci_refusal = {};
};

// A network file that loads, at a path with a blank in it.
std::string good_network_path() {
  static const std::string path = testing_support::write_test_network(::testing::TempDir() + "option table.vnn");
  return path;
}

const std::string missing_network = "/nonexistent/net.vnn";
const std::string missing_network_error = "cannot open the network file " + missing_network;

const std::string max_threads = std::to_string(max_thread_count());
const std::string two_threads = std::to_string(std::min(2u, max_thread_count()));
const std::string top_elo = std::to_string(strength_max_elo);
const std::string committed_tables = VARNIK_SOURCE_DIR "/testdata/syzygy";

std::vector<option_case> cases() {
  return {
      {"Hash", "option name Hash type spin default 4 min 4 max 1048576", "", "8", "memory 8", "8", "1", "memory 1", "4",
       "lots", "memory lots", "Error (bad command): Not a valid memory command",
       [](const engine& e) { EXPECT_EQ(e.table().size_bytes(), 8u << 20); }},
      {"Threads", "option name Threads type spin default 1 min 1 max " + max_threads, "", two_threads,
       "cores " + two_threads, two_threads, "0", "cores 0", "1", "many", "cores many",
       "Error (bad command): Not a valid cores command",
       [](const engine& e) { EXPECT_EQ(e.settings().threads, std::min(2u, max_thread_count())); }},
      // No book file: the setting cannot be switched on.
      {"OwnBook", "option name OwnBook type check default false", "OwnBook -check 0", "true", "option OwnBook=1",
       "false", "", "", "", "Maybe", "option OwnBook=Maybe", "Error (bad command): Not a valid value"},
      {"Ponder", "option name Ponder type check default false", "", "true", "hard", "true", "", "", "", "perhaps", "",
       ""},
      {"MultiPV", "option name MultiPV type spin default 1 min 1 max 256", "MultiPV -spin 1 1 256", "3",
       "option MultiPV=3", "3", "500", "option MultiPV=500", "256", "x", "option MultiPV=x",
       "Error (bad command): Not a valid value", [](const engine& e) { EXPECT_EQ(e.settings().multipv, 3); }},
      {"UCI_Chess960", "option name UCI_Chess960 type check default false", "", "true", "variant fischerandom", "true",
       "", "", "", "2", "variant 2", "Error (bad command): Not a valid variant",
       [](const engine& e) { EXPECT_TRUE(e.settings().chess960); }},
      {"UCI_ShowWDL", "option name UCI_ShowWDL type check default false", "", "true", "", "true", "", "", "", "on", "",
       ""},
      {"UCI_LimitStrength", "option name UCI_LimitStrength type check default false", "UCI_LimitStrength -check 0",
       "true", "option UCI_LimitStrength=1", "true", "", "", "", "sometimes", "option UCI_LimitStrength=sometimes",
       "Error (bad command): Not a valid value", [](const engine& e) { EXPECT_TRUE(e.settings().limit_strength); }},
      {"UCI_Elo", "option name UCI_Elo type spin default " + top_elo + " min 1500 max " + top_elo,
       "UCI_Elo -spin " + top_elo + " 1500 " + top_elo, "1800", "option UCI_Elo=1800", "1800", "100",
       "option UCI_Elo=100", "1500", "weak", "option UCI_Elo=weak", "Error (bad command): Not a valid value",
       [](const engine& e) { EXPECT_EQ(e.settings().elo, 1800); }},
      {"Move Overhead", "option name Move Overhead type spin default 50 min 0 max 5000",
       "Move Overhead -spin 50 0 5000", "30", "option Move Overhead=30", "30", "9000", "option Move Overhead=9000",
       "5000", "soon", "option Move Overhead=soon", "Error (bad command): Not a valid value",
       [](const engine& e) { EXPECT_EQ(e.clock().move_overhead(), duration::milliseconds(30)); }},
      {"Clear Hash", "option name Clear Hash type button", "Clear Hash -button", "", "option Clear Hash", "", "", "",
       "", "", "", ""},
      {"SyzygyPath", "option name SyzygyPath type string default <empty>", "", committed_tables,
       "egtpath syzygy " + committed_tables, committed_tables, "", "", "", "", "egtpath gaviota " + committed_tables,
       "Error (bad command): Not a known kind of tablebase",
       [](const engine& e) { EXPECT_EQ(e.tablebases().max_pieces(), 4); }},
      {"SyzygyProbeDepth", "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
       "SyzygyProbeDepth -spin 1 1 100", "5", "option SyzygyProbeDepth=5", "5", "200", "option SyzygyProbeDepth=200",
       "100", "deep", "option SyzygyProbeDepth=deep", "Error (bad command): Not a valid value",
       [](const engine& e) { EXPECT_EQ(e.settings().syzygy_probe_depth, 5); }},
      {"Syzygy50MoveRule", "option name Syzygy50MoveRule type check default true", "Syzygy50MoveRule -check 1", "false",
       "option Syzygy50MoveRule=0", "false", "", "", "", "never", "option Syzygy50MoveRule=never",
       "Error (bad command): Not a valid value",
       [](const engine& e) { EXPECT_FALSE(e.settings().syzygy_fifty_move_rule); }},
      {"SyzygyProbeLimit", "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
       "SyzygyProbeLimit -spin 7 0 7", "5", "option SyzygyProbeLimit=5", "5", "9", "option SyzygyProbeLimit=9", "7",
       "few", "option SyzygyProbeLimit=few", "Error (bad command): Not a valid value",
       [](const engine& e) { EXPECT_EQ(e.settings().syzygy_probe_limit, 5); }},
      {"Depth Limit", "", "", "", "sd 7", "7", "", "sd 100", "60", "", "sd deep",
       "Error (bad command): Not a valid sd command", [](const engine& e) { EXPECT_EQ(e.settings().depth_limit, 7); }},
      {"Use NNUE", "option name Use NNUE type check default true", "Use NNUE -check 1", "false", "option Use NNUE=0",
       "false", "", "", "", "often", "option Use NNUE=often", "Error (bad command): Not a valid value",
       [](const engine& e) { EXPECT_EQ(e.network(), nullptr); }},
      // A file is read when it is named, and evaluated by while "Use NNUE" is on (by default).
      {"EvalFile", "option name EvalFile type string default <empty>", "EvalFile -file ", good_network_path(),
       "option EvalFile=" + good_network_path(), good_network_path(), "", "", "", missing_network,
       "option EvalFile=" + missing_network, "Error (bad option): " + missing_network_error,
       [](const engine& e) {
         EXPECT_NE(e.network(), nullptr);
         EXPECT_NE(e.network(), built_in_network());
       },
       "info string " + missing_network_error},
  };
}

TEST(OptionTable, EveryRowHasItsCase) {
  const std::vector<option_case> all = cases();
  ASSERT_EQ(all.size(), setting_rows().size());
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].name, setting_rows()[i].name);
}

TEST(OptionTable, EveryRowUnderUci) {
  for (const option_case& c : cases()) {
    const std::string name(c.name);
    const uci_run offered("");
    if (c.uci_line.empty()) {
      EXPECT_EQ(offered.out.find("option name " + name + " "), std::string::npos) << name;
      EXPECT_EQ(uci_run("setoption name " + name + " value 1\n").err, "Unknown option: name " + name + " value 1\n");
      continue;
    }
    EXPECT_NE(offered.out.find(c.uci_line + "\n"), std::string::npos) << offered.out;
    const setting_row& row = *find_setting(c.name);
    if (row.kind == setting_kind::button) {
      EXPECT_EQ(uci_run("setoption name " + name + "\n").err, "") << name;
      continue;
    }
    const uci_run set("setoption name " + name + " value " + c.uci_value + "\n");
    EXPECT_EQ(set.err, "") << name;
    EXPECT_EQ(setting_text(row, set.settings), c.kept) << name;
    if (!c.uci_beyond.empty()) {
      const uci_run beyond("setoption name " + name + " value " + c.uci_beyond + "\n");
      EXPECT_EQ(setting_text(row, beyond.settings), c.clamped) << name;
    }
    if (c.uci_malformed.empty()) continue;
    const std::string bad = "name " + name + " value " + c.uci_malformed;
    const uci_run refused("setoption " + bad + "\n");
    if (c.uci_refusal.empty()) {
      EXPECT_EQ(refused.err, "malformed setoption: " + bad + "\n") << name;
    } else {
      EXPECT_EQ(refused.err, "") << name;
      EXPECT_NE(refused.out.find("\n" + c.uci_refusal + "\n"), std::string::npos) << refused.out;
    }
    EXPECT_EQ(setting_text(row, refused.settings), setting_text(row, offered.settings)) << name;
  }
}

TEST(OptionTable, EveryRowUnderXboard) {
  for (const option_case& c : cases()) {
    const std::string name(c.name);
    const setting_row& row = *find_setting(c.name);
    xboard_testing::transcript t;
    t.conf.program_dir = small_config().program_dir;
    t.loop = std::make_unique<command_loop>(t.conf, t.out);
    const std::string features = t.run("protover 2\n");
    if (c.xboard_feature.empty()) EXPECT_EQ(features.find("option=\"" + name + " "), std::string::npos) << name;
    else EXPECT_NE(features.find("feature option=\"" + c.xboard_feature + "\"\n"), std::string::npos) << features;
    if (c.xboard_set.empty()) {
      EXPECT_EQ(t.run("option " + name + "=1\n"), "Error (bad command): Not a known option\n") << name;
      continue;
    }
    EXPECT_EQ(t.run(c.xboard_set + "\n"), "") << name;
    EXPECT_EQ(setting_text(row, t.settings()), c.kept) << name;
    if (c.effect) c.effect(t.loop->thinker());
    if (!c.xboard_beyond.empty()) {
      t.run(c.xboard_beyond + "\n");
      EXPECT_EQ(setting_text(row, t.settings()), c.clamped) << name;
    }
    if (c.xboard_bad.empty()) continue;
    const std::string kept = setting_text(row, t.settings());
    EXPECT_EQ(t.run(c.xboard_bad + "\n"), c.xboard_error + "\n") << name;
    EXPECT_EQ(setting_text(row, t.settings()), kept) << name;
  }
}

// A text runs to the end of the line, and "<empty>" is none; the tables' folders are told
// how they went.
TEST(OptionTable, AUciTextRunsToTheEndOfTheLine) {
  const uci_run blanks("setoption name SyzygyPath value /no such/folder\n");
  EXPECT_EQ(blanks.settings.syzygy_path, "/no such/folder");
  EXPECT_NE(
      blanks.out.find("info string tablebase folder /no such/folder not found\ninfo string found no tablebases\n"),
      std::string::npos)
      << blanks.out;
  const uci_run none("setoption name SyzygyPath value " + committed_tables +
                     "\nsetoption name SyzygyPath value <empty>\n");
  EXPECT_EQ(none.settings.syzygy_path, "");
  EXPECT_NE(none.out.find("info string found 35 WDL and 35 DTZ tables, up to 4 pieces\n"), std::string::npos);
}

// The command line sets the rows' starting values; the rows' defaults stand for the rest.
TEST(OptionTable, TheCommandLineGivesTheStartingValues) {
  config conf;
  conf.memory = 64;
  conf.thread_count = 1;
  conf.ponder = true;
  conf.use_book = false;
  conf.max_depth = 9;
  conf.syzygy_path = "/tables";
  const setting_values start = starting_settings(conf);
  EXPECT_EQ(start.table_mib, 64);
  EXPECT_EQ(start.threads, 1);
  EXPECT_TRUE(start.ponder);
  EXPECT_FALSE(start.own_book);
  EXPECT_EQ(start.depth_limit, 9);
  EXPECT_EQ(start.syzygy_path, "/tables");
  EXPECT_EQ(start.multipv, 1);
  EXPECT_EQ(start.elo, strength_max_elo);
  EXPECT_EQ(starting_settings(config()).depth_limit, 60);
  EXPECT_TRUE(start.use_network);
}

// A file on the command line switches the network on; "--classical" keeps it off all the same.
TEST(OptionTable, TheCommandLineChoosesTheEvaluation) {
  config conf;
  conf.network_file = good_network_path();
  EXPECT_TRUE(starting_settings(conf).use_network);
  EXPECT_EQ(starting_settings(conf).network_file, good_network_path());
  conf.classical_evaluation = true;
  EXPECT_FALSE(starting_settings(conf).use_network);
}

// A GUI clears a string with "<empty>" or with no value at all: the built-in network again.
TEST(OptionTable, AnEmptyFileNameIsTheBuiltInNetwork) {
  for (const std::string empty : {"value <empty>", "value", "value   "}) {
    const uci_run cleared("setoption name EvalFile value " + good_network_path() + "\nsetoption name EvalFile " +
                          empty + "\n");
    EXPECT_EQ(cleared.err, "") << empty;
    EXPECT_EQ(cleared.settings.network_file, "") << empty;
  }
}

}  // namespace
}  // namespace varnik
