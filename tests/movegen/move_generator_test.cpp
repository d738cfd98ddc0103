/*
 * Checks that the phased generators hand out the right moves, once each and in the promised order,
 * and give back the stack space they borrow. The helpers at the top work out captures, exchange
 * losses and sort keys from the position, so that the order is judged by a second calculation. A
 * generator is built on the fixture's shared move stack and history, given its hash move before
 * the first next(), and drained into a list of moves with their phases. One test drives the two
 * check functions over random games; the others pin down single cases, nesting and a full stack.
 */
#include "movegen/move_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chess/fen.h"
#include "chess/make_move.h"
#include "chess/notation.h"
#include "chess/piece_values.h"
#include "movegen/check_map.h"
#include "movegen/move_history.h"
#include "movegen/move_parser.h"
#include "movegen/move_stack.h"
#include "movegen/movegen.h"
#include "movegen/see.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"

namespace varnik {
namespace {

// A move keeps its source in bits 0-5 and its target in bits 6-11: g1 (6) to f3 (21) is 6 + 21 *
// 64 = 1350.
square from_of(move m) { return m & 63; }
square to_of(move m) { return (m >> 6) & 63; }
bool is_capture(const position& p, move m) {
  const unsigned type = m & move_type_mask;
  // An en passant target is empty although a pawn is taken, and a Chess960 castling target may
  // hold the mover's own king or rook, so the board alone cannot decide these two types.
  return type == move_enpassant || (type != move_castle && p.board[to_of(m)] != 0);
}
int victim_kind(const position& p, move m) {
  return (m & move_type_mask) == move_enpassant ? pawn : kind_of(p.board[to_of(m)]);
}
int mover_kind(const position& p, move m) { return kind_of(p.board[from_of(m)]); }
int mvv_lva(const position& p, move m) {
  // The victim weighs 32 times as much as the attacker: a pawn taking a pawn scores 31 pawn
  // values, a queen taking it 32 pawn values less one queen.
  return 32 * piece_values[victim_kind(p, m)].mg - piece_values[mover_kind(p, m)].mg;
}
// The kinds are compared first, so a capture of an equal or higher kind never counts as losing,
// whatever see() would return.
bool is_losing_capture(const position& p, move m) { return victim_kind(p, m) < mover_kind(p, m) && see(p, m) < 0; }
std::int64_t history_key(const move_history& history, const position& p, move m) {
  const int side = p.side_to_move;
  const int kind = mover_kind(p, m);
  // The shift keeps 24 fractional bits through the integer division: a ratio of 1 gives 16777216,
  // and 1 / 2 gives 8388608 instead of 0. The tries must not be 0.
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>((history.cut[side][kind][to_of(m)] << 24) / history.tries[side][kind][to_of(m)]));
}

// What a search thread lends its generators.
struct generator_state {
  move_stack stack;
  move_history history;
};

// The phase is stored with the move because the generator reports only its current one, which
// later calls to next() advance.
struct yielded {
  move m;
  int phase;
};

template <class generator>
std::vector<yielded> drain(generator& gen) {
  std::vector<yielded> out;
  for (move m = gen.next(); m != no_move; m = gen.next()) {
    out.push_back({m, gen.current_phase()});
    // The limit lies above 218, the largest move count the move generation tests expect. After
    // this break the checks below fail too, unless the generator happens to end there.
    if (out.size() > 300) break;  // a generator that never ends
  }
  // An exhausted generator must stay exhausted, so the end is asked for twice more.
  EXPECT_EQ(gen.next(), no_move);
  EXPECT_EQ(gen.next(), no_move);
  return out;
}

std::vector<move> moves_of(const std::vector<yielded>& list) {
  std::vector<move> out;
  for (const yielded& y : list) out.push_back(y.m);
  return out;
}

class PhasedGenerators : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }
  // A fresh stack and history for each test, so that counts written by one cannot change the order
  // seen by another.
  void SetUp() override { ctx = std::make_unique<generator_state>(); }

  position parse(const std::string& fen) {
    position p;
    std::string error;
    EXPECT_TRUE(parse_fen(conf.chess960, fen, p, &error)) << fen << ": " << error;
    return p;
  }
  move parse_in(const position& p, const std::string& text) {
    move m = no_move;
    std::string error;
    EXPECT_TRUE(parse_move(p, text, m, error)) << text << ": " << error;
    return m;
  }

  // Every property of the full-width order, for any hash move and killers.
  void check_full_width(const position& p, move hash, move killer0, move killer1, const std::string& where) {
    SCOPED_TRACE(where);
    const check_map checks = calculate_check_map(p);
    const std::vector<move> legal = calculate_moves(p, checks);
    const std::vector<move> quiet_order = calculate_moves_noncaptures<false>(p, checks);
    const move killer_pair[2] = {killer0, killer1};
    // Remembered before the generator exists; the block below ends its life, and its destructor
    // must have put the top back by the time the two are compared.
    move_info* const top = ctx->stack.top;
    std::vector<yielded> out;
    {
      move_generator gen(ctx->stack, ctx->history, p, checks, killer_pair);
      // Set before the first next(), which has to return it if it is legal.
      gen.hash_move = hash;
      out = drain(gen);
    }
    EXPECT_EQ(ctx->stack.top, top);

    std::vector<move> got = moves_of(out);
    std::vector<move> sorted_got = got, sorted_legal = legal;
    std::sort(sorted_got.begin(), sorted_got.end());
    std::sort(sorted_legal.begin(), sorted_legal.end());
    // Comparing sorted lists catches a missing move, a repeated one and an illegal hash move or
    // killer in one go.
    EXPECT_EQ(sorted_got, sorted_legal) << "every legal move exactly once";

    const bool hash_legal = std::find(legal.begin(), legal.end(), hash) != legal.end();
    if (hash_legal) {
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out[0].m, hash);
    }
    // The hash move is skipped because it comes first whatever its kind, so the rules of the later
    // phases do not apply to it.
    std::size_t i = hash_legal ? 1 : 0;
    int last_phase = 0;
    std::int64_t last_key = INT64_MAX;
    std::size_t last_quiet_index = 0;
    for (; i < out.size(); ++i) {
      const move m = out[i].m;
      const int phase = out[i].phase;
      EXPECT_GE(phase, last_phase) << "phases only go forward";
      if (phase != last_phase) {
        // Keys of different phases have different scales (victim and attacker, history ratio,
        // exchange value), so the comparison starts afresh. No key reaches INT64_MAX, hence the
        // first move of a phase always passes and is never taken for a tie.
        last_key = INT64_MAX;
        last_quiet_index = 0;
      }
      last_phase = phase;
      switch (phase) {
        case 2: {
          EXPECT_TRUE(is_capture(p, m));
          // A losing capture has to wait for phase 7, even if its victim would sort it early.
          EXPECT_FALSE(is_losing_capture(p, m));
          EXPECT_LE(mvv_lva(p, m), last_key) << "captures by victim, then attacker";
          last_key = mvv_lva(p, m);
          break;
        }
        case 4:
          EXPECT_EQ(m, killer0);
          EXPECT_FALSE(is_capture(p, m));
          break;
        case 5:
          EXPECT_EQ(m, killer1);
          EXPECT_NE(m, killer0);
          EXPECT_FALSE(is_capture(p, m));
          break;
        case 6: {
          EXPECT_FALSE(is_capture(p, m));
          // A legal quiet killer has already come in phase 4 or 5, or as the hash move, so meeting
          // it here would mean it came twice.
          EXPECT_NE(m, killer0);
          EXPECT_NE(m, killer1);
          const std::int64_t key = history_key(ctx->history, p, m);
          EXPECT_LE(key, last_key) << "quiet moves by history";
          // The position in the unsorted quiet list serves as the tie-break: among equal keys it
          // must keep rising.
          const std::size_t index = std::find(quiet_order.begin(), quiet_order.end(), m) - quiet_order.begin();
          if (key == last_key) {
            EXPECT_GT(index, last_quiet_index) << "equal keys keep generation order";
          }
          last_key = key;
          last_quiet_index = index;
          break;
        }
        case 7: {
          EXPECT_TRUE(is_losing_capture(p, m)) << "only losing captures come last";
          EXPECT_LE(see(p, m), last_key);
          last_key = see(p, m);
          break;
        }
        // Past the hash move, no phase but 2, 4, 5, 6 and 7 may hand out a move.
        default:
          ADD_FAILURE() << "move in phase " << phase;
      }
    }
  }

  // The quiescence generator yields exactly the moves it promises.
  void check_quiescence(const position& p, move hash, bool search_losing, bool with_checks, const std::string& where) {
    SCOPED_TRACE(where);
    const check_map checks = calculate_check_map(p);
    const std::vector<move> legal = calculate_moves(p, checks);
    move_info* const top = ctx->stack.top;
    std::vector<yielded> out;
    {
      qsearch_move_generator gen(ctx->stack, ctx->history, p, checks, search_losing, with_checks);
      gen.hash_move = hash;
      out = drain(gen);
    }
    EXPECT_EQ(ctx->stack.top, top);

    const bool hash_legal = std::find(legal.begin(), legal.end(), hash) != legal.end();
    std::vector<move> expected;
    if (checks.in_check()) {
      // In check both flags lose their effect: leaving out an evasion could make a position look
      // like mate.
      expected = legal;
    } else {
      // These are candidates rather than proven checks; the list also holds promotion pushes that
      // give no check.
      const std::vector<move> may_check = calculate_moves_noncaptures<true>(p, checks);
      for (move m : legal) {
        if (is_capture(p, m)) {
          if (search_losing || !is_losing_capture(p, m)) expected.push_back(m);
        } else if (with_checks && std::find(may_check.begin(), may_check.end(), m) != may_check.end()) {
          // Quiet checks pass the same exchange test as captures: with search_losing off, one that
          // loses material is left out.
          if (search_losing || see(p, m) >= 0) expected.push_back(m);
        }
      }
      // A legal hash move is yielded even when the filters above would drop it, for example a
      // quiet move with with_checks off. The search in expected avoids listing it twice.
      if (hash_legal && std::find(expected.begin(), expected.end(), hash) == expected.end()) expected.push_back(hash);
    }
    std::vector<move> got = moves_of(out);
    if (hash_legal) {
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got[0], hash);
    }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << "a move came twice";
    EXPECT_EQ(got, expected);
    // Losing captures, when kept, come after everything else.
    bool seen_losing = false;
    for (std::size_t i = hash_legal ? 1 : 0; i < out.size(); ++i) {
      // A quiet check with a negative exchange value does not count as losing here, so it too has
      // to come before the first losing capture.
      const bool losing = is_capture(p, out[i].m) && is_losing_capture(p, out[i].m);
      if (seen_losing) {
        EXPECT_TRUE(losing);
      }
      seen_losing = seen_losing || losing;
    }
  }

  config conf;
  std::unique_ptr<generator_state> ctx;
};

