/*
 * Checks the printed evaluation as text: layout, figures, which rows appear, and agreement with
 * evaluate(). Each test gets a fresh fixture and so an empty pawn table, which makes its first
 * report a computation from scratch and later ones on the same position table hits. The report
 * counts from White's side while evaluate() counts for the side to move, so comparisons must flip
 * the sign when Black moves.
 */
#include "eval/evaluation_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "tests/eval/eval_test_support.h"

namespace varnik {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline yields no extra empty line after a final newline, so back() is the last printed line,
  // and a missing final newline has to be tested separately.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class EvaluationReport : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::init_all_tables();
    // A fatal failure here keeps the test body from running without a table.
    ASSERT_TRUE(table.set_size(1, false));
  }
  pawn_structure_hash_table table;
  pawn_structure_hash_table_stats counts;
  pawn_table_access pawns{&table, counts};
};

TEST_F(EvaluationReport, StartPositionLineForLine) {
  // Both sides match in every row but the last, so only the side-to-move bonus reaches the total.
  // Material is pieces plus eight pawns: 3724 + 8 * 77 = 4340 midgame, 3910 + 8 * 80 = 4550
  // endgame.
  const std::vector<std::string> expected = {
      "                    |    White    |    Black    |       Total",
      "         Term       |   MG   EG   |   MG   EG   |   MG   EG  Scaled",
      "===================================================================",
      "           Material |  4340  4550 |  4340  4550 |     0     0     0",
      "                PST |             |             |     0     0     0",
      "     Pawn structure |    88     8 |    88     8 |     0     0     0",
      "        Pawn shield |    93    12 |    93    12 |     0     0     0",
      "       King tropism |    24     8 |    24     8 |     0     0     0",
      "           Mobility |   -45  -167 |   -45  -167 |     0     0     0",
      "     Center control |    16     4 |    16     4 |     0     0     0",
      "       Trapped rook |   -16     0 |   -16     0 |     0     0     0",
      "      Double bishop |    52    33 |    52    33 |     0     0     0",
      "       Side to move |     9     0 |     0     0 |     9     0     9",
      "===================================================================",
      "              Total |             |             |     9     0     9",
  };
  const std::string report = evaluation_report(pawns, position());
  EXPECT_EQ(lines_of(report), expected);
  EXPECT_EQ(report.back(), '\n');
  for (const std::string& line : lines_of(report)) {
    // The first heading line is exempt: it ends after "Total" and is not padded to the full width.
    if (line.rfind("                    |", 0) != 0) {
      EXPECT_EQ(line.size(), 67u) << line;
    }
  }
}

TEST_F(EvaluationReport, SameFiguresFromTheTableAsFromScratch) {
  const position start;
  const std::string cold = evaluation_report(pawns, start);
  EXPECT_EQ(evaluation_report(pawns, start), cold);  // second run hits the pawn table
  pawn_structure_hash_table none;
  // This table was never given a size, so the pawn terms must come out the same without storage.
  EXPECT_EQ(evaluation_report({&none, counts}, start), cold);
}

TEST_F(EvaluationReport, StartPositionEvaluatesToTheSideToMoveBonus) {
  EXPECT_EQ(evaluate(pawns, position()), 9);
  // With Black to move the bonus is still +9; a value from White's side would be -9.
  EXPECT_EQ(evaluate(pawns, testing_support::from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1")), 9);
}

TEST_F(EvaluationReport, KnownEndingPrintsOnlyItsValue) {
  const position p = testing_support::from_fen("8/5K2/6R1/2r5/1k6/8/8/8 w - - 0 1");
  std::int16_t value = 0;
  ASSERT_TRUE(endgame_evaluation(p, value));
  EXPECT_EQ(evaluation_report(pawns, p), "Endgame: " + std::to_string(value) + "\n");
}

TEST_F(EvaluationReport, ImbalanceAndSilentTermsFollowTheirRules) {
  // White has an extra knight: an Imbalance line appears, Absolute pins stays away.
  const position p = testing_support::from_fen("r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const std::string report = evaluation_report(pawns, p);
  // The search text stops before the Scaled column, so it does not depend on the phase.
  EXPECT_NE(report.find("          Imbalance |             |             |    57    31"), std::string::npos) << report;
  EXPECT_EQ(report.find("Absolute pins"), std::string::npos);
  // The PST row is printed even when its totals are zero, whereas Imbalance is left out when
  // material is equal.
  EXPECT_NE(evaluation_report(pawns, position()).find("PST"), std::string::npos);
  EXPECT_EQ(evaluation_report(pawns, position()).find("Imbalance"), std::string::npos);
}

TEST_F(EvaluationReport, TotalLineMatchesEvaluate) {
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4",
      "6k1/5ppp/8/8/8/8/1B3PPP/6K1 w - - 0 1",
  };
  for (const char* fen : fens) {
    const position p = testing_support::from_fen(fen);
    const std::vector<std::string> lines = lines_of(evaluation_report(pawns, p));
    ASSERT_FALSE(lines.empty());
    const std::string& total = lines.back();
    // Scaled is the last column, right-aligned, so the final five characters hold the number and
    // stoi skips the leading blanks.
    const int scaled = std::stoi(total.substr(total.size() - 5));
    const int expected = p.side_to_move == white ? evaluate(pawns, p) : -evaluate(pawns, p);
    EXPECT_EQ(scaled, expected) << fen;
  }
}

}  // namespace
}  // namespace varnik
