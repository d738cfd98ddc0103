/*
 * Checks move text in both directions: typed input is parsed into a move, and moves are written as
 * SAN, long form and coordinates. Most tests load a FEN through the fixture, whose configuration
 * selects standard chess or Chess960 for both reading the position and writing coordinates. A
 * table pins the accepted spellings and the three refusal messages, and smaller tests cover
 * disambiguation, padding and castling. The last test joins the two directions by writing legal
 * moves from many positions and parsing them back.
 */
#include "chess/notation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "movegen/move_parser.h"
#include "movegen/movegen.h"
#include "movegen/movegen_self_tests.h"
#include "movegen/notation_self_tests.h"
#include "movegen/san.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

constexpr const char* start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* promotion_fen = "k7/4P3/8/8/8/8/8/K7 w - - 0 1";
constexpr const char* en_passant_fen = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
// Black's pawn on f3 guards e2, so Ke2 is refused, but neither castling path is touched. Each
// white rook also faces a black rook on an open file, which gives two captures on rank 8.
constexpr const char* castling_fen = "r3k2r/8/8/8/8/5p2/8/R3K2R w KQkq - 0 1";
// With the king on f1, g1 empty and the rook on h1, the king can either step to g1 or castle to
// it. In the next position the rook itself stands on g1, so only castling is left.
constexpr const char* chess960_h_fen = "rknbbnrq/pppppppp/8/8/8/8/PPPPPPPP/R1NBBK1R w H - 0 1";
constexpr const char* chess960_g_fen = "rknbbnrq/pppppppp/8/8/8/8/PPPPPPPP/R1NBBKR1 w G - 0 1";

class Notation : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }

  // The mode is read from conf at the time of the call, so a test that wants Chess960 must set the
  // flag before it loads or parses.
  position load(const char* fen) { return parse_fen_or_abort(conf.chess960, fen); }

  // The parsed move in unpadded long form, or the error text.
  std::string parse(const char* fen, std::string_view input) {
    const position p = load(fen);
    move m = no_move;
    std::string error;
    // Capture starts after the position is loaded, so diagnostics holds only what the move parser
    // writes to standard error.
    testing::internal::CaptureStderr();
    const bool ok = parse_move(p, input, m, error);
    diagnostics = testing::internal::GetCapturedStderr();
    if (!ok) return error;
    // The suffix shows the move's type, which the long form may hide: an en passant capture reads
    // e5xd6 like any other pawn capture.
    return move_to_long(p, m, false) + (move_type(m) == move_castle ? " castle" : "") +
           (move_type(m) == move_enpassant ? " ep" : "");
  }

  // Input goes through the parser first, so a wrong result here can come from reading the move as
  // well as from writing it.
  std::string san(const char* fen, const char* input) {
    const position p = load(fen);
    move m = no_move;
    std::string error;
    EXPECT_TRUE(parse_move(p, input, m, error)) << error << ": " << input;
    return move_to_san(p, m);
  }

  // GoogleTest builds a new fixture object for each test, so setting chess960 in one does not
  // carry over to the next.
  config conf;
  // Holds the standard error text of the latest parse call; each call replaces it.
  std::string diagnostics;
};

