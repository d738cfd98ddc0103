#include "eval/pawn_structure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "eval/pawn_masks.h"
#include "tests/eval/eval_test_support.h"

namespace varnik {
namespace {

using testing_support::explain;
using testing_support::from_fen;

constexpr square sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }
constexpr bitboard bits(std::initializer_list<const char*> names) {
  bitboard set = 0;
  for (const char* name : names) set |= square_bit(sq(name));
  return set;
}

TEST(PawnMasks, EdgeCases) {
  EXPECT_EQ(front_span[white][sq("d4")], bits({"d5", "d6", "d7", "d8"}));
  EXPECT_EQ(front_span[black][sq("d4")], bits({"d3", "d2", "d1"}));
  EXPECT_EQ(passed_span[black][sq("e5")],
            bits({"d4", "e4", "f4", "d3", "e3", "f3", "d2", "e2", "f2", "d1", "e1", "f1"}));
  EXPECT_EQ(attack_span[white][sq("a6")], bits({"b7", "b8"}));
  EXPECT_EQ(attack_span[black][sq("h3")], bits({"g2", "g1"}));
  EXPECT_EQ(connected_span[white][sq("e4")], bits({"d4", "f4", "d3", "f3"}));
  EXPECT_EQ(connected_span[black][sq("a5")], bits({"b5", "b6"}));
  EXPECT_EQ(adjacent_files[sq("a3")], file_a << 1);
  EXPECT_EQ(adjacent_files[sq("e3")], (file_a << 3) | (file_a << 5));
  EXPECT_EQ(distance[sq("a1")][sq("h8")], 7);
  EXPECT_EQ(distance[sq("e4")][sq("f6")], 2);
  EXPECT_EQ(distance[sq("c3")][sq("c3")], 0);
}

TEST(PawnMasks, SquareRule) {
  const bitboard a5 = square_bit(sq("a5"));
  EXPECT_EQ(square_rule[white][white][sq("e8")] & a5, 0u);  // the king needs 4 moves, the pawn 3
  EXPECT_NE(square_rule[white][black][sq("e8")] & a5, 0u);
  EXPECT_EQ(square_rule[white][black][sq("h8")] & square_bit(sq("a2")), 0u);  // two-step first move
  EXPECT_NE(square_rule[white][black][sq("g8")] & square_bit(sq("a2")), 0u);
  // The king beside the pawn takes it when it is to move, whatever the distance to a8.
  EXPECT_NE(square_rule[black][white][sq("g1")] & square_bit(sq("h2")), 0u);
  EXPECT_EQ(square_rule[black][black][sq("a8")] & square_bit(sq("h4")), 0u);
}

struct structure_case {
  const char* fen;
  score white_score;
  score black_score;
  bitboard passed;
};

TEST(PawnStructure, TermsOfSmallStructures) {
  const structure_case cases[] = {
      // Every pawn connected and opposed.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {88, 8}, {88, 8}, 0},
      // d3 is doubled behind d4 and cannot be passed; both are isolated.
      {"4k3/8/8/8/3P4/3P4/8/4K3 w - - 0 1", {-59 - 12, -5 - 4}, {}, bits({"d4"})},
      // e3 is backward (f5 controls e4, d4 is already ahead); d4 is connected and passed.
      {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", {1 - 5, 7 - 1}, {-6, -2}, bits({"d4"})},
      // c4 is a candidate: one sentry (b6), one supporter (b4); b4 is connected and opposed.
      {"4k3/8/1p6/8/1PP5/8/8/4K3 w - - 0 1", {24 + 1 + 11, 34 + 6 + 1}, {-17, -17}, 0},
  };
  for (const structure_case& c : cases) {
    const pawn_structure_result result = evaluate_pawn_structure(from_fen(c.fen));
    EXPECT_EQ(result.white_score, c.white_score) << c.fen;
    EXPECT_EQ(result.black_score, c.black_score) << c.fen;
    EXPECT_EQ(result.passed, c.passed) << c.fen;
  }
}

TEST(PawnStructure, MirroredStructureGivesSwappedScores) {
  const char* fens[] = {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", "4k3/8/1p6/8/1PP5/8/8/4K3 w - - 0 1",
                        "4k3/p1p3pp/1p2p3/3pP3/2PP4/1P4P1/P6P/4K3 w - - 0 1"};
  for (const char* fen : fens) {
    const pawn_structure_result result = evaluate_pawn_structure(from_fen(fen));
    const pawn_structure_result twin = evaluate_pawn_structure(from_fen(mirror_fen(fen)));
    EXPECT_EQ(result.white_score, twin.black_score) << fen;
    EXPECT_EQ(result.black_score, twin.white_score) << fen;
    EXPECT_EQ(popcount(result.passed), popcount(twin.passed)) << fen;
  }
}

TEST(PawnShield, ShieldAndStorm) {
  struct shield_case {
    const char* fen;
    score white_shield;
    score black_shield;
  };
  const shield_case cases[] = {
      {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", {93, 12}, {}},
      {"7k/8/8/8/8/8/6PP/7K w - - 0 1", {62, 8}, {}},  // king on h1 looks from g1
      {"6k1/8/8/7p/6p1/8/5PPP/6K1 w - - 0 1", {93 - 12, 12 - 10}, {11 + 3, 1 + 1}},
      {"6k1/5ppp/8/8/8/4K3/8/8 w - - 0 1", {}, {93, 12}},  // black mirrors white
      {"6k1/8/4K3/8/8/8/5PPP/8 w - - 0 1", {}, {}},  // a white king on rank 6 has no shield
  };
  for (const shield_case& c : cases) {
    const auto result = explain(c.fen);
    EXPECT_EQ(result.term(row_pawn_shield, white), c.white_shield) << c.fen;
    EXPECT_EQ(result.term(row_pawn_shield, black), c.black_shield) << c.fen;
    EXPECT_EQ(result.info.shield[white], c.white_shield.mg) << c.fen;
    EXPECT_EQ(result.info.shield[black], c.black_shield.mg) << c.fen;
  }
}

TEST(PassedPawns, KingDistancesSquareAndFreePath) {
  // a5: r = 3 (factor 2), stop a6 at 4 from the black king and 5 from the white king.
  const score white_to_move = explain("4k3/8/8/P7/8/8/8/4K3 w - - 0 1").term(row_passed_pawns, white);
  EXPECT_EQ(white_to_move, score(-10 + 53 + 4 + 0, 8 + 75 + 16 + 12));
  const score black_to_move = explain("4k3/8/8/P7/8/8/8/4K3 b - - 0 1").term(row_passed_pawns, white);
  EXPECT_EQ(black_to_move, score(-10 + 53 + 0, 8 + 75 + 12));  // caught by the king
  // A black rook on a8 blocks the path: no free-pawn bonus.
  const score blocked = explain("r3k3/8/8/P7/8/8/8/4K3 w - - 0 1").term(row_passed_pawns, white);
  EXPECT_EQ(blocked, score(-10 + 53 + 4, 8 + 75 + 16));
}

TEST(PawnStructureHashTable, StoreLookupAndCollisions) {
  pawn_structure_hash_table table;
  ASSERT_TRUE(table.set_size(1, false));
  EXPECT_EQ(table.entry_count(), 32768u);
  score w, b;
  bitboard passed = 0;
  EXPECT_FALSE(table.lookup(12345, w, b, passed));
  table.store(12345, score(-71, -9), score(300, -2), 0x0000100000000800ULL);
  ASSERT_TRUE(table.lookup(12345, w, b, passed));
  EXPECT_EQ(w, score(-71, -9));
  EXPECT_EQ(b, score(300, -2));
  EXPECT_EQ(passed, 0x0000100000000800ULL);
  ASSERT_TRUE(table.lookup(12345, w, b, passed));
  EXPECT_FALSE(table.lookup(12346, w, b, passed));  // same slot (the key's top bits), other key
  // The same size keeps the entries, clearing or resizing drops them.
  ASSERT_TRUE(table.set_size(1, false));
  EXPECT_TRUE(table.lookup(12345, w, b, passed));
  ASSERT_TRUE(table.set_size(1, true));
  EXPECT_FALSE(table.lookup(12345, w, b, passed));
  table.store(7, score(1, 2), score(3, 4), 0);
  ASSERT_TRUE(table.set_size(2, false));
  EXPECT_EQ(table.entry_count(), 65536u);
  EXPECT_FALSE(table.lookup(7, w, b, passed));
}

TEST(PawnStructureHashTable, WithoutEntriesEveryLookupMisses) {
  pawn_structure_hash_table table;
  EXPECT_FALSE(table.set_size(0, false));
  EXPECT_FALSE(table.has_entries());
  table.store(1, score(1, 1), score(2, 2), 3);
  score w, b;
  bitboard passed = 0;
  EXPECT_FALSE(table.lookup(1, w, b, passed));
  EXPECT_FALSE(table.lookup(0, w, b, passed));
}

std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Threads writing and reading one slot at once under random-looking keys (as pawn hashes
// are): whatever a hit returns belongs to its key, never a mix of two writers.
TEST(PawnStructureHashTable, ConcurrentWritersNeverYieldMixedEntries) {
  pawn_structure_hash_table table;
  ASSERT_TRUE(table.set_size(1, false));
  // 64 keys, all in slot 5: the slot is the key's top 15 bits.
  auto key_of = [](std::uint64_t n) { return (mix(n % 64) >> 15) | (std::uint64_t{5} << 49); };
  auto scores_of = [](std::uint64_t key) {
    const std::uint64_t h = mix(key);
    return std::pair{score(static_cast<std::int16_t>(h), static_cast<std::int16_t>(h >> 16)),
                     score(static_cast<std::int16_t>(h >> 32), static_cast<std::int16_t>(h >> 48))};
  };
  std::atomic<int> mixed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (std::uint64_t i = 0; i < 20000; ++i) {
        const std::uint64_t key = key_of(i * 7 + static_cast<std::uint64_t>(t));
        const auto [w, b] = scores_of(key);
        table.store(key, w, b, mix(key ^ 1));
        const std::uint64_t probe = key_of(i * 7 + static_cast<std::uint64_t>(t) + 3);
        score got_w, got_b;
        bitboard passed = 0;
        if (table.lookup(probe, got_w, got_b, passed)) {
          const auto [want_w, want_b] = scores_of(probe);
          if (got_w != want_w || got_b != want_b || passed != mix(probe ^ 1)) ++mixed;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mixed.load(), 0);
}

TEST(PawnStructureTerm, TableResultEqualsComputedResult) {
  pawn_structure_hash_table table;
  ASSERT_TRUE(table.set_size(1, false));
  const position p = from_fen("4k3/p1p3pp/1p2p3/3pP3/2PP4/1P4P1/P6P/4K3 w - - 0 1");
  pawn_structure_hash_table_stats counts;
  eval_info first{};
  pawn_structure_term<false>({&table, counts}, p, first);
  eval_info second{};
  pawn_structure_term<false>({&table, counts}, p, second);
  // The evaluating thread counts its own hits and misses.
  EXPECT_EQ(counts.hits, 1u);
  EXPECT_EQ(counts.misses, 1u);
  // Without a table every lookup misses and nothing is kept.
  eval_info uncached{};
  pawn_structure_term<false>({nullptr, counts}, p, uncached);
  EXPECT_EQ(counts.misses, 2u);
  EXPECT_EQ(uncached.positional[white], first.positional[white]);
  EXPECT_EQ(first.positional[white], second.positional[white]);
  EXPECT_EQ(first.positional[black], second.positional[black]);
  EXPECT_EQ(first.passed, second.passed);
  const pawn_structure_result direct = evaluate_pawn_structure(p);
  EXPECT_EQ(first.positional[white], direct.white_score);
  EXPECT_EQ(first.positional[black], direct.black_score);
}

}  // namespace
}  // namespace varnik
