/*
 * Checks how node_statistics turns counted nodes, table stores and probes into derived values,
 * sums over several threads and printed text. The count calls and add_counts fill a set of running
 * counts, which the derived values and report_text read. accumulate adds those counts and a
 * duration to the totals that totals_text prints; reset(false) clears the running counts alone,
 * reset(true) the totals as well. Whole reports are compared as exact strings, so a change in
 * spacing fails here just as a wrong number does.
 */
#include "search/statistics.h"

#include <gtest/gtest.h>

#include "eval/pawn_structure_hash_table.h"
#include "search/transposition_table.h"

namespace varnik {
namespace {

// Plies 1, 2, 3 and 7 receive 3, 5, 5 and 1 full-width nodes, 14 in all; the quiescence node
// belongs to no ply and only raises nodes() to 15.
TEST(node_statistics, derived_values) {
  node_statistics stats;
  EXPECT_EQ(stats.busiest(), 0);
  EXPECT_EQ(stats.max_depth(), 0);
  EXPECT_EQ(stats.seldepth(), 0);
  for (int i = 0; i < 3; ++i) stats.count_full_width(1);
  for (int i = 0; i < 5; ++i) stats.count_full_width(2);
  for (int i = 0; i < 5; ++i) stats.count_full_width(3);
  // max_depth must see past the empty plies to reach 7, while seldepth stays at 3, which is also
  // the busiest ply in this data.
  stats.count_full_width(7);  // a gap at plies 4-6
  stats.count_quiescence();
  EXPECT_EQ(stats.full_width(), 14u);
  EXPECT_EQ(stats.nodes(), 15u);
  EXPECT_EQ(stats.busiest(), 3);  // the later ply wins a tie
  EXPECT_EQ(stats.max_depth(), 7);
  EXPECT_EQ(stats.seldepth(), 3);
}

// The driver's report is the sum of the threads' own counts, nodes ply by ply, table and pawn
// table counts alike.
TEST(node_statistics, counts_of_several_threads_add_up_by_ply) {
  // The pool counts nothing itself, so its values come from the two add_counts calls. Ply 2 gets 1
  // + 6 = 7 nodes and becomes the busiest, although the master alone was busiest at ply 1.
  node_statistics pool;
  node_statistics master;
  node_statistics helper;
  for (int i = 0; i < 4; ++i) master.count_full_width(1);
  master.count_full_width(2);
  for (int i = 0; i < 6; ++i) helper.count_full_width(2);
  helper.count_full_width(9);
  for (int i = 0; i < 3; ++i) helper.count_quiescence();
  // The store result decides which counter rises: an empty slot adds an entry, a slot held by
  // another position adds an index collision.
  master.count_store(tt_store_result::empty_slot);
  helper.count_store(tt_store_result::other_position);
  helper.count_probe(bound_exact, 5);
  helper.pawn_counts().hits += 2;
  master.pawn_counts().misses += 1;
  pool.add_counts(master);
  pool.add_counts(helper);
  EXPECT_EQ(pool.table_counts().entries, 1u);
  EXPECT_EQ(pool.table_counts().index_collisions, 1u);
  EXPECT_EQ(pool.table_counts().hits, 1u);
  EXPECT_EQ(pool.pawn_counts().hits, 2u);
  EXPECT_EQ(pool.pawn_counts().misses, 1u);
  EXPECT_EQ(pool.full_width_at(1), 4u);
  EXPECT_EQ(pool.full_width_at(2), 7u);
  EXPECT_EQ(pool.full_width(), 12u);
  EXPECT_EQ(pool.quiescence_nodes(), 3u);
  EXPECT_EQ(pool.busiest(), 2);
  EXPECT_EQ(pool.max_depth(), 9);
  EXPECT_EQ(helper.nodes(), 10u);  // the threads' own counters are left as they were
  pool.accumulate(duration::seconds(1));
  EXPECT_EQ(pool.total_full_width(), 12u);
  EXPECT_EQ(pool.total_quiescence(), 3u);
}

TEST(node_statistics, report_lines) {
  node_statistics stats;
  for (int i = 0; i < 400000; ++i) stats.count_full_width(2);
  for (int i = 0; i < 600000; ++i) stats.count_quiescence();
  // One million nodes in 2 s make 500000 a second and 2000 ns each. With a first argument of 0 and
  // no probes counted, the table lines carry no percentages.
  const std::string text = stats.report_text(0, duration::seconds(2));
  EXPECT_EQ(text,
            "\nNode stats:\n"
            "  Total:                 1000000\n"
            "  Full-width:             400000\n"
            "  Busiest/max depth:      2 /  2\n"
            "  Quiescence:             600000\n"
            "  Nodes per second:       500000\n"
            "  Time per node:         2000 ns\n"
            "\nTransposition table stats:\n"
            "- Number of entries:           0\n"
            "- Lookup misses:               0\n"
            "- Lookup hits:                 0\n"
            "- Lookup best moves:           0\n"
            "- Index collisions:            0\n"
            "\nPawn structure hash table stats:\n"
            "- Hits:               0\n"
            "- Misses:             0\n\n");
}

TEST(node_statistics, quiescence_only_and_empty_searches) {
  node_statistics stats;
  stats.count_quiescence();
  std::string text = stats.report_text(0, duration::milliseconds(1));
  EXPECT_NE(text.find("  Busiest/max depth:      0 /  0\n"), std::string::npos);
  EXPECT_NE(text.find("  Nodes per second:  "), std::string::npos);
  EXPECT_NE(text.find("  Time per node:     "), std::string::npos);
  // With the only node cleared there is nothing to divide the time by, so both rate lines are left
  // out of the text.
  stats.reset(false);
  text = stats.report_text(0, duration::milliseconds(1));
  EXPECT_EQ(text.find("  Nodes per second:  "), std::string::npos);
  EXPECT_EQ(text.find("  Time per node:     "), std::string::npos);
}

TEST(node_statistics, table_percentages_and_totals) {
  node_statistics stats;
  stats.count_store(tt_store_result::empty_slot);
  // This hit carries the move 77 yet leaves the best-move count at 0. Together with the miss below
  // it makes two lookups, hence 50% for each.
  stats.count_probe(bound_lower, 77);
  stats.count_probe(bound_none, no_move);
  stats.count_full_width(1);
  const std::string text = stats.report_text(262144, duration::milliseconds(1));
  // The match ends at the bracket because one entry in 262144 is a tiny share, and its printed
  // form is not fixed here.
  EXPECT_NE(text.find("- Number of entries:           1 ("), std::string::npos) << text;
  EXPECT_NE(text.find("- Lookup misses:               1 (50%)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("- Lookup hits:                 1 (50%)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("- Lookup best moves:           0 (0%)\n"), std::string::npos) << text;

  stats.accumulate(duration::seconds(1));
  // The first node is already in the totals, and clearing the running counts keeps the next
  // accumulate from adding it again. The totals end at 1 + 1 nodes over 1 + 1 seconds: one node a
  // second, 1000000000 ns each.
  stats.reset(false);
  stats.count_quiescence();
  stats.accumulate(duration::seconds(1));
  EXPECT_EQ(stats.totals_text(),
            "\nNode stats:\n"
            "  Total:                         2\n"
            "  Full-width:                    1\n"
            "  Quiescence:                    1\n"
            "  Nodes per second: 1\n"
            "  Time per node:    1000000000 ns\n\n");
  stats.reset(true);
  EXPECT_EQ(stats.totals_text(),
            "\nNode stats:\n"
            "  Total:                         0\n"
            "  Full-width:                    0\n"
            "  Quiescence:                    0\n\n");
}

}  // namespace
}  // namespace varnik
