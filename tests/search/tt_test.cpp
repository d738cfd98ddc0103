#include "search/transposition_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "movegen/move_parser.h"
#include "search/principal_variation.h"
#include "search/statistics.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

constexpr std::uint64_t mib = 1024 * 1024;

// A hash that falls into the given bucket of a table of bucket_count buckets (at most 2^31):
// bucket * 2^32 / bucket_count rounded up, in the top word; any low word keeps it there.
std::uint64_t in_bucket(std::uint64_t bucket, std::uint64_t bucket_count, std::uint32_t low_word = 0) {
  const std::uint64_t top_word = ((bucket << 32) + bucket_count - 1) / bucket_count;
  return (top_word << 32) | low_word;
}

class TranspositionTable : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tt.init(4)); }

  struct probe {
    int bound;
    std::int16_t score;
    move best;
    std::int16_t eval;
  };
  probe look(std::uint64_t hash, int depth, int ply, int alpha, int beta) {
    const tt_probe found = tt.probe(hash, static_cast<std::uint16_t>(depth), static_cast<std::uint8_t>(ply),
                                    static_cast<std::int16_t>(alpha), static_cast<std::int16_t>(beta));
    counts.count_probe(found.bound, found.best_move);
    return {found.bound, found.score, found.best_move, found.eval};
  }
  tt_store_result put(std::uint64_t hash, int depth, int ply, int score, int alpha, int beta, move m, int age,
                      int eval) {
    const tt_store_result result =
        tt.store(hash, static_cast<std::uint16_t>(depth), static_cast<std::uint8_t>(ply),
                 static_cast<std::int16_t>(score), static_cast<std::int16_t>(alpha), static_cast<std::int16_t>(beta), m,
                 static_cast<std::uint8_t>(age), static_cast<std::int16_t>(eval));
    counts.count_store(result);
    return result;
  }
  std::uint64_t buckets() const { return tt.capacity() / transposition_table::slots_per_bucket; }
  // Distinct positions that share one bucket.
  std::uint64_t same_bucket(unsigned i) const { return in_bucket(12345, buckets(), (i + 1) * 977); }

  transposition_table tt;
  node_statistics counts;  // what the probes and stores of a test did, as a search thread counts them
};

TEST_F(TranspositionTable, StoredEntryIsFoundAgainAndASecondStoreKeepsTheMove) {
  const std::uint64_t hash = 0x9d39247e33776d41ULL;
  put(hash, 23, 4, 556, -123, 99, 1234, 55, -24);
  probe first = look(hash, 23, 4, -123, 99);
  EXPECT_EQ(first.bound, bound_lower);
  EXPECT_EQ(first.score, 556);
  EXPECT_EQ(first.best, 1234);
  EXPECT_EQ(first.eval, -24);

  put(hash, 23, 4, 556, -123, 1000, no_move, 55, -24);
  probe second = look(hash, 23, 4, -123, 1000);
  EXPECT_EQ(second.bound, bound_exact);
  EXPECT_EQ(second.score, 556);
  EXPECT_EQ(second.best, 1234);
  EXPECT_EQ(second.eval, -24);
}

TEST_F(TranspositionTable, BoundTypesAndUsability) {
  const std::uint64_t hash = 0x1234567890abcdefULL;
  put(hash, 30, 0, -50, -40, 40, 77, 1, 5);  // fails low: upper bound
  EXPECT_EQ(look(hash, 30, 0, -40, 40).bound, bound_upper);
  EXPECT_EQ(look(hash, 30, 0, -60, 40).bound, 0);  // -50 > alpha: not usable
  probe unusable = look(hash, 30, 0, -60, 40);
  EXPECT_EQ(unusable.best, 77);
  EXPECT_EQ(unusable.score, -50);  // deep enough: the score is handed out anyway
}

TEST_F(TranspositionTable, TooShallowEntryStillGivesMoveAndEvalButNoScore) {
  const std::uint64_t hash = 0xfeedfacecafebeefULL;
  put(hash, 12, 0, 300, -32000, 32000, 4321, 3, 88);
  probe p = look(hash, 13, 0, -32000, 32000);
  EXPECT_EQ(p.bound, 0);
  EXPECT_EQ(p.best, 4321);
  EXPECT_EQ(p.eval, 88);
  EXPECT_EQ(p.score, 0);

  EXPECT_EQ(counts.table_counts().best_moves, 1u);
  EXPECT_EQ(counts.table_counts().hits, 0u);
}

