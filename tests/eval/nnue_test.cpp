/*
 * Follows a network from the bytes of its file to the score the search sees. Small generated
 * networks are loaded, damaged in chosen places and evaluated against reference numbers. Random
 * games then compare three ways to the same hidden sums: updating from the parent position,
 * computing afresh, and the plain integer code. The stack that a search drives ply by ply is held
 * to the fresh evaluation too. The random generators have fixed seeds, so a failing game and ply
 * can be repeated.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chess/make_move.h"
#include "chess/random_generator.h"
#include "eval/evaluate.h"
#include "eval/nnue_accumulator.h"
#include "eval/nnue_default.h"
#include "eval/nnue_network.h"
#include "eval/nnue_stack.h"
#include "movegen/movegen.h"
#include "tests/eval/eval_test_support.h"
#include "tests/eval/nnue_test_network.h"

namespace varnik {
namespace {

using testing_support::from_fen;
using testing_support::test_network_file;

// A load error is recorded as a failure but does not stop the caller, which may get a null network
// and has to check before using it.
std::shared_ptr<const nnue_network> loaded(const std::vector<std::uint8_t>& bytes) {
  const network_load result = load_network(bytes);
  EXPECT_EQ(result.error, "");
  return result.network;
}

// Writes the low byte first: 288 becomes the bytes 32, 1, 0, 0. The four bytes must lie inside the
// file, and the checksum is left as it was.
void put_u32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Offsets of the first value of each block in a file of hidden width h and one bucket.
constexpr std::size_t feature_weights_at = 36;
// The blocks follow the 36 header bytes without gaps. For h = 256 the weights take 2 * 768 * 256 =
// 393216 bytes, so the feature biases start at 393252, the output weights at 393764 and the output
// biases at 394788.
std::size_t feature_biases_at(int h) { return feature_weights_at + 2 * 768 * static_cast<std::size_t>(h); }
std::size_t output_weights_at(int h) { return feature_biases_at(h) + 2 * static_cast<std::size_t>(h); }
// Four bytes per hidden unit are two 16-bit output weights. The offset holds for one bucket only,
// as further buckets would lengthen the block.
std::size_t output_biases_at(int h) { return output_weights_at(h) + 4 * static_cast<std::size_t>(h); }

TEST(NetworkFile, BuiltInNetworkLoads) {
  const network_load built_in = load_network(default_network_bytes());
  ASSERT_EQ(built_in.error, "");
  EXPECT_EQ(built_in_network()->hidden, built_in.network->hidden);
  EXPECT_EQ(network_for_settings(false, "").network, nullptr);
  // The shared pointers themselves are compared: the settings must hand out the one built-in
  // network, not load a second copy of it.
  EXPECT_EQ(network_for_settings(true, "").network, built_in_network());
}

TEST(NetworkFile, EveryShapeInRangeLoads) {
  // 256 and 1024 are the ends of the accepted range and 288 is the next step of 32 above the lower
  // end; 1 and 8 are the fewest and most buckets.
  for (int hidden : {256, 288, 1024}) {
    for (int buckets : {1, 8}) {
      const auto net = loaded(test_network_file(hidden, buckets));
      ASSERT_NE(net, nullptr);
      EXPECT_EQ(net->hidden, hidden);
      EXPECT_EQ(net->buckets, buckets);
      EXPECT_EQ(test_network_file(hidden, buckets).size(), network_file_size(hidden, buckets));
    }
  }
}

// Each bad file is refused with a line that says why; nothing is read outside the bytes (the
// sanitizer builds would tell).
TEST(NetworkFile, BadFilesAreRefusedWithTheirReason) {
  constexpr int h = 256;
  const std::vector<std::uint8_t> good = test_network_file(h, 1);
  struct bad_case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  // Works on a copy of the good file and seals it again after the change. Otherwise a file with a
  // changed field would also have a wrong checksum, and the test could not tell which of the two
  // was refused. The checksum case passes false for just that.
  auto with = [&](auto change, bool reseal = true) {
    std::vector<std::uint8_t> file = good;
    change(file);
    if (reseal) testing_support::network_writer::seal(file);
    return file;
  };
  // Shortened files are not sealed again: their length has to give them away before any checksum
  // is looked at.
  auto cut = [&](std::size_t size) {
    return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(size));
  };
  auto field = [&](std::size_t offset, std::uint32_t value) {
    return with([=](std::vector<std::uint8_t>& f) { put_u32(f, offset, value); });
  };
  // The cast to unsigned before the shift keeps the bit pattern of negative values: -993 is 0xFC1F
  // and is stored as 0x1F, 0xFC.
  auto int16_at = [&](std::size_t offset, std::int16_t value) {
    return with([=](std::vector<std::uint8_t>& f) {
      f[offset] = static_cast<std::uint8_t>(value);
      f[offset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
    });
  };
  // Sealed after the extra byte was added, so that the length is the only thing wrong with it.
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  testing_support::network_writer::seal(longer);

  // The limits are tried one step outside: 993 for 992, 2049 for 2048, 2^29 + 1 for 2^29. A bias
  // and 32 piece weights of 992 add up to 33 * 992 = 32736, which still fits 16 bits. The width
  // 2^32 - 32 is a multiple of 32 that could wrap a size computed in 32 bits, so it must be
  // refused as a width. Widths and bucket counts that are valid but too large for the file show up
  // as a truncated file.
  const std::vector<bad_case> cases = {
      {"empty", {}, "too short"},
      {"inside the magic", cut(3), "too short"},
      {"inside the header", cut(35), "too short"},
      {"after the header", cut(36), "truncated: 36 bytes"},
      {"inside the weights", cut(good.size() / 2), "truncated"},
      {"inside the checksum", cut(good.size() - 1), "truncated"},
      {"a byte too many", longer, "too long"},
      {"wrong magic", with([](std::vector<std::uint8_t>& f) { f[0] = 'X'; }), "not a network file"},
      {"version 2", field(4, 2), "version 2"},
      {"767 inputs", field(8, 767), "767 inputs"},
      {"hidden 0", field(12, 0), "hidden width 0"},
      {"hidden 224", field(12, 224), "hidden width 224"},
      {"hidden 300", field(12, 300), "hidden width 300"},
      {"hidden 1056", field(12, 1056), "hidden width 1056"},
      {"hidden 2^32 - 32", field(12, 0xffffffe0u), "hidden width"},
      {"no bucket", field(16, 0), "0 output buckets"},
      {"nine buckets", field(16, 9), "9 output buckets"},
      {"hidden 288 in a file of 256", field(12, 288), "truncated"},
      {"two buckets in a file of one", field(16, 2), "truncated"},
      {"activation 1", field(20, 1), "unknown activation 1"},
      {"QA 127", field(24, 127), "QA 127"},
      {"QB 128", field(28, 128), "QB 128"},
      {"scale 600", field(32, 600), "scale 600"},
      {"checksum", with([](std::vector<std::uint8_t>& f) { f[100] ^= 1; }, false), "checksum mismatch"},
      {"feature weight 993", int16_at(feature_weights_at + 2 * 1000, 993), "feature weight or bias beyond 992"},
      {"feature weight -993", int16_at(feature_weights_at, -993), "feature weight or bias beyond 992"},
      {"feature bias 993", int16_at(feature_biases_at(h) + 2 * 7, 993), "feature weight or bias beyond 992"},
      {"output weight 2049", int16_at(output_weights_at(h) + 2 * 3, 2049), "output weight beyond 2048"},
      {"output weight -32768", int16_at(output_weights_at(h), -32768), "output weight beyond 2048"},
      {"output bias 2^29 + 1", field(output_biases_at(h), (1u << 29) + 1), "output bias beyond 2^29"},
      {"output bias -2^31", field(output_biases_at(h), 0x80000000u), "output bias beyond 2^29"},
  };
  // A refusal has to leave no network behind, name its own reason and stay on one line. The reason
  // is searched for as a part of the message, so the wording around it may change.
  for (const bad_case& c : cases) {
    const network_load result = load_network(c.bytes);
    EXPECT_EQ(result.network, nullptr) << c.name;
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.name << ": " << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << c.name;
  }
  // The largest values allowed load.
  EXPECT_NE(loaded(int16_at(feature_weights_at, -992)), nullptr);
  // The limit itself is allowed, so the comparisons in the loader must be strict.
  EXPECT_NE(loaded(int16_at(output_weights_at(h), 2048)), nullptr);
  EXPECT_NE(loaded(field(output_biases_at(h), 1u << 29)), nullptr);
}

TEST(NetworkFile, FileErrorsNameTheFile) {
  const network_load missing = load_network_file("/nonexistent/net.vnn");
  EXPECT_EQ(missing.network, nullptr);
  EXPECT_EQ(missing.error, "cannot open the network file /nonexistent/net.vnn");
  // Four bytes are written, as fputs leaves out the terminating zero. They would fill the first
  // header field, yet the file must be refused for its length, with the path in front of the
  // loader's message.
  const std::string path = ::testing::TempDir() + "varnik_short.vnn";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("VNNU", file);
  std::fclose(file);
  const network_load short_file = network_for_settings(true, path);
  EXPECT_EQ(short_file.network, nullptr);
  EXPECT_EQ(short_file.error, "network file " + path + ": too short for a network file (4 bytes)");
  std::remove(path.c_str());
}

// The trainer's numpy evaluator (tools/nnue/eval_fen.py) on test_network_file(288, 8, 31), whose
// file these tests write, gave these centipawns from the side to move.
TEST(NetworkEvaluation, MatchesTheTrainersIntegerEvaluation) {
  // The reference values belong to exactly this width, bucket count and seed. Changing how
  // test_network_file generates its weights makes the whole table stale.
  const auto net = loaded(test_network_file(288, 8, 31));
  ASSERT_NE(net, nullptr);
  struct expected_case {
    const char* fen;
    int centipawns;
  };
  // The last two rows are one position with colours and ranks flipped and the other side to move.
  // Both give -2176, because the value is seen from the side to move.
  const expected_case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -6211},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", -4240},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", -10472},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", -5048},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", -5669},
      {"2r3k1/1q3pp1/p3p2p/1p1nP3/3P4/P1rB1Q1P/1P3PP1/R4RK1 b - - 1 24", -2662},
      {"r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/R4R1K w - - 0 14", 7673},
      {"3r1rk1/p4ppp/1qp1b3/4P3/1n6/2N2Q2/PP3PPP/R1B2RK1 w - - 0 18", -9613},
      {"2r3k1/pp3ppp/4p3/8/8/1P6/P4PPP/2R3K1 w - - 0 1", -9895},
      {"8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1", -1723},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", -3970},
      {"8/p7/1p1k4/1P6/P2K4/8/8/8 b - - 0 1", 267},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", -3257},
      {"8/8/4k3/8/2p5/8/2PK4/8 w - - 0 1", 76},
      {"8/8/8/4k3/8/4K3/4P3/8 b - - 0 1", 892},
      {"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", -132},
      {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", -2176},
      {"8/8/3k4/8/8/4K3/8/8 b - - 0 1", -2176},
  };
  for (const expected_case& c : cases) EXPECT_EQ(network_evaluation(*net, from_fen(c.fen)), c.centipawns) << c.fen;
}

// Random games from positions with every kind of move: both castlings (Chess960 too), en passant,
// promotions with and without capture.
const char* const game_starts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "2r1k2r/1P6/8/8/8/8/1p6/R3K1R1 b Qk - 0 1",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    "1rkr3b/1ppn3p/3pB1n1/6q1/R2P4/4N1P1/1P5P/2KRQ1B1 b Dbd - 0 14",
};

// Returns the start and the position after each move, so moves[i] leads from line[i] to line[i +
// 1] and the line is one longer than the moves. It may be shorter than asked for, as a mate or
// stalemate ends it. Moves are appended to the caller's vector, which is not cleared.
std::vector<position> random_line(const char* fen, random_generator& random, int plies,
                                  std::vector<move>* moves = nullptr) {
  config conf;
  // The castling letters HF and Dbd occur only in the last two starts, which need the Chess960
  // reading of castling rights.
  conf.chess960 = std::string(fen).find("HF") != std::string::npos || std::string(fen).find("Dbd") != std::string::npos;
  position p;
  EXPECT_TRUE(parse_fen(conf.chess960, fen, p)) << fen;
  std::vector<position> line{p};
  for (int ply = 0; ply < plies; ++ply) {
    const std::vector<move> legal = calculate_moves(p);
    if (legal.empty()) break;
    // Captures, promotions and castling twice as often as the rest, so that each comes up.
    move m = legal[random.next() % legal.size()];
    // A quiet move is kept only after three quiet draws in a row. En passant lands on an empty
    // square but has its own move type, so it is not drawn again.
    for (int tries = 0; tries < 2 && move_type(m) == move_normal && kind_of(p.board[move_target(m)]) == no_piece;
         ++tries)
      m = legal[random.next() % legal.size()];
    if (moves != nullptr) moves->push_back(m);
    apply_move(p, m);
    line.push_back(p);
  }
  return line;
}

// Compares just the first hidden values for both perspectives; the arrays may be longer than this
// network is wide, and what lies beyond has no meaning for it.
bool same_units(const nnue_accumulator& a, const nnue_accumulator& b, int hidden) {
  for (int perspective : {white, black}) {
    if (std::memcmp(a.values[perspective], b.values[perspective],
                    sizeof(std::int16_t) * static_cast<std::size_t>(hidden)) != 0)
      return false;
  }
  return true;
}

// Every move's update from the parent equals the sums computed afresh, by the vector code and
// by the plain integers alike, and so do the outputs for every bucket and side.
TEST(NetworkAccumulator, UpdatesEqualRefreshesAndVectorEqualsPlain) {
  // random_line calls parse_fen directly instead of from_fen, so the attack and hash tables must
  // be set up here first.
  testing_support::init_all_tables();
  random_generator random(7);
  const auto net = loaded(test_network_file(288, 8, 5));
  ASSERT_NE(net, nullptr);
  int kinds_seen[4] = {};  // normal, castle, en passant, promotion
  for (int game = 0; game < 40; ++game) {
    std::vector<move> moves;
    // Forty games over eight starts play each start five times, with up to 120 moves in a game.
    const std::vector<position> line = random_line(game_starts[game % std::size(game_starts)], random, 120, &moves);
    auto parent = std::make_unique<nnue_accumulator>();
    auto child = std::make_unique<nnue_accumulator>();
    auto fresh = std::make_unique<nnue_accumulator>();
    auto plain = std::make_unique<nnue_accumulator>();
    // The only fresh computation that feeds the chain. From here on each parent is the updated
    // child of the move before, so a small error in one update would be carried along and seen at
    // the next comparison.
    refresh_accumulator(*net, line[0], *parent);
    for (std::size_t i = 0; i < moves.size(); ++i) {
      // The move type sits in the bits from 12 upwards; shifted down it gives an index from 0 to
      // 3.
      ++kinds_seen[move_type(moves[i]) >> 12];
      // The change is taken from the position before the move, while the captured piece is still
      // on the board.
      const nnue_change change = nnue_change_of(line[i], moves[i]);
      update_accumulator(*net, *parent, change, *child);
      refresh_accumulator(*net, line[i + 1], *fresh);
      ASSERT_TRUE(same_units(*child, *fresh, net->hidden)) << "game " << game << " ply " << i;
      // Starts from the same parent as the vector code. The accumulator is then reused for the
      // plain refresh, once this comparison is done.
      update_accumulator_plain(*net, *parent, change, *plain);
      ASSERT_TRUE(same_units(*plain, *fresh, net->hidden)) << "game " << game << " ply " << i;
      refresh_accumulator_plain(*net, line[i + 1], *plain);
      ASSERT_TRUE(same_units(*plain, *fresh, net->hidden)) << "game " << game << " ply " << i;
      for (color side : {white, black}) {
        // Goes through all buckets, not just the one this position would select, so that each set
        // of output weights is compared.
        for (int bucket = 0; bucket < net->buckets; ++bucket)
          ASSERT_EQ(network_output(*net, *fresh, side, bucket), network_output_plain(*net, *fresh, side, bucket));
      }
      // Swapping the pointers makes the child the next parent without copying; the old parent is
      // overwritten by the next update.
      std::swap(parent, child);
    }
  }
  // Without this the test could pass although the random games never castled, promoted or took en
  // passant.
  for (int kind = 0; kind < 4; ++kind) EXPECT_GT(kinds_seen[kind], 0) << "move type " << kind;
}

// The search's way: changes recorded ply by ply, null moves among them, evaluated lazily at
// random plies; each evaluation equals the one computed afresh.
TEST(NetworkAccumulator, StackByPlyEqualsFreshEvaluation) {
  testing_support::init_all_tables();
  random_generator random(11);
  const auto net = loaded(test_network_file(256, 4, 9));
  ASSERT_NE(net, nullptr);
  auto stack = std::make_unique<nnue_stack>();
  // Called before the first use and again after every tenth game. In between, the entries of the
  // previous game remain in the stack, and the new game must not mistake them for its own.
  stack->prepare();
  for (int game = 0; game < 60; ++game) {
    std::vector<position> line =
        random_line(game_starts[game % std::size(game_starts)], random, 1 + static_cast<int>(random.next() % 90));
    // Walk down the line as a search would, from a root that is given, not recorded.
    const int root_ply = static_cast<int>(random.next() % 3);
    // The root starts at ply 0, 1 or 2 and nothing is recorded for it, so the stack has to manage
    // when the chain of changes has no recorded beginning.
    position p = line[0];
    int ply = root_ply;
    for (std::size_t next_index = 1; next_index < line.size(); ++next_index, ++ply) {
      // About one position in three is evaluated on the way. The changes in between stay pending,
      // and a later evaluation has to catch up over several plies at once.
      if (random.next() % 3 == 0) {
        EXPECT_EQ(stack->evaluate(*net, ply, p), network_evaluation(*net, p)) << "game " << game << " ply " << ply;
      }
      const position& next = line[next_index];
      // The line was built without its moves, so the move is found again by trying the legal ones
      // until the hash matches the next position.
      move made = no_move;
      for (move m : calculate_moves(p)) {
        position child = p;
        apply_move(child, m);
        if (child.hash == next.hash) made = m;
      }
      ASSERT_NE(made, no_move);
      if (random.next() % 8 == 0) {
        // A null move from the line's position: the same inputs, the other side to move.
        position passed = p;
        make_null_move(passed, 0);
        // Uses the same ply as the real move recorded below, as a search does that tries the null
        // move first. The later record must replace this one completely.
        stack->record_null_move(*net, ply + 1, p, passed.hash);
        EXPECT_EQ(stack->evaluate(*net, ply + 1, passed), network_evaluation(*net, passed));
      }
      // Needs the position before the move and the hash after it, so it has to come before p moves
      // on.
      stack->record_move(*net, ply + 1, p, made, next.hash);
      p = next;
    }
    // Evaluates the end of the line, where the last changes may still be pending.
    EXPECT_EQ(stack->evaluate(*net, ply, p), network_evaluation(*net, p));
    if (game % 10 == 9) stack->prepare();
  }
}

TEST(NetworkEvaluation, SearchScoresStayBelowTheWonEndings) {
  // Network scores are cut off at 19999 on either side, just under 20000, while small ones such as
  // -37 pass unchanged. Without the cut a large output could outrank an ending known to be won.
  EXPECT_EQ(bounded_network_score(100000), 19999);
  EXPECT_EQ(bounded_network_score(-100000), -19999);
  EXPECT_EQ(bounded_network_score(-37), -37);
  pawn_structure_hash_table_stats counts;
  // Without a network, evaluate_with must give the same value as evaluate; with one, the bounded
  // network score.
  EXPECT_EQ(evaluate_with(nullptr, {nullptr, counts}, position()), evaluate({nullptr, counts}, position()));
  EXPECT_EQ(evaluate_with(built_in_network().get(), {nullptr, counts}, position()),
            bounded_network_score(network_evaluation(*built_in_network(), position())));
}

}  // namespace
}  // namespace varnik
