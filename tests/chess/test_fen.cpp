/*
 * Checks how chess positions are read from FEN text, written back, mirrored and tested for
 * consistency. One fixture helper expects success and returns the position; the other turns the
 * outcome into a string to compare with a message. Both store the Chess960 mode in the fixture's
 * config, so a later write uses the mode of the last parse. The table of rejected texts serves
 * both as a list of cases and as a source of the messages that randomly damaged texts may produce.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "chess/fen.h"
#include "chess_tables.h"
#include "shell/config.h"

namespace varnik {
namespace {

constexpr const char* start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The kings stand on g1 and g8 between rooks on the f and h files, so the rights HFhf parse only
// in Chess960 mode; in standard mode the same text is one of the rejected rows.
constexpr const char* chess960_fen = "bqnb1rkr/p2p1ppp/1p3n2/2p1p3/8/1NPN4/PPBPPPPP/BQ3RKR w HFhf c6 0 5";

class FenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }

  // Returns "accepted" on success and otherwise the parser's message, so no parser message may
  // consist of that word alone. The position is dropped; a caller that needs it must parse again.
  std::string parse_error(std::string_view fen, bool chess960 = false) {
    conf.chess960 = chess960;
    position p;
    std::string error;
    if (parse_fen(conf.chess960, fen, p, &error)) return "accepted";
    return error;
  }

  // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so a failed
  // parse is reported and the test goes on with whatever is in p.
  position parse(std::string_view fen, bool chess960 = false) {
    conf.chess960 = chess960;
    position p;
    std::string error;
    EXPECT_TRUE(parse_fen(conf.chess960, fen, p, &error)) << fen << ": " << error;
    return p;
  }

  config conf;
};

struct rejected_fen {
  const char* fen;
  const char* message;
  // The mode is part of the case: right B with rooks on a1, b1 and h1 is rejected in standard mode
  // but accepted in Chess960.
  bool chess960;
};

// A text with several faults fixes which check comes first: row 44 adds up to eight squares, yet
// the second digit is what it fails on. A message that loses its last row here also leaves the
// permitted list in GarbageNeverCrashes, unless it is added there by hand.
const rejected_fen rejected_fens[] = {
    {"", "String too short to be a legal FEN.", false},
    {"4k3/8/8/8/8/8/8/4K3 w -", "String too short to be a legal FEN.", false},
    {"   \t\n  ", "String too short to be a legal FEN.", false},
    {"4k3/8/8/8/8/8/8/4K3 x - -", "Invalid side-to-move.", false},
    {"4k3/8/8/8/8/8/8/4K3 white - -", "Invalid side-to-move.", false},
    {"4k3/8/8/8/8/8/8/4K3 w - e4", "Invalid en-passant square.", false},
    {"4k3/8/8/8/8/8/8/4K3 w - e33", "Invalid en-passant square.", false},
    {"4k3/8/8/8/8/8/8/4K3 w - i6", "Invalid en-passant square.", false},
    {"4k3/8/8/8/8/8/8/4K3 w - 6e", "Invalid en-passant square.", false},
    // The side is checked before the en-passant square, and that before the board.
    {"4k3/8/8/9/8/8/8/4K3 x - e4", "Invalid side-to-move.", false},
    {"4k3/8/8/9/8/8/8/4K3 w - e4", "Invalid en-passant square.", false},
    {"4k3/8/8/9/8/8/8/4K3 w - -", "Invalid character in a row.", false},
    {"4k3/8/8/0/8/8/8/4K3 w - -", "Invalid character in a row.", false},
    {"4k3/8/8/x7/8/8/8/4K3 w - -", "Invalid character in a row.", false},
    {"4k3/8/8/\xc3\xa9/8/8/8/4K3 w - -", "Invalid character in a row.", false},
    {"4k3/8/8/44/8/8/8/4K3 w - -", "Two concecutive numbers denoting free squares in same row.", false},
    {"4k3/8/8/P8/8/8/8/4K3 w - -", "Less than eight squares specified in a row.", false},
    {"4k3/8/8/7/8/8/8/4K3 w - -", "Less than eight squares specified in a row.", false},
    {"4k3/8/8/8P/8/8/8/4K3 w - -", "More than eight squares specified in a row.", false},
    {"4k3/8/8/8/8/8/8/4K3/8 w - -", "More than eight rows given.", false},
    // A board that ends early and is no position for it: what is missing is the reason.
    {"4k3/8/8/8/8/8 w - -", "Less than eight rows given.", false},
    {"8/8/8/8 w - -", "Less than eight rows given.", false},
    {"4k3/8/8/8/8/8/8/3 w - -", "Less than eight squares specified in a row.", false},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx -", "Invalid castling rights.", false},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ-q -", "Invalid castling rights.", false},
    {"4k3/8/8/8/8/8/8/8 w - -", "White king count is not exactly one", false},
    {"4k3/8/8/8/8/8/8/3KK3 w - -", "White king count is not exactly one", false},
    {"8/8/8/8/8/8/8/4K3 w - -", "Black king count is not exactly one", false},
    {"K7/k7/8/8/8/8/8/8 w - -", "Kings next to each other are not allowed", false},
    {"4k3/8/8/8/8/8/8/RR2K2R w ABH -", "white's castling rights include too many sides", true},
    {"4k3/8/8/8/8/8/8/4K1RR w GH -", "white's castling rights do not have king in center", true},
    {"r3k2r/8/8/8/8/8/8/R3K2R w B -", "white's castling rights do not match the rook positions", false},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQc -", "black's castling rights do not match the rook positions", false},
    {"r3k2r/8/8/8/8/8/8/RR2K2R w B -", "white's castling rights on rooks other than A and H file", false},
    {"4k3/8/8/8/8/8/8/KR6 w B -", "white's castling rights do not match the king positions", true},
    {"4k3/8/8/8/8/8/4K3/R6R w AH -", "white's castling rights do not match the king positions", true},
    {chess960_fen, "white's castling rights do not match the king positions", false},
    {"4k3/8/8/8/4P3/8/8/4K3 w - e3", "Enpassant square incorrect", false},
    {"4k3/8/8/3pP3/8/8/8/4K3 b - d6", "Enpassant square incorrect", false},
    {"4k3/4p3/8/4p3/8/8/8/4K3 w - e6", "Incorrect enpassant square, pawn could not have made double-move.", false},
    {"4k3/8/4n3/4p3/8/8/8/4K3 w - e6", "Incorrect enpassant square, pawn could not have made double-move.", false},
    {"4k3/8/8/8/8/8/8/4K3 w - e6", "Incorrect enpassant square, there is no corresponding pawn.", false},
    {"4k3/8/8/4n3/8/8/8/4K3 w - e6", "Incorrect enpassant square, there is no corresponding pawn.", false},
    {"4k3/4r3/8/8/8/8/8/4K3 b - -", "The side not to move is in check.", false},
    {"4k3/8/8/8/8/8/8/4K2R w k -", "black's castling rights do not match the rook positions", false},
};

TEST_F(FenTest, MalformedTextsGiveTheirMessage) {
  for (const rejected_fen& row : rejected_fens) {
    EXPECT_EQ(parse_error(row.fen, row.chess960), row.message) << row.fen;
  }
}

TEST_F(FenTest, StartPositionMatchesInitBoard) {
  const position parsed = parse(start_fen);
  const position initial;
  EXPECT_EQ(parsed.hash, initial.hash);
  EXPECT_EQ(parsed.pawn_hash, initial.pawn_hash);
  EXPECT_EQ(parsed.base_eval, initial.base_eval);
  EXPECT_EQ(parsed.piece_sum, initial.piece_sum);
  EXPECT_TRUE(std::equal(std::begin(parsed.board), std::end(parsed.board), std::begin(initial.board)));
  // Bit n stands for the rook on file n, so the a and h files give 0x01 + 0x80 = 0x81.
  EXPECT_EQ(parsed.castle[white], 0x81);
  EXPECT_EQ(parsed.castle[black], 0x81);
  EXPECT_EQ(initial.material[white].mg + initial.material[black].mg, 7448);
  std::string error;
  EXPECT_TRUE(verify_position(initial, error)) << error;
  // The writer stops after the en-passant field, so the closing 0 1 of start_fen does not come
  // back.
  EXPECT_EQ(position_to_fen(conf.chess960, initial), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

TEST_F(FenTest, AcceptedVariants) {
  const position upper_case_ep = parse("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq E3 0 1");
  // Squares count from a1 = 0 rank by rank, so e3 is 2 * 8 + 4 = 20. The parser keeps the square
  // even though no black pawn can take there.
  EXPECT_EQ(upper_case_ep.enpassant_square, 20);
  EXPECT_EQ(upper_case_ep.side_to_move, black);

  EXPECT_EQ(parse(start_fen).halfmove_clock, 0);
  EXPECT_EQ(parse("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 37 12").halfmove_clock, 37);
  EXPECT_EQ(parse("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq -").side_to_move, white);
  EXPECT_EQ(parse("  4k3/8/8/8/8/8/8/4K3\tB  -   -  ").side_to_move, black);

  // Seven rows leave rank 1 empty.
  const position seven_rows = parse("4k3/8/8/8/8/8/4K3 w - -");
  // The seventh row is rank 2, so its king is on e2, 1 * 8 + 4 = 12.
  EXPECT_EQ(seven_rows.king_pos[white], 12);
  EXPECT_EQ((seven_rows.bitboards[white][all_pieces] | seven_rows.bitboards[black][all_pieces]) & rank_1, 0u);

  // A rook on b1 with right B is Chess960 only.
  EXPECT_EQ(parse("r3k2r/8/8/8/8/8/8/RR2K2R w B -", true).castle[white], 0x02);
}

TEST_F(FenTest, Chess960RightsAreWrittenBackByFile) {
  const position p = parse(chess960_fen, true);
  // The rooks on files f and h set bits 5 and 7: 0x20 + 0x80 = 0xa0.
  EXPECT_EQ(p.castle[white], 0xa0);
  EXPECT_EQ(p.castle[black], 0xa0);
  EXPECT_EQ(p.enpassant_square, 42);
  conf.chess960 = true;
  // The mask does not remember the order of the letters, so HFhf comes back in file order as FHfh.
  EXPECT_EQ(position_to_fen(conf.chess960, p), "bqnb1rkr/p2p1ppp/1p3n2/2p1p3/8/1NPN4/PPBPPPPP/BQ3RKR w FHfh c6");
}

TEST_F(FenTest, KingAndQueenLettersFindTheOutermostRook) {
  // K/Q take the outermost back-rank rook beyond the king.
  const position p = parse("4k3/8/8/8/8/8/8/1R2K1R1 w KQ -", true);
  // Q picks the rook on b1 and K the one on g1, giving 0x02 | 0x40 = 0x42.
  EXPECT_EQ(p.castle[white], (1 << 1) | (1 << 6));
  // With the king off the back rank, K finds the king's square and sets nothing.
  EXPECT_EQ(parse_error("4k3/8/8/8/8/8/4K3/7R w K -"), "accepted");
}

TEST_F(FenTest, WritingBackReproducesTheText) {
  // A text comes back unchanged only if it is already in the writer's form, with rights in the
  // order KQkq and no clock fields.
  const char* texts[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
      "4k3/8/8/8/8/8/8/4K2R b K -",
  };
  for (const char* text : texts) EXPECT_EQ(position_to_fen(conf.chess960, parse(text)), text);
}

TEST_F(FenTest, MirrorSwapsColoursRowsAndEnPassant) {
  // Rows are reversed, letters change case where they stand, and f6 becomes f3; that is why KQkq
  // turns into kqKQ and is not sorted again.
  EXPECT_EQ(mirror_fen("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6"),
            "rnbqkbnr/pppp1ppp/8/8/3PpP2/8/PPP1P1PP/RNBQKBNR B kqKQ f3");
  const position p = parse(mirror_fen("4k3/8/8/8/4P3/8/8/4K3 b - e3"));
  EXPECT_EQ(p.side_to_move, white);
  EXPECT_EQ(p.enpassant_square, 44);
  // The side letter comes out upper case; mirroring it again gives white back.
  EXPECT_EQ(mirror_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"), "r3k2r/8/8/8/8/8/8/R3K2R B kqKQ -");
  EXPECT_EQ(mirror_fen(mirror_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -")), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  // Texts without fields do not break the utility.
  EXPECT_EQ(mirror_fen(""), " B");
  EXPECT_EQ(mirror_fen("8/8"), "8/8 B");
}

// Corruptions that no FEN can produce, each caught by its own check.
TEST_F(FenTest, VerifyCatchesInternalInconsistencies) {
  struct corruption {
    // A plain function pointer, so the lambdas below cannot capture anything.
    void (*apply)(position&);
    const char* message;
  };
  // The entries contradict the start position: the white king is on 4, not 3; square 12 holds a
  // pawn, not a knight; and square 28 is empty.
  const corruption corruptions[] = {
      {[](position& p) { p.king_pos[white] = 3; }, "Internal error: White king position does not match king bitboard"},
      {[](position& p) { p.king_pos[black] = 3; }, "Internal error: Black king position does not match king bitboard"},
      {[](position& p) { p.base_eval.eg += 1; }, "Internal error: Base evaluation mismatch"},
      {[](position& p) { p.pawn_hash ^= 1; }, "Internal error: Pawn hash mismatch"},
      {[](position& p) { p.material[black].mg -= 1; }, "Internal error: Material mismatch"},
      {[](position& p) { p.bitboards[black][all_pieces] ^= 1; }, "Internal error: Bitboard error: Wrong all pieces"},
      {[](position& p) { p.bitboards[white][pawn_control] = 0; }, "Internal error: Pawn control bitboard incorrect"},
      {[](position& p) {
         // Square 1 already holds a white knight, so both colours claim it. Without
         // update_derived, stale derived fields such as the set of all pieces would disagree too,
         // and another check could report first.
         p.bitboards[black][knight] |= square_bit(1);
         update_derived(p);
       },
       "White and black pieces not disjunct"},
      {[](position& p) {
         // Square 8 holds a white pawn, so this time one colour has two piece types on a square.
         p.bitboards[white][knight] |= square_bit(8);
         update_derived(p);
       },
       "Internal error: Bitboards for difference pieces not disjunct"},
      {[](position& p) { p.board[12] = board_byte(white, knight); }, "Board contains wrong data."},
      {[](position& p) { p.board[28] = board_byte(black, pawn); }, "Board contains wrong data."},
      {[](position& p) { p.board[28] = 15; }, "Board contains wrong data."},
      {[](position& p) { p.board[12] = 0; }, "Board contains non-empty square where it should be empty."},
      {[](position& p) { p.piece_sum += 1; }, "Piece sum mismatch."},
      {[](position& p) { p.hash ^= 1; }, "Hash mismatch"},
  };
  for (const corruption& c : corruptions) {
    position p;
    c.apply(p);
    std::string error;
    EXPECT_FALSE(verify_position(p, error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
}

// Arbitrary bytes and damaged FENs: always a clean rejection with one of the fixed messages
// (the sanitizer build checks that nothing reads past the text).
TEST_F(FenTest, GarbageNeverCrashes) {
  std::set<std::string> known;
  for (const rejected_fen& row : rejected_fens) known.insert(row.message);
  // The table has rows for the black messages below only in their white form. Listing one that is
  // already known does no harm, since a set keeps a single copy.
  for (const char* extra :
       {"white's castling rights do not match the king positions", "black's castling rights include too many sides",
        "black's castling rights do not have king in center", "black's castling rights do not match the king positions",
        "black's castling rights on rooks other than A and H file"})
    known.insert(extra);

  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(7);
  const std::string seeds[] = {start_fen, chess960_fen, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                               "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"};
  constexpr char alphabet[] = "pnbrqkPNBRQK0123456789/ -wWbBKQkqabcdefghAH\t\xff\x80";
  for (int i = 0; i < 20000; ++i) {
    std::string text = seeds[random() % std::size(seeds)];
    const int edits = 1 + static_cast<int>(random() % 4);
    // Deletions can empty the text; stopping then also keeps random() % text.size() from dividing
    // by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      // Each fifth text gets raw bytes; the others draw from the alphabet, whose size is cut by
      // one to leave out the closing null.
      const char ch = i % 5 == 0 ? static_cast<char>(random()) : alphabet[random() % (sizeof alphabet - 1)];
      switch (random() % 3) {
        case 0:
          text[at] = ch;
          break;
        case 1:
          text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), ch);
          break;
        default:
          text.erase(at, 1 + random() % 3);
          break;
      }
    }
    for (const bool chess960 : {false, true}) {
      const std::string result = parse_error(text, chess960);
      if (result == "accepted") {
        // parse_error dropped its position, so the text is parsed again to have one to verify.
        position p = parse(text, chess960);
        std::string error;
        EXPECT_TRUE(verify_position(p, error)) << text << ": " << error;
      } else {
        EXPECT_TRUE(known.count(result)) << text << " gave " << result;
      }
    }
  }
  // Huge tokens and a text made of one very long row.
  EXPECT_EQ(parse_error(std::string(100000, '1') + " w - -"),
            "Two concecutive numbers denoting free squares in same row.");
  EXPECT_EQ(parse_error(std::string(100000, '/') + " w - -"), "Less than eight squares specified in a row.");
  const std::string start(start_fen);
  EXPECT_EQ(parse_error(std::string(start).replace(start.find("KQkq"), 4, std::string(100000, 'K') + "x")),
            "Invalid castling rights.");
  EXPECT_EQ(parse_error("4k3/8/8/8/8/8/8/4K3 w - " + std::string(100000, 'e')), "Invalid en-passant square.");
  // A clock too large even for 64 bits does not reject the text; the value becomes 0.
  EXPECT_EQ(parse(std::string(start).replace(start.find(" 0 1"), 4, " 99999999999999999999")).halfmove_clock, 0);
}

}  // namespace
}  // namespace varnik