struct parse_case {
  const char* fen;
  const char* input;
  const char* expected;  // long form of the move, or the message
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of parse_case.
// Failures then show the FEN and the input instead of raw bytes.
void PrintTo(const parse_case& c, std::ostream* out) { *out << c.fen << " \"" << c.input << "\""; }

// Results are compared letter by letter, so these three texts must match the parser's own spelling
// exactly.
constexpr const char* unknown = "Error (unknown command)";
constexpr const char* not_valid = "Illegal move (not valid)";
constexpr const char* ambiguous = "Illegal move (ambigious)";

// The expected message depends on how far the input gets. Text that does not have the shape of a
// move, such as e9 or Nf3+#, is unknown; a readable move that no legal move matches, such as Nxf3
// onto an empty square, is not valid; one that several legal moves match is ambiguous, as e8 is
// without a promotion piece.
const parse_case parse_cases[] = {
    {start_fen, "e4", "e2-e4"},
    {start_fen, "e2e4", "e2-e4"},
    {start_fen, "e2-e4", "e2-e4"},
    {start_fen, "Pe4", "e2-e4"},
    {start_fen, "Nf3", "Ng1-f3"},
    {start_fen, "g1f3", "Ng1-f3"},
    {start_fen, "Ng1-f3", "Ng1-f3"},
    {start_fen, "Ng1f3", "Ng1-f3"},
    {start_fen, "Nf3+", "Ng1-f3"},
    {start_fen, "Nf3#", "Ng1-f3"},
    {start_fen, "N-f3", "Ng1-f3"},
    {start_fen, "Nf3+#", unknown},
    {start_fen, "Nxf3", not_valid},
    {start_fen, "e5", not_valid},
    {start_fen, "Ke2", not_valid},
    {start_fen, "O-O", not_valid},
    {start_fen, "0-0-0", not_valid},
    {start_fen, "e9", unknown},
    {start_fen, "Nxz3", unknown},
    {start_fen, "Nf3f4f5", unknown},
    {start_fen, "e2e4e5", unknown},
    {start_fen, "e2xx4", unknown},
    {start_fen, "", unknown},
    {start_fen, "+", unknown},
    {start_fen, "x", unknown},
    {start_fen, "Qe8=Q", unknown},
    {start_fen, "rnbqkbnr/pppppppp/8/8", unknown},
    {start_fen, "\x01\xff\x7f", unknown},
    {promotion_fen, "e8", ambiguous},
    {promotion_fen, "e7e8", ambiguous},
    {promotion_fen, "Pe8", ambiguous},
    {promotion_fen, "e8Q", "e7-e8=Q"},
    {promotion_fen, "e8=Q", "e7-e8=Q"},
    {promotion_fen, "e8q", "e7-e8=Q"},
    {promotion_fen, "e7e8q", "e7-e8=Q"},
    {promotion_fen, "e8=R", "e7-e8=R"},
    {promotion_fen, "e8N", "e7-e8=N"},
    {promotion_fen, "e8B", "e7-e8=B"},
    {promotion_fen, "e8=b", "e7-e8=B"},
    {promotion_fen, "e7e8b", "e7-e8=B"},
    {promotion_fen, "e7-e8=B+", "e7-e8=B"},
    {promotion_fen, "d8q", not_valid},
    {en_passant_fen, "exd", "e5xd6 ep"},
    {en_passant_fen, "exd6", "e5xd6 ep"},
    {en_passant_fen, "e5d6", "e5xd6 ep"},
    {en_passant_fen, "e5:d6", "e5xd6 ep"},
    {castling_fen, "Kg1", "O-O castle"},
    {castling_fen, "e1g1", "O-O castle"},
    {castling_fen, "e1h1", "O-O castle"},
    {castling_fen, "0-0", "O-O castle"},
    {castling_fen, "O-O-O", "O-O-O castle"},
    {castling_fen, "e1c1", "O-O-O castle"},
    {castling_fen, "Rxa8", "Ra1xa8"},
    {castling_fen, "Rhxh8", "Rh1xh8"},
    {castling_fen, "Rx8", ambiguous},
    {castling_fen, "Ke2", not_valid},
    {castling_fen, "Kxf2", not_valid},
    {"4k3/8/8/8/8/5p2/8/4K1N1 w - - 0 1", "Nf3", "Ng1xf3"},  // a capture need not be marked
};

// Joins the fixture's helpers with one table row as parameter, so each row runs as its own test
// and a failing row does not stop the others.
class NotationParse : public Notation, public testing::WithParamInterface<parse_case> {};

TEST_P(NotationParse, Result) {
  const parse_case& c = GetParam();
  EXPECT_EQ(parse(c.fen, c.input), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, NotationParse, testing::ValuesIn(parse_cases));

TEST_F(Notation, Chess960CastlingInput) {
  conf.chess960 = true;
  // King to g1 is an ordinary step here, and it wins over castling for both Kg1 and f1g1. Castling
  // has to be given as O-O or as the king moving onto its rook, f1h1.
  EXPECT_EQ(parse(chess960_h_fen, "Kg1"), "Kf1-g1");
  EXPECT_EQ(parse(chess960_h_fen, "f1g1"), "Kf1-g1");
  EXPECT_EQ(parse(chess960_h_fen, "f1h1"), "O-O castle");
  EXPECT_EQ(parse(chess960_h_fen, "O-O"), "O-O castle");
  // The king cannot step onto its own rook on g1, so the same two inputs now mean castling.
  EXPECT_EQ(parse(chess960_g_fen, "f1g1"), "O-O castle");
  EXPECT_EQ(parse(chess960_g_fen, "Kg1"), "O-O castle");
}

// A refused move gets its message and nothing else: no trace of the parse before it.
TEST_F(Notation, FailuresWriteOnlyTheirMessage) {
  struct failure_case {
    const char* fen;
    const char* input;
    std::string error;
  } const cases[] = {
      {start_fen, "Nxf3", not_valid},
      {start_fen, "b7b8q", not_valid},
      {promotion_fen, "e8", ambiguous},
      {start_fen, "e9", unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.fen, c.input), c.error) << c.input;
    EXPECT_EQ(diagnostics, "") << c.input;
  }
}

TEST_F(Notation, LongInputs) {
  EXPECT_EQ(parse(start_fen, std::string(100000, 'a')), unknown);
  EXPECT_EQ(parse(start_fen, std::string(100000, '+')), unknown);
  std::string binary;
  // The first byte appended is zero. The string keeps its length of 256 all the same, and the
  // parser receives that length with the view instead of stopping at the zero.
  for (int c = 0; c < 256; ++c) binary += static_cast<char>(c);
  EXPECT_EQ(parse(start_fen, binary), unknown);
}

TEST_F(Notation, DisambiguationTable) {
  // The table check reports on standard output, so its verdict has to be caught there.
  testing::internal::CaptureStdout();
  test_disambiguations(conf);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Checking disambiguations... pass\n");
  // The call is handed the fixture's configuration and must leave it in standard mode for the
  // positions below.
  EXPECT_FALSE(conf.chess960);

  // The four cases go through the rule in order. Knights on e5 and g1 differ by file, giving Ngf3;
  // on e5 and e1 they share the file, so the rank decides, N1f3. With knights on e5, e1 and g1,
  // the one on e1 shares its file with one rival and its rank with the other and needs both, while
  // the one on e5 needs only its rank.
  EXPECT_EQ(san("2K5/8/8/4N3/8/8/8/2k3N1 w - - 0 1", "N1f3"), "Ngf3");
  EXPECT_EQ(san("2K5/8/8/4N3/8/8/8/2k1N3 w - - 0 1", "Ne1f3"), "N1f3");
  EXPECT_EQ(san("2K5/8/8/4N3/8/8/8/2k1N1N1 w - - 0 1", "Ne1f3"), "Ne1f3");
  EXPECT_EQ(san("2K5/8/8/4N3/8/8/8/2k1N1N1 w - - 0 1", "Ne5f3"), "N5f3");
  // Only the pieces that can legally go there count: a pinned rook names nothing.
  EXPECT_EQ(san("4k3/4r3/8/8/8/8/R3R3/4K3 w - - 0 1", "Rb2"), "Rb2");
  // The king on e1 blocks the h1 rook's way to d1, so the a1 rook needs no file letter.
  EXPECT_EQ(san("4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "Rd1"), "Rd1");
  // The file is enough when no rival stands on it, whatever other knights the file holds.
  EXPECT_EQ(san("2K3N1/8/8/4N3/8/8/8/2k3N1 w - - 0 1", "Ng1f3"), "Ngf3");
}

// Standard SAN, as clients read it: the whole target square of a pawn capture, "+" and "#".
TEST_F(Notation, SanForms) {
  const position castling = load(castling_fen);
  // Castling is encoded with the king's own squares, e1 = 4 to g1 = 6 or c1 = 2, and not with the
  // rook's square.
  EXPECT_EQ(move_to_san(castling, encode_move(4, 6, move_castle)), "O-O");
  EXPECT_EQ(move_to_san(castling, encode_move(4, 2, move_castle)), "O-O-O");
  EXPECT_EQ(move_to_san(castling, no_move), "");
  // Check marks follow from the position after the move. A queen on e8 sees the king on a8 along
  // the empty rank, but a knight there does not; castling short in the FEN with Black's king on f8
  // puts the rook on f1 and gives check, so the text is O-O+. With white pawns on c4 and c6, cxd
  // would fit two captures, and only the full target square tells cxd5 from cxd7+.
  const struct {
    const char* fen;
    const char* input;
    const char* expected;
  } cases[] = {
      {castling_fen, "Kd2", "Kd2"},
      {promotion_fen, "e8=Q", "e8=Q+"},
      {promotion_fen, "e8=N", "e8=N"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=N", "exd8=N"},
      {en_passant_fen, "e5d6", "exd6"},
      {"4k3/3p4/2P5/3p4/2P5/8/8/4K3 w - - 0 1", "c4d5", "cxd5"},
      {"4k3/3p4/2P5/3p4/2P5/8/8/4K3 w - - 0 1", "c6d7", "cxd7+"},
      {"4k3/8/8/3pP3/3p4/4P3/8/4K3 w - d6 0 1", "e5d6", "exd6"},
      {"4k3/8/8/3pP3/3p4/4P3/8/4K3 w - d6 0 1", "e3d4", "exd4"},
      {"8/8/8/8/8/2p5/1P6/K6k w - - 0 1", "bxc", "bxc3"},
      {start_fen, "Nc3", "Nc3"},
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "Kxd2", "Kxd2"},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "Rd8", "Rd8#"},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "O-O+"},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "O-O-O", "O-O-O"},
  };
  for (const auto& c : cases) EXPECT_EQ(san(c.fen, c.input), c.expected) << c.fen << ": " << c.input;
}