// Entry 1 is also used by index in the nesting and full-stack tests, which need its captures and
// its moves Qxf6 and a3; keep it in place.
const char* const seed_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1",
    "r1bqkb1r/ppp1ppPp/2n5/8/8/5N2/PpPP1PPP/R1BQKB1R w KQkq - 0 1",
    "4R3/p1pp1p1p/b1n1rn2/1p2p1pP/1B1QPBr1/qPPb2PN/Pk1PNP2/R3K3 w Q g6 0 1",
    "3k4/8/8/K2pP2q/8/8/8/8 w - d6 0 1",
    "8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "4k3/4q3/8/8/8/8/3PPP2/3QKB2 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3r2K1 w - - 0 1",
};

TEST_F(PhasedGenerators, EveryMoveOnceInOrderOverRandomGames) {
  // A fixed seed, and plain remainders instead of library distributions, give the same games on
  // each standard library, so a failure can be repeated.
  std::mt19937 random(20261220);
  int positions = 0;
  for (const char* fen : seed_positions) {
    position p = parse(fen);
    for (int ply = 0; ply < 24; ++ply) {
      const check_map checks = calculate_check_map(p);
      const std::vector<move> legal = calculate_moves(p, checks);
      if (legal.empty()) break;
      const std::vector<move> quiet = calculate_moves_noncaptures<false>(p, checks);
      // An empty list gives no_move, which also avoids a remainder by zero; the quiet list can be
      // empty while legal moves remain.
      auto pick = [&](const std::vector<move>& from) { return from.empty() ? no_move : from[random() % from.size()]; };
      // Random history, with some ties.
      for (auto& side : ctx->history.cut)
        for (auto& kind : side)
          for (auto& cell : kind) cell = 1 + random() % 4;
      // The tries start at 1 because the key divides by them. The small ranges make ties common: 1
      // / 2 and 2 / 4 share the key 8388608.
      for (auto& side : ctx->history.tries)
        for (auto& kind : side)
          for (auto& cell : kind) cell = 1 + random() % 8;
      // Hash move and killers: legal, quiet, captures, garbage or nothing, and sometimes equal.
      const move garbage = static_cast<move>(random());
      const move choices[] = {no_move, pick(legal), pick(quiet), pick(quiet), garbage};
      const move hash = choices[random() % 5];
      // One time in four the first killer copies the hash move, and below the second copies the
      // first, so that duplicates are met often.
      const move killer0 = random() % 4 == 0 ? hash : choices[random() % 5];
      const move killer1 = random() % 4 == 0 ? killer0 : choices[random() % 5];
      const std::string where = position_to_fen(conf.chess960, p);
      check_full_width(p, hash, killer0, killer1, where);
      // The four values run through both switches: bit 0 keeps losing captures, bit 1 adds quiet
      // checks.
      for (int flags = 0; flags < 4; ++flags) check_quiescence(p, hash, flags & 1, flags & 2, where);
      ++positions;
      apply_move(p, pick(legal));
    }
  }
  // 15 games of at most 24 plies give up to 360 positions; the margin leaves room for games that
  // end early in mate or stalemate.
  EXPECT_GT(positions, 250);
}