TEST_F(TranspositionTable, MateScoresCountFromTheNode) {
  const std::uint64_t hash = 0x0123456789abcdefULL;
  const int mate_in_5 = 32000 - 5;
  put(hash, 20, 4, mate_in_5, -32000, 32000, 1, 0, 0);
  EXPECT_EQ(look(hash, 20, 4, -32000, 32000).score, mate_in_5);
  EXPECT_EQ(look(hash, 20, 2, -32000, 32000).score, mate_in_5 + 2);

  const std::uint64_t other = 0x7777777777777777ULL;
  const int mated_in_6 = 6 - 32000;
  put(other, 20, 3, mated_in_6, -32000, 32000, 1, 0, 0);
  EXPECT_EQ(look(other, 20, 3, -32000, 32000).score, mated_in_6);
  EXPECT_EQ(look(other, 20, 1, -32000, 32000).score, mated_in_6 - 2);

  const std::uint64_t plain = 0x5555555555555555ULL;
  put(plain, 20, 9, 30500, -32000, 32000, 1, 0, 0);  // the threshold itself is not a mate score
  EXPECT_EQ(look(plain, 20, 0, -32000, 32000).score, 30500);
}

// At a power-of-two size and at others alike.
TEST_F(TranspositionTable, TheFillSampleCountsEntriesOfTheSearchesAgeOnly) {
  for (std::uint32_t size_mb : {4u, 5u, 7u}) {
    ASSERT_TRUE(tt.init(size_mb));
    EXPECT_EQ(tt.permille_in_use(0), 0u) << size_mb;  // empty slots read as age 0, yet are not in use
    // One slot in each of the first 250 buckets: a quarter of the sample.
    for (std::uint64_t bucket = 0; bucket < 250; ++bucket)
      put(in_bucket(bucket, buckets()), 12, 0, 5, -100, 100, 0, 7, 0);
    EXPECT_EQ(tt.permille_in_use(7), 250u) << size_mb;
    EXPECT_EQ(tt.permille_in_use(8), 0u) << size_mb;
    // Slots beyond the sample, up to the last bucket, do not count.
    put(in_bucket(250, buckets()), 12, 0, 5, -100, 100, 0, 7, 0);
    put(~std::uint64_t{0}, 12, 0, 5, -100, 100, 0, 7, 0);
    EXPECT_EQ(tt.permille_in_use(7), 250u) << size_mb;
    EXPECT_EQ(look(~std::uint64_t{0}, 12, 0, -100, 100).bound, bound_exact) << size_mb;
  }
}

// The bucket comes from the hash's top bits and the check from the others: a hash one bit away
// from a stored one either falls into another bucket or fails the check, whichever bit it is.
TEST_F(TranspositionTable, AHashOneBitAwayNeverFindsTheEntry) {
  const std::uint64_t hash = 0x5a5a'f00d'3c3c'1234ULL;
  put(hash, 10, 0, 0, -5, 5, 4321, 1, 0);
  for (unsigned bit = 0; bit < 64; ++bit)
    EXPECT_EQ(look(hash ^ (std::uint64_t{1} << bit), 0, 0, -5, 5).best, no_move) << bit;
  EXPECT_EQ(look(hash, 0, 0, -5, 5).best, 4321);
}

TEST_F(TranspositionTable, NegativeScoresAndEvalsSurviveThePacking) {
  const int scores[] = {-32000, -30501, -1, 0, 1, 32000};
  const int evals[] = {-32000, -1, 0, 32000};
  std::uint64_t hash = 0x0f0f0f0f0f0f0f0fULL;
  for (int s : scores)
    for (int e : evals) {
      hash = hash * 6364136223846793005ULL + 1442695040888963407ULL;
      put(hash, 511, 0, s, -32000, 32000, 0xffff, 255, e);
      probe p = look(hash, 511, 0, -32000, 32000);
      EXPECT_EQ(p.score, s);
      EXPECT_EQ(p.eval, e);
      EXPECT_EQ(p.best, 0xffff);
    }
}