TEST_F(Notation, LongForms) {
  const position castling = load(castling_fen);
  EXPECT_EQ(move_to_long(castling, encode_move(4, 6, move_castle), false), "O-O");
  // The padded form is 8 characters wide: one for the piece, five for the squares and two for a
  // promotion. A pawn leaves the first place blank, and a move without promotion ends in two
  // spaces.
  EXPECT_EQ(move_to_long(castling, encode_move(4, 6, move_castle), true), "   O-O  ");
  EXPECT_EQ(move_to_long(castling, encode_move(4, 2, move_castle), false), "O-O-O");
  EXPECT_EQ(move_to_long(castling, encode_move(4, 2, move_castle), true), " O-O-O  ");
  EXPECT_EQ(move_to_long(castling, encode_move(0, 56), true), "Ra1xa8  ");
  EXPECT_EQ(move_to_long(castling, encode_move(0, 1), false), "Ra1-b1");
  const position promotion = load(promotion_fen);
  EXPECT_EQ(move_to_long(promotion, encode_promotion(52, 60, rook), true), " e7-e8=R");
  EXPECT_EQ(move_to_long(promotion, encode_promotion(52, 60, rook), false), "e7-e8=R");
  const position en_passant = load(en_passant_fen);
  // Square 36 is e5, 43 is d6 and 44 is e6. The target d6 is empty, so the x has to come from the
  // en passant type.
  EXPECT_EQ(move_to_long(en_passant, encode_move(36, 43, move_enpassant), true), " e5xd6  ");
  EXPECT_EQ(move_to_long(en_passant, encode_move(36, 44), false), "e5-e6");
}

