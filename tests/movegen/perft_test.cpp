/*
 * Checks the perft move counter against known move counts, which exposes move generation mistakes
 * as a wrong total. The table-driven tests parse a position from its FEN text, count at depth 1, 2
 * and so on, and compare each result with the entry for that depth. The remaining tests call
 * perft_run instead and check what it prints to stderr, or that it dies on a wrong count. The
 * fixture sets up the chess tables once, before the first test builds a position.
 */
#include "movegen/perft.h"

#include <gtest/gtest.h>

#include "chess/fen.h"
#include "movegen/movegen_self_tests.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

class Perft : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }

  // The mode is a template argument of perft_count, so the runtime value has to be turned into one
  // of two instantiations here. The total comes back through the reference, hence the zero start
  // and a fresh stack on every call.
  static std::uint64_t count(perft_mode mode, const position& p, unsigned depth) {
    perft_stack stack;
    std::uint64_t counter = 0;
    if (mode == perft_mode::split) perft_count<perft_mode::split>(stack, depth, p, counter);
    else perft_count<perft_mode::all>(stack, depth, p, counter);
    return counter;
  }
};

// Each suite position in both variants, to the deepest listed depth whose count stays small.
TEST_F(Perft, SuiteAtShallowDepths) {
  const config conf;
  for (const perft_case& entry : perft_suite()) {
    const position p = parse_fen_or_abort(conf.chess960, entry.fen);
    // Entry depth - 1 belongs to depth, and the size test must come first because it guards the
    // index. The loop ends at the first count above 100000: a row of 20, 400, 8902, 197281 is
    // checked to depth 3 only.
    for (unsigned depth = 1; depth <= entry.expected.size() && entry.expected[depth - 1] <= 100000; ++depth) {
      // The counts alone would not tell which row failed, so the trace adds the position and depth
      // to any failure in this pass of the loop.
      SCOPED_TRACE(std::string(entry.fen) + " depth " + std::to_string(depth));
      EXPECT_EQ(count(perft_mode::all, p, depth), entry.expected[depth - 1]);
      EXPECT_EQ(count(perft_mode::split, p, depth), entry.expected[depth - 1]);
    }
  }
}