TEST_F(TranspositionTable, ReplacementPrefersOlderSearchesThenShallowerEntries) {
  // All four slots from the current search: the shallowest goes.
  const int depths[] = {30, 10, 20, 10};
  for (unsigned i = 0; i < 4; ++i) put(same_bucket(i), depths[i], 0, 0, -1, 1, 100 + i, 7, 0);
  put(same_bucket(4), 5, 0, 0, -1, 1, 104, 7, 0);
  EXPECT_EQ(look(same_bucket(1), 0, 0, -1, 1).best, 0);  // first of the two shallowest
  EXPECT_EQ(look(same_bucket(3), 0, 0, -1, 1).best, 103);
  EXPECT_EQ(look(same_bucket(4), 0, 0, -1, 1).best, 104);
  EXPECT_EQ(counts.table_counts().index_collisions, 1u);
  EXPECT_EQ(counts.table_counts().entries, 4u);

  // An entry of an older search goes first even when it is the deepest.
  ASSERT_TRUE(tt.init(8));  // new memory
  for (unsigned i = 0; i < 4; ++i) put(same_bucket(i), i == 2 ? 400 : 10, 0, 0, -1, 1, 100 + i, i == 2 ? 6 : 7, 0);
  put(same_bucket(4), 5, 0, 0, -1, 1, 104, 7, 0);
  EXPECT_EQ(look(same_bucket(2), 0, 0, -1, 1).best, 0);
  for (unsigned i : {0u, 1u, 3u, 4u}) EXPECT_EQ(look(same_bucket(i), 0, 0, -1, 1).best, 100 + i);
}

TEST_F(TranspositionTable, StoresAndLookupsTellWhatTheyDid) {
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(put(same_bucket(i), 30, 0, 5, 0, 10, 200 + i, 1, 0), tt_store_result::empty_slot);
  EXPECT_EQ(put(same_bucket(4), 30, 0, 5, 0, 10, 204, 1, 0), tt_store_result::other_position);
  EXPECT_EQ(put(same_bucket(4), 31, 0, 5, 0, 10, 205, 1, 0), tt_store_result::same_position);
  EXPECT_EQ(look(same_bucket(4), 30, 0, 0, 10).bound, bound_exact);  // hit
  EXPECT_EQ(look(same_bucket(4), 60, 0, 0, 10).best, 205);  // too shallow: the move only
  EXPECT_EQ(look(99, 30, 0, 0, 10).bound, bound_none);  // miss
  const transposition_table_stats& t = counts.table_counts();
  EXPECT_EQ(t.entries, 4u);
  EXPECT_EQ(t.index_collisions, 1u);
  EXPECT_EQ(t.hits, 1u);
  EXPECT_EQ(t.best_moves, 1u);
  EXPECT_EQ(t.misses, 1u);
  transposition_table none;
  EXPECT_EQ(none.store(1, 6, 0, 1, 0, 2, 3, 0, 0), tt_store_result::nothing);
}

TEST_F(TranspositionTable, SamePositionIsOverwrittenWhateverItsDepth) {
  const std::uint64_t hash = 0xabcdef0123456789ULL;
  put(hash, 200, 0, 10, -32000, 32000, 55, 1, 0);
  put(hash, 6, 0, 20, -32000, 32000, 66, 1, 0);
  EXPECT_EQ(look(hash, 6, 0, -32000, 32000).score, 20);
  EXPECT_EQ(look(hash, 7, 0, -32000, 32000).bound, 0);
  EXPECT_EQ(look(hash, 0, 0, -32000, 32000).best, 66);
  EXPECT_EQ(counts.table_counts().entries, 1u);
}

TEST_F(TranspositionTable, ReportCountsOneSearchButEntriesOverAll) {
  const std::uint64_t stored = 0x8000000000000001ULL, absent = 0x8000000000000002ULL;
  put(stored, 10, 0, 0, -5, 5, 9, 0, 0);
  look(stored, 10, 0, -5, 5);  // hit
  look(absent, 10, 0, -5, 5);  // miss
  look(stored, 11, 0, -5, 5);  // best move
  const transposition_table_stats& s = counts.table_counts();
  EXPECT_EQ(s.entries, 1u);
  EXPECT_EQ(s.hits, 1u);
  EXPECT_EQ(s.misses, 1u);
  EXPECT_EQ(s.best_moves, 1u);
  counts.accumulate(duration::seconds(1));
  counts.reset(false);
  EXPECT_EQ(s.entries + s.hits + s.misses + s.best_moves + s.index_collisions, 0u);
  EXPECT_NE(counts.report_text(tt.capacity(), duration::seconds(1)).find("- Number of entries:           1 ("),
            std::string::npos);
}

