/*
 * Feeds whole UCI sessions as text to the protocol and compares what comes out on three sides: the
 * calls that reach a recording engine, the answers, and the complaints on the error stream. Most
 * tests build a transcript, which runs the session to its end inside its constructor, so the
 * results are complete as soon as it exists. Tests that need changed engine settings, direct
 * replies or a second thread wire up the streams and the protocol themselves. Except where a test
 * is about the time before the handshake, a session starts with "uci" or with the flag that says
 * it was already received, since other commands are refused until then.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "search/strength.h"
#include "shell/config.h"
#include "tests/uci/mock_engine.h"
#include "uci/minimalistic_uci_protocol.h"

namespace varnik::uci {
namespace {

using testing::mock_engine;

// Splits at line feeds and drops them. An empty line in the middle stays as an empty string, but
// the final line feed adds no extra entry, so "a\n\nb\n" gives three lines. A missing last line
// feed therefore goes unnoticed here; reply_formats compares the raw text instead.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// One protocol run over a whole input text, with the engine's calls and both output streams.
struct transcript {
  mock_engine engine;
  std::vector<std::string> out;
  std::vector<std::string> err;

  // Runs the session to the end of the input or to "quit". The streams and the protocol live just
  // as long as this constructor, so their texts are copied into out and err before it returns; the
  // engine is a member and keeps its calls for the test to read.
  explicit transcript(const std::string& input, bool uci_already_received = false) {
    std::istringstream in(input);
    std::ostringstream out_stream, err_stream;
    minimalistic_uci_protocol protocol(in, out_stream, err_stream);
    // The engine has to be in place before run, which asks it for its name, author and settings
    // when it answers "uci".
    protocol.set_engine_interface(&engine);
    protocol.run(uci_already_received);
    out = lines_of(out_stream.str());
    err = lines_of(err_stream.str());
  }
};

// The full answer to "uci" for an unchanged mock_engine. The defaults for Hash and Threads repeat
// mock_settings, so a change there must be made here too. Thread numbers depend on the machine:
// with 4 threads at most, the line reads "default 4 min 1 max 4". Order matters, because
// option_lines_follow_the_engine picks lines by index, with Hash at 2 and Ponder at 5.
const std::vector<std::string> uci_answer = {
    "id name Mock 1",
    "id author Nobody",
    "option name Hash type spin default 16 min 4 max 1048576",
    "option name Threads type spin default " + std::to_string(std::min(8u, max_thread_count())) + " min 1 max " +
        std::to_string(max_thread_count()),
    "option name OwnBook type check default true",
    "option name Ponder type check default false",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name UCI_Chess960 type check default false",
    "option name UCI_ShowWDL type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default " + std::to_string(strength_max_elo) + " min 1500 max " +
        std::to_string(strength_max_elo),
    "option name Move Overhead type spin default 50 min 0 max 5000",
    "option name Clear Hash type button",
    "option name SyzygyPath type string default <empty>",
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
    "option name Syzygy50MoveRule type check default true",
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
    "option name Use NNUE type check default true",
    "option name EvalFile type string default <empty>",
    "uciok",
};

TEST(uci_protocol, answers_uci_with_identity_and_options) {
  transcript t("uci\n");
  EXPECT_EQ(t.out, uci_answer);
  EXPECT_TRUE(t.err.empty());
}

TEST(uci_protocol, already_received_uci_answers_at_once) {
  // With the flag set, the identity and options are printed although the input holds no "uci", and
  // they come before the answer to the first command read.
  transcript t("isready\n", true);
  std::vector<std::string> expected = uci_answer;
  expected.push_back("readyok");
  EXPECT_EQ(t.out, expected);
}

TEST(uci_protocol, option_lines_follow_the_engine) {
  std::istringstream in("uci\n");
  std::ostringstream out, err;
  mock_engine engine;
  // These differ from the mock's starting values, so the "default" shown in an option line must
  // come from the engine's present settings and not from a fixed text. They are set before run, as
  // the lines are written while "uci" is handled.
  engine.values.table_mib = 4;
  engine.values.threads = 1;
  engine.values.own_book = false;
  engine.values.ponder = true;
  minimalistic_uci_protocol protocol(in, out, err);
  protocol.set_engine_interface(&engine);
  protocol.run(false);
  const auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), uci_answer.size());
  EXPECT_EQ(lines[2], "option name Hash type spin default 4 min 4 max 1048576");
  EXPECT_EQ(lines[3], "option name Threads type spin default 1 min 1 max " + std::to_string(max_thread_count()));
  EXPECT_EQ(lines[4], "option name OwnBook type check default false");
  EXPECT_EQ(lines[5], "option name Ponder type check default true");
}

// Commands are matched with their case, so "UCI" does not connect. The blank line is reported as
// well, with nothing after the colon. The refused "isready" and "go" are not kept for later: after
// the real "uci" the engine has still received no call.
TEST(uci_protocol, commands_before_uci_are_refused) {
  transcript t("isready\ngo\n\nUCI\nuci\n");
  EXPECT_EQ(t.err, (std::vector<std::string>{
                       "unknown command when not connected: isready", "unknown command when not connected: go",
                       "unknown command when not connected: ", "unknown command when not connected: UCI"}));
  EXPECT_EQ(t.out, uci_answer);
  EXPECT_TRUE(t.engine.calls.empty());
}

TEST(uci_protocol, unknown_commands_when_connected) {
  transcript t("uci\nIsReady\nisready now\nfoo bar baz\ndebug on\ndebug off\ndebug\ndebug maybe\nisready\n");
  EXPECT_EQ(t.err, (std::vector<std::string>{"unknown command when connected: IsReady",
                                             "unknown command when connected: foo bar baz", "malformed debug: debug",
                                             "malformed debug: debug maybe"}));
  // "isready now" is isready with an ignored argument; "debug" is UCI's own and switches the
  // engine's diagnostics.
  EXPECT_EQ(std::vector<std::string>(t.out.end() - 2, t.out.end()), (std::vector<std::string>{"readyok", "readyok"}));
  EXPECT_EQ(t.engine.calls, (std::vector<std::string>{"get_ready", "set_debug 1", "set_debug 0", "get_ready"}));
}

// Lines as GUIs send them: CR LF endings, runs of blanks and tabs, "uci" again to start over.
TEST(uci_protocol, tolerant_input) {
  // Carriage returns and tabs count as blanks, and a run of blanks separates words just as one
  // does. The engine therefore gets the moves joined by single blanks, 'e2e4 e7e5'.
  transcript t(
      "uci \r\nisready\r\n\t isready\t\nuci\nposition\t startpos  moves\te2e4  e7e5\r\n"
      "go\tdepth\t\t3\nsetoption\tname  Hash\tvalue 64\r\n");
  EXPECT_TRUE(t.err.empty());
  std::vector<std::string> expected = uci_answer;
  expected.push_back("readyok");
  expected.push_back("readyok");
  // The second "uci" prints the whole answer again but makes no recorded engine call, which is why
  // six calls are expected below.
  expected.insert(expected.end(), uci_answer.begin(), uci_answer.end());
  EXPECT_EQ(t.out, expected);
  ASSERT_EQ(t.engine.calls.size(), 6u);
  EXPECT_EQ(t.engine.calls[0], "get_ready");
  EXPECT_EQ(t.engine.calls[1], "get_ready");
  // The start position travels as an empty text, not as a FEN.
  EXPECT_EQ(t.engine.calls[2], "set_position ''");
  EXPECT_EQ(t.engine.calls[3], "make_moves 'e2e4 e7e5'");
  EXPECT_NE(t.engine.calls[4].find(" depth 3 "), std::string::npos) << t.engine.calls[4];
  EXPECT_EQ(t.engine.calls[5], "Hash 64");
}

TEST(uci_protocol, simple_commands_reach_the_engine) {
  transcript t("uci\nucinewgame\nstop\nponderhit\n");
  EXPECT_EQ(t.engine.calls, (std::vector<std::string>{"new_game", "stop", "ponder_hit"}));
}

TEST(uci_protocol, quit_ends_the_loop_but_end_of_input_does_not_quit) {
  // "quit" is passed to the engine and stops the reading, so the "isready" behind it yields
  // neither a get_ready call nor "readyok". In the second session the input merely runs out, and
  // the engine is not told to quit.
  transcript quitting("uci\nquit\nisready\n");
  EXPECT_EQ(quitting.engine.calls, std::vector<std::string>{"quit"});
  EXPECT_EQ(quitting.out.back(), "uciok");

  // "isready" lets the engine get ready (the tables) before the answer.
  transcript ending("uci\nisready\n");
  EXPECT_EQ(ending.engine.calls, std::vector<std::string>{"get_ready"});
  EXPECT_EQ(ending.out.back(), "readyok");
}

// One position command with the engine calls and error lines it must cause; an empty list means
// that nothing may appear there.
struct position_case {
  const char* input;
  std::vector<std::string> calls;
  std::vector<std::string> err;
};

// The protocol splits the command and leaves chess to the engine: "e2e4 e2e4" is handed on
// although the second move cannot be played. Moves follow only after set_position has returned
// true, so the "bad" FEN gives one call and an error. A missing FEN fails without any call. The
// note about moves not played appears only when "moves" stands as a word of its own, which
// "fenmoves" does not provide.
TEST(uci_protocol, position_commands) {
  const std::string fen = "8/8/8/8/8/8/8/K1k5 w - - 0 1";
  const std::vector<position_case> cases = {
      {"position startpos moves e2e4 e7e5", {"set_position ''", "make_moves 'e2e4 e7e5'"}, {}},
      {"position startpos", {"set_position ''"}, {}},
      {"position startpos moves e2e4 e2e4", {"set_position ''", "make_moves 'e2e4 e2e4'"}, {}},
      {"position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1 moves a1a2", {"set_position '" + fen + "'", "make_moves 'a1a2'"}, {}},
      {"position fen \t8/8/8/8/8/8/8/K1k5  w - -\t0 1\tmoves  a1a2\t",
       {"set_position '" + fen + "'", "make_moves 'a1a2'"},
       {}},
      {"position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1", {"set_position '" + fen + "'"}, {}},
      {"position foo moves e2e4",
       {},
       {"unknown parameter with position command: foo moves e2e4 (its moves are not played)"}},
      {"position", {}, {"unknown parameter with position command: "}},
      {"position fen", {}, {"failed to set position"}},
      {"position fen ", {}, {"failed to set position"}},
      {"position fen moves e2e4", {}, {"failed to set position (its moves are not played)"}},
      {"position fen bad w - - 0 1 moves e2e4",
       {"set_position 'bad w - - 0 1'"},
       {"failed to set position (its moves are not played)"}},
      {"position fen bad w - - 0 1", {"set_position 'bad w - - 0 1'"}, {"failed to set position"}},
      {"position fenmoves e2e4", {}, {"unknown parameter with position command: fenmoves e2e4"}},
      {"position startposmoves e2e4", {}, {"unknown parameter with position command: startposmoves e2e4"}},
      {"position startpos moves ", {"set_position ''", "make_moves ''"}, {}},
  };
  for (const auto& c : cases) {
    // A fresh engine and protocol for each case, so no position or error carries over from the one
    // before.
    transcript t(std::string("uci\n") + c.input + "\n");
    EXPECT_EQ(t.engine.calls, c.calls) << c.input;
    EXPECT_EQ(t.err, c.err) << c.input;
  }
}

// The arguments are glued directly to "go", so they bring their own leading blank. The call is the
// mock's text without its "go " prefix; there an absent clock shows as "inf" and other absent
// limits as 0.
struct go_case {
  const char* arguments;
  const char* call;
};

// Unknown words are skipped, so "junk" does not hide the btime after it. A number that cannot be
// read ends the reading but keeps what came before: "movetime 100 wtime abc btime 5" leaves
// movetime 100 and no btime. The searchmoves list ends at the first word that is no move, so
// "depth 5" after it still counts, while "xyz e2e4" gives an empty list. An explicit 0 for nodes,
// mate, depth or movetime becomes 1, which keeps it apart from a limit not given. Expected
// searchmoves are not in input order, and each carries a trailing blank.
TEST(uci_protocol, go_token_reading) {
  const std::vector<go_case> cases = {
      {"",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      {" wtime 900 btime 800 winc 10 binc 10 movestogo 20",
       "infinite 0 wtime 900 btime 800 winc 10 binc 10 movetime 0 movestogo 20 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      {" infinite searchmoves e2e4 d2d4 depth 5",
       "infinite 1 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 5 ponder 0 searchmoves 'd2d4 e2e4 '"},
      {" searchmoves e2e4 d2d4",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves 'd2d4 e2e4 '"},
      {" searchmoves",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      {" searchmoves xyz e2e4 movetime 5",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 5 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      {" ponder wtime 1000 btime 2000",
       "infinite 0 wtime 1000 btime 2000 winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 0 ponder 1 searchmoves ''"},
      {" movetime 100 wtime abc btime 5",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 100 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      {" wtime",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      {" \twtime  \t 50   junk btime 60",
       "infinite 0 wtime 50 btime 60 winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      {" nodes 5000 mate 3",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 5000 mate 3 depth 0 ponder 0 searchmoves ''"},
      {" nodes 0 mate 0",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 1 mate 1 depth 0 ponder 0 searchmoves ''"},
      {" nodes 18446744073709551615",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 9223372036854775807 mate 0 depth 0 ponder 0 searchmoves ''"},
      // Negative clocks mean no time left; huge ones are capped; a depth below 1 reads as 1.
      {" wtime -100 btime 99999999999999999999 movestogo -3 depth -7",
       "infinite 0 wtime 0 btime 1000000000000 winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 1 ponder 0 searchmoves ''"},
      {" depth 0",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 1 ponder 0 searchmoves ''"},
      {" movetime 0",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 1 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      {" movetime -20",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 1 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      // A depth above the engine's own limit reads as that limit.
      {" depth 99999999999",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 60 ponder 0 searchmoves ''"},
      {" depth 12x movetime 4",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
      {" depth - movetime 4",
       "infinite 0 wtime inf btime inf winc 0 binc 0 movetime 0 movestogo 0 nodes 0 mate 0 depth 0 ponder 0 searchmoves ''"},
  };
  for (const auto& c : cases) {
    transcript t(std::string("uci\ngo") + c.arguments + "\n");
    EXPECT_EQ(t.engine.calls, (std::vector<std::string>{std::string("go ") + c.call})) << c.arguments;
    // Unreadable go arguments are passed over in silence, unlike those of setoption; every case
    // still makes exactly one go call.
    EXPECT_TRUE(t.err.empty()) << c.arguments;
  }
}

// One setoption command and its outcome. The two flags are independent: "name Move Overhead 30"
// sets both and expects two error lines.
struct option_case {
  const char* arguments;
  std::vector<std::string> calls;  // the settings as kept afterwards
  bool malformed;  // "malformed setoption: " with the arguments
  bool unknown = false;  // "Unknown option: " with the arguments
};

// Numbers out of range are moved to the nearest bound, so Hash 0 is kept as 4 and UCI_Elo 100 as
// 1500. Prefixes choose the base: 0x40 is 64 and 010 is 8. Letters after the digits are dropped,
// so "32MB" is 32, whereas "go depth 12x" is not read at all. A malformed line may still take
// effect: "name Hash valu 64" is reported and sets 64. Names are recorded in the engine's own
// spelling, so "hash" shows up as "Hash", and a button ignores any value.
TEST(uci_protocol, setoption_values) {
  const std::vector<option_case> cases = {
      {"name Hash value 64", {"Hash 64"}, false},
      {"name Hash value 0", {"Hash 4"}, false},
      {"name Hash value 2000000", {"Hash 1048576"}, false},
      {"name Hash value 0x40", {"Hash 64"}, false},
      {"name Hash value 010", {"Hash 8"}, false},
      {"name Hash value 32MB", {"Hash 32"}, false},
      {"name Hash value -5", {"Hash 4"}, false},
      {"name Hash value 99999999999999999999999", {"Hash 1048576"}, false},
      {"name Hash value abc", {}, true},
      {"name Hash valu 64", {"Hash 64"}, true},
      {"name hash value 64", {"Hash 64"}, false},  // UCI's names have no case
      {"name Threads value 0", {"Threads 1"}, false},
      {"name Threads value 100", {"Threads " + std::to_string(max_thread_count())}, false},
      {"name MultiPV value 500", {"MultiPV 256"}, false},
      {"name MultiPV value 3", {"MultiPV 3"}, false},
      {"name OwnBook value false", {"OwnBook false"}, false},
      {"name OwnBook value Yes", {"OwnBook true"}, false},
      {"name OwnBook value Maybe", {}, true},
      {"name Ponder value false", {"Ponder false"}, false},
      {"name Ponder value perhaps", {}, true},
      {"name UCI_Chess960 value true", {"UCI_Chess960 true"}, false},
      {"name UCI_Chess960 value 0", {"UCI_Chess960 false"}, false},
      {"name UCI_ShowWDL value true", {"UCI_ShowWDL true"}, false},
      {"name UCI_LimitStrength value true", {"UCI_LimitStrength true"}, false},
      {"name UCI_Elo value 1800", {"UCI_Elo 1800"}, false},
      {"name UCI_Elo value 100", {"UCI_Elo 1500"}, false},
      {"name Move Overhead value 30", {"Move Overhead 30"}, false},
      {"name Move Overhead value 9000", {"Move Overhead 5000"}, false},
      {"name Move Overhead value -1", {"Move Overhead 0"}, false},
      {"name Move Overhead 30", {}, true, true},
      {"name Style value Risky", {}, false, true},
      {"name Clear Hash", {"Clear Hash"}, false},
      {"name Clear Hash value 1", {"Clear Hash"}, false},
      // Set by "go depth" under UCI, not offered as an option.
      {"name Depth Limit value 5", {}, false, true},
      {"", {}, true, true},
  };
  for (const auto& c : cases) {
    transcript t(std::string("uci\nsetoption ") + c.arguments + "\n");
    EXPECT_EQ(t.engine.calls, c.calls) << c.arguments;
    std::vector<std::string> err;
    // The malformed line comes before the unknown one, and the vectors are compared in order, so
    // these two pushes must not be swapped.
    if (c.malformed) err.push_back(std::string("malformed setoption: ") + c.arguments);
    if (c.unknown) err.push_back(std::string("Unknown option: ") + c.arguments);
    EXPECT_EQ(t.err, err) << c.arguments;
  }
}

// Two separate checks each report the same line: one for the shape of the command, one for the
// value. In the table above they fail singly, the first for "valu 64" and the second for "value
// abc"; with no value at all both fail, so each command gives two equal lines and no setting is
// recorded.
TEST(uci_protocol, missing_option_value_is_reported_for_the_check_and_the_value) {
  transcript t("uci\nsetoption name Hash\nsetoption name OwnBook value\n");
  EXPECT_TRUE(t.engine.calls.empty());
  EXPECT_EQ(t.err, (std::vector<std::string>{"malformed setoption: name Hash", "malformed setoption: name Hash",
                                             "malformed setoption: name OwnBook value",
                                             "malformed setoption: name OwnBook value"}));
}

// The tell functions write without an engine, a run or a "uci" before them. An empty second move
// leaves out "ponder" altogether, and an empty list still writes "info", with no blank after it.
// Comparing the raw text also checks the line feeds.
TEST(uci_protocol, reply_formats) {
  std::istringstream in;
  std::ostringstream out, err;
  minimalistic_uci_protocol protocol(in, out, err);
  protocol.tell_best_move("e2e4", "");
  protocol.tell_best_move("e2e4", "e7e5");
  protocol.tell_info({{"depth", "3"}, {"pv", "e2e4 e7e5"}});
  protocol.tell_info({});
  EXPECT_EQ(out.str(), "bestmove e2e4\nbestmove e2e4 ponder e7e5\ninfo depth 3 pv e2e4 e7e5\ninfo\n");
}

TEST(uci_protocol, bad_bytes_and_long_lines_are_only_complained_about) {
  // The length is given because the bytes include a zero, at which a plain C string would end
  // after two characters.
  const std::string binary("\x01\xff\x00zz", 5);
  const std::string long_line(200000, 'x');
  transcript t("uci\n" + binary + "\n" + long_line + "\ngo movetime " + std::string(5000, '9') + "\nisready\n");
  ASSERT_EQ(t.err.size(), 2u);
  EXPECT_EQ(t.err[0], "unknown command when connected: " + binary);
  EXPECT_EQ(t.err[1], "unknown command when connected: " + long_line);
  ASSERT_EQ(t.engine.calls.size(), 2u);
  // The 5000 digits are capped at 1000000000000 like the huge btime above. The blank at the end of
  // the searched text makes sure that the number stops there.
  EXPECT_NE(t.engine.calls[0].find("movetime 1000000000000 "), std::string::npos);
  EXPECT_EQ(t.engine.calls[1], "get_ready");
  EXPECT_EQ(t.out.back(), "readyok");
}

// One thread answers "isready" while another writes info lines to the same stream. If two writes
// mixed, the damaged line would equal neither expected text and a count would fall short of 2000.
// The order between the threads is left open.
TEST(uci_protocol, lines_from_two_threads_never_mix) {
  constexpr int count = 2000;
  std::string input = "uci\n";
  for (int i = 0; i < count; ++i) input += "isready\n";
  std::istringstream in(input);
  std::ostringstream out, err;
  mock_engine engine;
  minimalistic_uci_protocol protocol(in, out, err);
  protocol.set_engine_interface(&engine);
  const info_list info = {{"depth", "12"}, {"nodes", "123456789"}, {"pv", std::string(300, 'p')}};
  // Starts before run, so info lines may even land ahead of the answer to "uci" or between its
  // lines. It touches just the protocol and a constant list, never the engine.
  std::thread searcher([&] {
    for (int i = 0; i < count; ++i) protocol.tell_info(info);
  });
  protocol.run(false);
  // Both writers must be finished before the stream is read; the join also has to come before the
  // protocol and the list go out of scope.
  searcher.join();
  const std::string info_line = "info depth 12 nodes 123456789 pv " + std::string(300, 'p');
  int readyok = 0, infos = 0;
  // The lines of the "uci" answer match neither text and are simply not counted.
  for (const auto& line : lines_of(out.str())) {
    if (line == "readyok") ++readyok;
    else if (line == info_line) ++infos;
  }
  EXPECT_EQ(readyok, count);
  EXPECT_EQ(infos, count);
}

}  // namespace
}  // namespace varnik::uci