// Chess960 starting arrays and positions after a few moves, castling rights on inner files included;
// counts computed once with an independent engine's perft.
const perft_case chess960_cases[] = {
    {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", {20, 400, 9006, 201143}},
    {"bqnbnrkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBNRKR w HFhf - 0 1", {20, 400, 8948, 198393}},
    {"nqbbnrkr/pppppppp/8/8/8/8/PPPPPPPP/NQBBNRKR w HFhf - 0 1", {19, 361, 7803, 167148}},
    {"qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w HEhe - 0 1", {20, 400, 9026, 201178}},
    {"bnrqkbnr/pppppppp/8/8/8/8/PPPPPPPP/BNRQKBNR w HChc - 0 1", {20, 400, 8860, 195322}},
    {"nrqbkrbn/pppppppp/8/8/8/8/PPPPPPPP/NRQBKRBN w FBfb - 0 1", {18, 324, 6656, 136027}},
    {"rnnbbqkr/pppppppp/8/8/8/8/PPPPPPPP/RNNBBQKR w HAha - 0 1", {20, 400, 8924, 198540}},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", {20, 400, 8902, 197281}},
    {"rbqnbkrn/pppppppp/8/8/8/8/PPPPPPPP/RBQNBKRN w GAga - 0 1", {20, 400, 8976, 200493}},
    {"brkqnnrb/pppppppp/8/8/8/8/PPPPPPPP/BRKQNNRB w GBgb - 0 1", {20, 400, 8956, 199113}},
    {"rkbnrbqn/pppppppp/8/8/8/8/PPPPPPPP/RKBNRBQN w EAea - 0 1", {19, 361, 7801, 166960}},
    {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", {20, 400, 9006, 201143}},
    {"bb2qrkr/pppppppp/3nn3/3N4/8/3N4/PPPPPPPP/BBQ2RKR b FHfh - 0 1", {24, 741, 17816, 537682}},
    {"bqn2rkr/pp1ppppp/1bpn4/8/8/1N3N2/PPPPPPPP/B1QB1RKR w FHfh - 0 1", {22, 558, 12501, 339129}},
    {"q2brrk1/ppp1pppp/1n1pbn2/8/8/1N1N1P2/PPPPP1PP/1QBB1RKR w FH - 0 1", {25, 752, 18947, 559201}},
    {"3qrnkr/bppbpppp/2n5/p2P4/4B3/3QN1N1/PP1PPPPP/2B1R1KR b EHeh - 0 1", {30, 1065, 32737, 1156852}},
    {"r2qkb1r/pbpppppp/1pn2n2/8/8/2N3PN/PPPPPPBP/B1RQK2R b CHh - 0 1", {28, 809, 23762, 681562}},
    {"1rqbkrb1/ppppppp1/1n6/7p/3P3n/1N4N1/PPPQPPPP/1R1BKRB1 w BFbf - 0 1", {29, 633, 17805, 420019}},
    {"rbq1brk1/pppppppp/2n3n1/8/8/2N1P1N1/PPPP1PPP/RBQ1BKR1 w AG - 0 1", {26, 594, 15354, 366245}},
    {"brkq2rb/pppppppp/2B1nn2/2N5/1P4P1/4N3/P1PPPP1P/BRK1Q1R1 w BGbg - 0 1", {51, 1257, 60374, 1525282}},
    {"rkb1rb2/pppppppq/2n3n1/7p/7P/1P4N1/PNPPPPP1/RKB1RBQ1 w AEae - 0 1", {22, 506, 11911, 300272}},
    {"rkr1q1bb/pppppppp/3n4/2n5/1P6/5N2/PNPPPPPP/RKR2QBB b ACac - 0 1", {26, 693, 19063, 502913}},
    {"bb2qrkr/ppppp1pp/2nn1p2/8/5Q2/2NP1N2/PPP1PPPP/BB3RKR w FHfh - 0 1", {43, 1215, 48769, 1409956}},
    {"b2b1rkr/ppqpppp1/1n1n4/2p4p/2P5/3P1N2/PP1NPPPP/BQ1B1RKR w FHfh - 0 1", {24, 622, 16344, 458448}},
    {"q1bb1rkr/pppppppp/3n4/4n3/8/1N3N2/PPPPPPPP/Q1BB1RKR w FHfh - 0 1", {22, 563, 12707, 340455}},
    {"b1rqkbnr/pppppBpp/n7/8/8/2P1P3/PP1P1PPP/BNRQK1NR b CHch - 0 1", {1, 28, 584, 16966, 390209}},
    {"1r4k1/8/8/8/8/8/8/R5KR w AH - 0 1", {25, 353, 8790, 130153}},
    {"4k3/8/8/8/8/8/8/RK5R w AH - 0 1", {25, 106, 2922, 16052, 465855}},
    {"4k3/8/8/8/8/8/8/rR1K4 w B - 0 1", {7, 84, 1190, 18483, 299776}},
    {"rk4r1/8/8/8/8/8/8/RK4R1 b AGag - 0 1", {23, 442, 10065, 218225}},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BGbg - 0 1", {25, 525, 12297, 272627}},
};

TEST_F(Perft, Chess960Positions) {
  config conf;
  // Must be set before parsing, since the flag is handed to the parser. The rows name castling
  // rights by rook file, such as HFhf for rooks on h and f.
  conf.chess960 = true;
  for (const perft_case& entry : chess960_cases) {
    const position p = parse_fen_or_abort(conf.chess960, entry.fen);
    // No cap on the count here, so every listed depth runs, up to 1525282 moves in one row.
    for (unsigned depth = 1; depth <= entry.expected.size(); ++depth) {
      SCOPED_TRACE(std::string(entry.fen) + " depth " + std::to_string(depth));
      EXPECT_EQ(count(perft_mode::all, p, depth), entry.expected[depth - 1]);
      // Split mode stops at depth 3 to save time: the first row compares 20, 400 and 9006 in both
      // modes, but 201143 in the other mode only.
      if (depth <= 3) {
        EXPECT_EQ(count(perft_mode::split, p, depth), entry.expected[depth - 1]);
      }
    }
  }
}

// Positions where the rules are easy to get wrong, with counts from the same independent engine:
// en passant that blocks a diagonal check, castling that checks along the back rank.
TEST_F(Perft, EdgePositions) {
  const config conf;
  // First row: the bishop on f8 checks the king on a3, and the 5 moves are four king steps plus
  // exd6, which lands on the checking diagonal. Second row: 3 king moves, 9 rook moves and
  // castling make 13, and castling puts the rook on f1, where it checks the king on c1.
  const perft_case cases[] = {
      {"5b2/8/8/3pP3/8/K7/8/7k w - d6 0 1", {5, 51, 301}},
      {"8/8/8/8/8/8/8/2k1K2R w K - 0 1", {13, 38, 639}},
  };
  for (const perft_case& entry : cases) {
    const position p = parse_fen_or_abort(conf.chess960, entry.fen);
    for (unsigned depth = 1; depth <= entry.expected.size(); ++depth) {
      SCOPED_TRACE(std::string(entry.fen) + " depth " + std::to_string(depth));
      EXPECT_EQ(count(perft_mode::all, p, depth), entry.expected[depth - 1]);
      EXPECT_EQ(count(perft_mode::split, p, depth), entry.expected[depth - 1]);
    }
  }
}

TEST_F(Perft, VerboseRunOutput) {
  const position start;
  testing::internal::CaptureStderr();
  // Two counts are listed but three plies are asked for: 20 matches, 0 leaves 400 unjudged, and
  // ply 3 has no entry at all.
  perft_run(perft_mode::all, start, {20, 0}, 3, true);
  const std::string output = testing::internal::GetCapturedStderr();
  // This is a regular expression, so the literal parentheses are escaped. Timings differ between
  // runs and match as digits only, and the moves per second line may be absent.
  const std::string block =
      "Calculating number of possible moves in 1 plies:\n"
      "Moves:     20 \\(pass\\)\n"
      "Took:      [0-9]+ ms\n"
      "Time/move: [0-9]+\\.[0-9] ns\n"
      "(Moves/s:   [0-9]+\n)?\n"
      // An expected count of 0 is not checked, and no " (pass)" unless the count matches.
      "Calculating number of possible moves in 2 plies:\n"
      "Moves:     400\n"
      "Took:      [0-9]+ ms\n"
      "Time/move: [0-9]+\\.[0-9] ns\n"
      "(Moves/s:   [0-9]+\n)?\n"
      "Calculating number of possible moves in 3 plies:\n"
      "Moves:     8902\n"
      "Took:      [0-9]+ ms\n"
      "Time/move: [0-9]+\\.[0-9] ns\n"
      "(Moves/s:   [0-9]+\n)?\n";
  // The whole output has to match, so an extra or missing line fails too.
  EXPECT_TRUE(testing::internal::RE::FullMatch(output, block)) << output;
}

TEST_F(Perft, NoLegalMoveCountsZero) {
  const config conf;
  // Back-rank mate: the rook on a8 checks along the open rank and covers g8, while Black's own
  // pawns fill g7 and h7.
  const position mate = parse_fen_or_abort(conf.chess960, "R6k/6pp/8/8/8/8/8/6K1 b - - 0 1");
  testing::internal::CaptureStderr();
  // The depth argument is 0, yet ply 2 is expected below, so the run follows the list of counts.
  perft_run(perft_mode::split, mate, {0, 0}, 0, true);
  const std::string output = testing::internal::GetCapturedStderr();
  // With zero moves there is no time per move to print.
  EXPECT_EQ(output.find("Time/move"), std::string::npos) << output;
  // A listed 0 still earns the pass mark when the count is 0 as well. This is a plain text search,
  // so the parentheses stay unescaped.
  EXPECT_NE(output.find("in 2 plies:\nMoves:     0 (pass)\n"), std::string::npos) << output;
}

TEST_F(Perft, WrongCountAborts) {
  const position start;
  // The death test runs the statement in a child process, so the abort does not end the test
  // program. Ply 1 matches its 20, then ply 2 counts 400 against 401, and the message must appear
  // even though verbose output is off.
  EXPECT_DEATH(perft_run(perft_mode::split, start, {20, 401}, 0, false), "FAIL! Expected 401 moves\\.");
}

}  // namespace
}  // namespace varnik