TEST_F(Notation, CoordinateForms) {
  const position castling = load(castling_fen);
  EXPECT_EQ(move_to_coordinates(conf.chess960, castling, encode_move(4, 6, move_castle)), "e1g1");
  EXPECT_EQ(move_to_coordinates(conf.chess960, castling, encode_move(4, 2, move_castle)), "e1c1");
  EXPECT_EQ(move_to_coordinates(conf.chess960, castling, no_move), "");
  const position promotion = load(promotion_fen);
  EXPECT_EQ(move_to_coordinates(conf.chess960, promotion, encode_promotion(52, 60, queen)), "e7e8q");
  EXPECT_EQ(move_to_coordinates(conf.chess960, promotion, encode_promotion(52, 60, knight)), "e7e8n");
  // In Chess960 mode the same encoded move is written with the rook's square as target: e1 to g1
  // becomes e1h1, and e1 to c1 becomes e1a1.
  conf.chess960 = true;
  EXPECT_EQ(move_to_coordinates(conf.chess960, castling, encode_move(4, 6, move_castle)), "e1h1");
  EXPECT_EQ(move_to_coordinates(conf.chess960, castling, encode_move(4, 2, move_castle)), "e1a1");
  const position g_rook = load(chess960_g_fen);
  EXPECT_EQ(move_to_coordinates(conf.chess960, g_rook, encode_move(5, 6, move_castle)), "f1g1");
}