TEST_F(PhasedGenerators, HashMoveAndKillersComeOnce) {
  // A null pointer means that no such move is given.
  struct row {
    const char* fen;
    const char* hash;
    const char* killer0;
    const char* killer1;
    std::vector<const char*> first_moves;  // expected start of the sequence
  };
  const row rows[] = {
      // A capturing hash move first, then the other captures without it.
      {"4k3/8/8/3p1p2/4P3/8/8/4K3 w - - 0 1", "exf5", nullptr, nullptr, {"exf5", "exd5"}},
      // A hash move that is also a killer comes once; the second killer follows the captures.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf3", "Nf3", "e4", {"Nf3", "e4"}},
      // Two equal killers are one killer.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", nullptr, "d4", "d4", {"d4", "a4"}},
  };
  for (const row& r : rows) {
    const position p = parse(r.fen);
    const check_map checks = calculate_check_map(p);
    const move killer_pair[2] = {r.killer0 ? parse_in(p, r.killer0) : no_move,
                                 r.killer1 ? parse_in(p, r.killer1) : no_move};
    move_generator gen(ctx->stack, ctx->history, p, checks, killer_pair);
    gen.hash_move = r.hash ? parse_in(p, r.hash) : no_move;
    const std::vector<move> got = moves_of(drain(gen));
    for (std::size_t i = 0; i < r.first_moves.size(); ++i) {
      ASSERT_LT(i, got.size());
      EXPECT_EQ(got[i], parse_in(p, r.first_moves[i])) << r.fen << " move " << i;
    }
    std::vector<move> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << r.fen;
    // With the uniqueness check above, an equal count shows that nothing was dropped after the
    // listed opening moves.
    EXPECT_EQ(got.size(), calculate_moves(p).size()) << r.fen;
  }
}