TEST(TranspositionTableSize, TheTableHasTheSizeAskedForOfAtLeastFourMiB) {
  struct row {
    std::uint32_t asked_mb;
    std::uint64_t bytes;
  };
  const row rows[] = {{1, 4 * mib},     {4, 4 * mib},       {5, 5 * mib},
                      {100, 100 * mib}, {1500, 1500 * mib}, {2047, 2047 * mib}};
  for (const row& r : rows) {
    transposition_table tt;
    ASSERT_TRUE(tt.init(r.asked_mb));
    EXPECT_EQ(tt.size_bytes(), r.bytes) << r.asked_mb;
    EXPECT_EQ(tt.capacity(), r.bytes / 16) << r.asked_mb;
    EXPECT_EQ(tt.size_mb(), r.asked_mb);
  }
}

TEST(TranspositionTableSize, SameSizeKeepsContentsNewSizeEmptiesTheTable) {
  transposition_table tt;
  ASSERT_TRUE(tt.init(4));
  tt.store(42, 6, 0, 1, 0, 2, 321, 0, 0);
  ASSERT_TRUE(tt.init(4));
  EXPECT_EQ(tt.probe(42, 0, 0, 0, 2).best_move, 321);
  ASSERT_TRUE(tt.init(5));  // a new size means new memory
  EXPECT_EQ(tt.probe(42, 0, 0, 0, 2).best_move, 0);
}

TEST(TranspositionTableSize, WithoutMemoryLookupsMissAndStoresAreIgnored) {
  transposition_table never_sized;
  never_sized.store(42, 6, 0, 1, 0, 2, 321, 0, 0);
  EXPECT_FALSE(never_sized.probe(42, 0, 0, -32000, 32000).found);
  EXPECT_EQ(never_sized.capacity(), 0u);

  transposition_table zero;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(zero.init(0));
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  zero.store(42, 6, 0, 1, 0, 2, 321, 0, 0);
  EXPECT_FALSE(zero.probe(42, 0, 0, -32000, 32000).found);
}

// More than the machine holds is cut to what it holds, with a line naming the size used (or, where
// even that cannot be mapped, as in a 32-bit address space, halved until it can).
TEST(TranspositionTableSize, MoreThanTheMachineHasGivesTheLargestTableItHolds) {
  transposition_table tt;
  testing::internal::CaptureStderr();
  const bool ok = tt.init(0xffffffffu);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok);
  const bool limited = err.find("Transposition table limited to " + std::to_string(tt.size_bytes() / mib) +
                                " MiB: 4294967295 MiB is more than this machine can hold") != std::string::npos;
  const bool reduced = err.find("Transposition table reduced to ") != std::string::npos;
  EXPECT_TRUE(limited || reduced) << err;
  EXPECT_GE(tt.size_bytes(), 4 * mib);
  EXPECT_LE(tt.size_bytes() / mib, table_memory_cap_mib(physical_memory_mib(), 0));
  EXPECT_EQ(tt.size_mb(), 0xffffffffu);
  tt.store(42, 6, 0, 1, 0, 2, 321, 0, 0);  // the memory is usable
}

TEST(TranspositionTableSize, TheCapLeavesAQuarterOrAGibibyteAndWhatOthersUse) {
  const struct {
    std::uint64_t physical_mib;
    std::uint64_t available_mib;
    std::uint64_t cap_mib;
  } rows[] = {
      {24102, 0, 18077},  // a quarter of the memory is left to the system
      {24102, 23600, 18077},  // nearly all of it available: the quarter still decides
      {24102, 6000, 4976},  // others use most of it: 1 GiB of what is left stays free
      {2048, 0, 1024},  // a small machine keeps at least 1 GiB
      {1024, 0, 4},  // never below the smallest table
      {65536, 100, 4},
  };
  for (const auto& r : rows)
    EXPECT_EQ(table_memory_cap_mib(r.physical_mib, r.available_mib), r.cap_mib)
        << r.physical_mib << " " << r.available_mib;
}