TEST_F(Notation, LegalByGeneration) {
  const position start = load(start_fen);
  EXPECT_TRUE(is_legal_by_generation(start, encode_move(12, 28)));
  // A pawn's step from e2 = 12 to e5 = 36 can be encoded but is never generated, so it must be
  // refused.
  EXPECT_FALSE(is_legal_by_generation(start, encode_move(12, 36)));
  EXPECT_FALSE(is_legal_by_generation(start, no_move));
}

// Every legal move written in each form reads back as itself, in standard chess and Chess960.
TEST_F(Notation, RoundTripsOverManyPositions) {
  std::vector<std::string> fens;
  // The path is relative, so the program has to run from the directory that holds test/. If the
  // file is not found the list stays empty and the size check below fails, before the perft
  // positions are added.
  std::ifstream file("test/testpositions.txt");
  for (std::string line; std::getline(file, line);) fens.push_back(line);
  ASSERT_GT(fens.size(), 100u);
  for (const perft_case& entry : perft_suite()) fens.emplace_back(entry.fen);
  // In several of these the king already stands on g1, so castling short moves only the rook.
  // Others start the king on b1 or f1, or put the rook on the king's target square.
  const std::vector<std::string> chess960_fens = {"bqnb1rkr/p2p1ppp/1p3n2/2p1p3/8/1NPN4/PPBPPPPP/BQ3RKR w HFhf c6 0 5",
                                                  "1r4k1/8/8/8/8/8/8/R5KR w AH - 0 1",
                                                  "4k3/8/8/8/8/8/8/RK5R w AH - 0 1",
                                                  chess960_h_fen,
                                                  chess960_g_fen,
                                                  "rk4r1/8/8/8/8/8/8/RK4R1 b AGag - 0 1"};
  for (const bool chess960 : {false, true}) {
    // Must come before the load below, which reads the castling rights in the mode set here.
    conf.chess960 = chess960;
    for (const std::string& fen : chess960 ? chess960_fens : fens) {
      const position p = load(fen.c_str());
      for (const move m : calculate_moves(p)) {
        for (const std::string& text :
             {move_to_san(p, m), move_to_coordinates(conf.chess960, p, m), move_to_long(p, m, false)}) {
          move parsed = no_move;
          std::string error;
          EXPECT_TRUE(parse_move(p, text, parsed, error)) << fen << ": " << text << ": " << error;
          // Comparing encoded moves and not texts also catches a castling move read back as a
          // plain king step, or a lost promotion piece.
          EXPECT_EQ(parsed, m) << fen << ": " << text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace varnik