TEST_F(PhasedGenerators, AKillerThatNowCapturesComesWithTheCaptures) {
  // The killer Qd1-d5 was quiet elsewhere; here d5 holds a pawn.
  const position p = parse("4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
  const check_map checks = calculate_check_map(p);
  const move qxd5 = parse_in(p, "Qxd5");
  const move killer_pair[2] = {qxd5, no_move};
  move_generator gen(ctx->stack, ctx->history, p, checks, killer_pair);
  const std::vector<yielded> out = drain(gen);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].m, qxd5);
  // Phase 2 and not 4: a killer is judged by the present board, and as a capture it must not come
  // again in the killer phase.
  EXPECT_EQ(out[0].phase, 2);
  const std::vector<move> got = moves_of(out);
  EXPECT_EQ(std::count(got.begin(), got.end(), qxd5), 1);
}

TEST_F(PhasedGenerators, LosingCapturesComeLastOrNotAtAll) {
  // Queen takes a pawn defended by a pawn.
  const position p = parse("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  const check_map checks = calculate_check_map(p);
  const move qxd5 = parse_in(p, "Qxd5");
  const move killer_pair[2] = {no_move, no_move};
  {
    move_generator gen(ctx->stack, ctx->history, p, checks, killer_pair);
    const std::vector<yielded> out = drain(gen);
    ASSERT_FALSE(out.empty());
    // The pawn on c6 would retake, giving a queen for a pawn, so even the quiet moves come first.
    EXPECT_EQ(out.back().m, qxd5);
    EXPECT_EQ(out.back().phase, 7);
    EXPECT_EQ(out.size(), calculate_moves(p).size());
  }
  {
    qsearch_move_generator gen(ctx->stack, ctx->history, p, checks, false, false);
    // The only capture loses and quiet checks are off, so the first call already reports the end.
    EXPECT_EQ(gen.next(), no_move);
  }
  {
    qsearch_move_generator gen(ctx->stack, ctx->history, p, checks, true, false);
    EXPECT_EQ(gen.next(), qxd5);
    EXPECT_EQ(gen.next(), no_move);
  }
}

TEST_F(PhasedGenerators, QuiescenceInCheckYieldsEveryEvasion) {
  // Checked by the rook on e2, which the queen can take at a loss; the king can step aside.
  const position p = parse("4k3/8/8/8/8/8/4r3/3QK2n w - - 0 1");
  const check_map checks = calculate_check_map(p);
  ASSERT_TRUE(checks.in_check());
  // Both switches are off, yet the quiet king step to f1 has to come, since the side to move is in
  // check.
  qsearch_move_generator gen(ctx->stack, ctx->history, p, checks, false, false);
  std::vector<move> got = moves_of(drain(gen));
  std::vector<move> legal = calculate_moves(p, checks);
  std::sort(got.begin(), got.end());
  std::sort(legal.begin(), legal.end());
  EXPECT_EQ(got, legal);
  EXPECT_GT(legal.size(), 2u);
}

TEST_F(PhasedGenerators, QuietMovesFollowTheHistory) {
  const position p = parse("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const check_map checks = calculate_check_map(p);
  // Keys are cut / tries: untouched cells have the ratio 1.
  ctx->history.cut[white][knight][21] = 60;  // Nf3
  // Cells are indexed by side, kind and target square, f3 being 21. The keys become 20132659 for
  // Nf3 (60 / 50), 18454937 for e4 (11 / 10), 16777216 for untouched moves and 1864135 for e3 (1 /
  // 9).
  ctx->history.tries[white][knight][21] = 50;
  ctx->history.cut[white][pawn][28] = 11;  // e4
  ctx->history.tries[white][pawn][28] = 10;
  ctx->history.cut[white][pawn][20] = 1;  // e3 rarely cuts
  ctx->history.tries[white][pawn][20] = 9;
  const move killer_pair[2] = {no_move, no_move};
  move_generator gen(ctx->stack, ctx->history, p, checks, killer_pair);
  EXPECT_EQ(gen.next(), parse_in(p, "Nf3"));
  EXPECT_EQ(gen.current_phase(), move_generator::phase_quiet_moves);
  // The range of tried quiet moves grows as they are handed out: after one call it holds just Nf3.
  EXPECT_EQ(gen.quiet_moves_tried_end() - gen.quiet_moves_tried_begin(), 1);
  EXPECT_EQ(gen.quiet_moves_tried_begin()->m, parse_in(p, "Nf3"));
  EXPECT_EQ(gen.next(), parse_in(p, "e4"));
  // The rest keep generation order: the double pushes from a2 on first.
  EXPECT_EQ(gen.next(), parse_in(p, "a4"));
  const std::vector<move> rest = moves_of(drain(gen));
  // The start position has 20 moves, and three were taken above.
  ASSERT_EQ(rest.size(), 17u);
  EXPECT_EQ(rest.back(), parse_in(p, "e3"));
}

TEST_F(PhasedGenerators, NestedGeneratorsLeaveTheParentIntact) {
  const position p = parse(seed_positions[1]);
  const check_map checks = calculate_check_map(p);
  const move killer_pair[2] = {no_move, no_move};
  std::vector<move> alone;
  {
    move_generator gen(ctx->stack, ctx->history, p, checks, killer_pair);
    alone = moves_of(drain(gen));
  }
  move_info* const bottom = ctx->stack.top;
  std::vector<move> nested;
  {
    // The parent stays half used while the generators below borrow space above its entries on the
    // same stack; a child writing too low would change the parent's remaining moves.
    move_generator parent(ctx->stack, ctx->history, p, checks, killer_pair);
    for (move m = parent.next(); m != no_move; m = parent.next()) {
      nested.push_back(m);
      position child = p;
      apply_move(child, m);
      const check_map child_checks = calculate_check_map(child);
      move_info* const before_child = ctx->stack.top;
      {
        move_generator child_gen(ctx->stack, ctx->history, child, child_checks, killer_pair);
        // Built after child_gen and so destroyed before it: stack space is returned in reverse
        // order of borrowing.
        qsearch_move_generator grandchild(ctx->stack, ctx->history, child, child_checks, true, true);
        // Calls alternate between the two generators until either runs out, so each works while
        // the other holds entries.
        while (child_gen.next() != no_move && grandchild.next() != no_move) {
        }
        EXPECT_GT(ctx->stack.top, before_child);
      }
      EXPECT_EQ(ctx->stack.top, before_child);
    }
  }
  EXPECT_EQ(ctx->stack.top, bottom);
  // Order matters here, not just content: the history is untouched, so both runs must match move
  // for move.
  EXPECT_EQ(nested, alone);
}

TEST_F(PhasedGenerators, AFullMoveStackGeneratesNothingRatherThanOverflow) {
  const position p = parse(seed_positions[1]);
  const check_map checks = calculate_check_map(p);
  const move hash = parse_in(p, "Qxf6");
  const move killer_pair[2] = {parse_in(p, "a3"), no_move};
  // Ten free entries are too few for a full move list, while the position offers far more moves
  // than that.
  ctx->stack.top = ctx->stack.moves + move_stack::capacity - 10;
  move_info* const top = ctx->stack.top;
  {
    move_generator gen(ctx->stack, ctx->history, p, checks, killer_pair);
    gen.hash_move = hash;
    const std::vector<move> got = moves_of(drain(gen));
    // The hash move and the killer need no generated list, so they still come; captures and other
    // quiet moves are left out.
    EXPECT_EQ(got, (std::vector<move>{hash, killer_pair[0]}));
  }
  EXPECT_EQ(ctx->stack.top, top);
}

}  // namespace
}  // namespace varnik
