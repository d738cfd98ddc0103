/*
 * Checks the packed form of a training sample in three ways: packing and unpacking gives the
 * sample back, a known position gives known bytes, and the text form reads as expected. Positions
 * come from from_fen, while score, result and move number are handed to sample_of separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "chess/fen.h"
#include "datagen/training_record.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

position from_fen(const std::string& fen) {
  testing_support::init_chess_tables();
  position p;
  std::string error;
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value; after a bad FEN the test goes on with whatever p holds.
  EXPECT_TRUE(parse_fen(false, fen, p, &error)) << fen << ": " << error;
  return p;
}

struct record_case {
  const char* fen;
  int score;
  int result;
  int fullmove;
};

TEST(TrainingRecord, PackingRoundTripsEveryField) {
  // The rows reach for the ends of the ranges: scores of 32767 and -32767, move number 65535, a
  // halfmove clock of 99. Some move numbers differ from the FEN's, 300 against 1, which shows that
  // the argument is the one stored.
  const record_case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 1},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", -3210, -1, 300},
      {"4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19", 451, 1, 19},
      {"8/8/8/4k3/8/4K3/4P3/8 w - - 99 70", 32767, 1, 65535},
      {"K7/8/8/8/8/8/8/7k b - - 0 1", -32767, -1, 1},
  };
  for (const record_case& c : cases) {
    const position p = from_fen(c.fen);
    const training_sample sample = sample_of(p, c.score, c.result, c.fullmove);
    const training_sample back = unpack_record(pack_record(sample));
    EXPECT_EQ(back, sample) << c.fen;
    // Compared with the position rather than the sample, so a mistake in sample_of shows too.
    for (square sq = 0; sq < 64; ++sq) EXPECT_EQ(back.board[sq], p.board[sq]) << c.fen << " square " << sq;
    EXPECT_EQ(back.score, c.score) << c.fen;
    EXPECT_EQ(back.result, c.result) << c.fen;
    EXPECT_EQ(back.side_to_move, p.side_to_move) << c.fen;
    EXPECT_EQ(back.fullmove, c.fullmove) << c.fen;
    EXPECT_EQ(back.halfmove_clock, p.halfmove_clock) << c.fen;
  }
}

// The layout the trainer reads, byte by byte, for the start position.
TEST(TrainingRecord, StartPositionBytes) {
  const position p = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 3 12");
  const training_record r = pack_record(sample_of(p, -2, -1, 12));
  // One byte for each rank, from rank 1 up: ranks 1, 2, 7 and 8 are full.
  const std::uint8_t occupancy[8] = {0xff, 0xff, 0, 0, 0, 0, 0xff, 0xff};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r[i], occupancy[i]) << i;
  // a1 rook (3), b1 knight (1); c1 bishop (2), d1 queen (4); e1 king (5) ...
  EXPECT_EQ(r[8], 0x13);
  // Two pieces to a byte, the earlier square in the low half: c1 gives 2 and d1 gives 4, hence
  // 0x42.
  EXPECT_EQ(r[9], 0x42);
  EXPECT_EQ(r[10], 0x25);
  EXPECT_EQ(r[12], 0x00);  // white pawns
  // Empty squares take no room, so a7, the 17th piece, starts byte 8 + 16 / 2 = 16. Black adds 8
  // to the piece code, which makes a pawn 8.
  EXPECT_EQ(r[16], 0x88);  // black pawns
  EXPECT_EQ(r[20], 0x9b);  // a8 rook (11), b8 knight (9)
  EXPECT_EQ(r[22], 0xad);  // e8 king (13), f8 bishop (10)
  // The score -2 is 0xfffe in 16 bits, stored low byte first.
  EXPECT_EQ(r[24], 0xfe);
  EXPECT_EQ(r[25], 0xff);
  // The result -1 as a single signed byte.
  EXPECT_EQ(r[26], 0xff);
  EXPECT_EQ(r[27], 1);
  // The move number, also low byte first: 12, then 0.
  EXPECT_EQ(r[28], 12);
  EXPECT_EQ(r[29], 0);
  EXPECT_EQ(r[30], 3);
  EXPECT_EQ(r[31], 0);
}

TEST(TrainingRecord, TextShowsBoardScoreAndResult) {
  const position p = from_fen("8/8/8/4k3/8/4K3/4P3/8 b - - 5 40");
  EXPECT_EQ(sample_text(sample_of(p, 120, -1, 40)), "8/8/8/4k3/8/4K3/4P3/8 b - - 5 40 score 120 result -1");
}

}  // namespace
}  // namespace varnik