// Two threads store and probe colliding keys at once; a move only ever comes back for a key
// that was stored with it, never for an unstored key or from a torn slot.
TEST(TranspositionTableThreads, TornSlotsNeverGiveAForeignMove) {
  transposition_table tt;
  ASSERT_TRUE(tt.init(4));
  const std::uint64_t buckets = tt.capacity() / 4;
  auto move_of = [](std::uint64_t key) { return static_cast<move>(((key >> 7) & 0x7fff) | 1); };
  auto eval_of = [](std::uint64_t key) { return static_cast<std::int16_t>((key >> 17) & 0x3fff); };
  // Stored keys have bit 40 set, probed-only keys have it clear; all fall into 8 buckets (the low
  // word picks none of them).
  constexpr std::uint64_t flag = std::uint64_t{1} << 40;
  auto make_key = [buckets](std::uint64_t random, bool stored) {
    const std::uint64_t key = (random & ~flag) | (stored ? flag : 0);
    return in_bucket(random >> 61, buckets, static_cast<std::uint32_t>(key)) | (key & flag);
  };
  std::atomic<int> failures{0};
  auto worker = [&](unsigned seed) {
    std::mt19937_64 random(seed);
    for (int i = 0; i < 200000; ++i) {
      const std::uint64_t r = random();
      const bool write = (r & 1) != 0;
      const std::uint64_t key = make_key(random(), write || (r & 2) != 0);
      if (write) {
        tt.store(key, static_cast<std::uint16_t>(r >> 50 & 0x1ff), 0, 0, -1, 1, move_of(key),
                 static_cast<std::uint8_t>(i >> 10), eval_of(key));
      } else {
        const tt_probe found = tt.probe(key, 0, 0, -1, 1);
        const bool was_storable = (key & flag) != 0;
        if (found.best_move != 0 && (!was_storable || found.best_move != move_of(key) || found.eval != eval_of(key)))
          failures.fetch_add(1);
      }
    }
  };
  std::thread a(worker, 1), b(worker, 2);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

class PrincipalVariation : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }
  void SetUp() override {
    ASSERT_TRUE(tt.init(4));
    position p;
    for (const char* text : {"e4", "e5", "Nf3", "Nc6", "Bb5"}) {
      move m = no_move;
      std::string error;
      ASSERT_TRUE(parse_move(p, text, m, error)) << error;
      line.push_back(m);
      positions.push_back(p);  // the position before the move
      apply_move(p, m);
    }
    positions.push_back(p);
  }
  // The table's move for the position before line[i].
  void put_move(unsigned i, move m, int depth = 30) {
    tt.store(positions[i].hash, static_cast<std::uint16_t>(depth), 0, 0, -1, 1, m, 0, 0);
  }
  std::vector<move> walk(unsigned max_length) {
    move out[64];
    const unsigned length = get_pv(tt, counts, positions[1], line[0], out, max_length);
    EXPECT_EQ(out[length], no_move);
    return std::vector<move>(out, out + length);
  }

  transposition_table tt;
  node_statistics counts;
  std::vector<move> line;
  std::vector<position> positions;
};

TEST_F(PrincipalVariation, WalkFollowsTheTableWhileMovesAreLegal) {
  for (unsigned i = 1; i < 4; ++i) put_move(i, line[i]);
  EXPECT_EQ(walk(10), std::vector<move>(line.begin(), line.begin() + 4));
  EXPECT_EQ(walk(2), std::vector<move>(line.begin(), line.begin() + 2));
  EXPECT_EQ(walk(1), std::vector<move>(line.begin(), line.begin() + 1));
  // A move that is not legal where it was found ends the line (here: a white move for black).
  put_move(2, line[0]);
  EXPECT_EQ(walk(10), std::vector<move>(line.begin(), line.begin() + 2));
}

TEST_F(PrincipalVariation, PuttingALineBackMakesTheWalkReturnIt) {
  put_move(2, line[4], 40);  // another move for the position before Nf3, searched deeply
  put_move(1, line[1], 40);  // the line's own move for the position before e5
  std::vector<move> full = line;
  full.push_back(no_move);
  put_pv(tt, counts, positions[1], full.data(), static_cast<unsigned>(full.size()), 9);
  EXPECT_EQ(walk(10), line);

  // The entry that already held the line's move kept its depth; the other was replaced at depth 0.
  EXPECT_NE(tt.probe(positions[1].hash, 40, 0, -1, 1).bound, 0);
  const tt_probe replaced = tt.probe(positions[2].hash, 1, 0, -32000, 32000);
  EXPECT_EQ(replaced.bound, 0);
  EXPECT_EQ(replaced.best_move, line[2]);
  EXPECT_EQ(replaced.eval, 32000);
}

TEST_F(PrincipalVariation, PuttingALineBackWritesOnlyItsFirstMoves) {
  std::vector<move> full = line;
  full.push_back(no_move);
  put_pv(tt, counts, positions[1], full.data(), 3, 9);
  EXPECT_EQ(walk(10), std::vector<move>(line.begin(), line.begin() + 3));
}

}  // namespace
}  // namespace varnik
