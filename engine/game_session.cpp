/*
 * Keeps the position, the move list and the repetition record in step as moves are played and
 * taken back, and finds moves without a search in the book or a prepared recapture. The position
 * before each move is stored whole, so a take-back copies one back instead of reversing moves.
 * plan_recapture stores what a search expected, and take_recapture hands it out once the game gets
 * there.
 */
#include "engine/game_session.h"

#include <algorithm>

#include "chess/make_move.h"
#include "chess/move_facts.h"
#include "chess/score_bounds.h"
#include "movegen/movegen.h"

namespace varnik {

namespace {

void record_move(seen_positions& seen, const position& before, move m, const position& after) {
  if (is_irreversible(before, m)) seen.restart(after.hash);
  else seen.push(after.hash);
}

}  // namespace

game_session::game_session() { seen_.reset(pos_.hash); }

game_session::game_session(const std::string& book_directory) : book_(book_directory) { seen_.reset(pos_.hash); }

void game_session::set_position(const position& p, bool from_start) {
  pos_ = p;
  seen_.reset(p.hash);
  before_move_.clear();
  moves_.clear();
  from_start_ = from_start;
}

// The old position is saved before apply_move changes pos_, because record_move judges the move on
// the board it was played from.
void game_session::play(move m) {
  before_move_.push_back(pos_);
  moves_.push_back(m);
  apply_move(pos_, m);
  record_move(seen_, before_move_.back(), m, pos_);
}

// The repetition record is rebuilt from the game, so that a take-back across a capture or pawn
// move leaves exactly the record the remaining moves produce.
bool game_session::take_back(unsigned plies) {
  if (plies == 0 || moves_.size() < plies) return false;
  // With five moves played and two taken back, index 3 holds the position before the fourth move;
  // it is copied out before the resize drops it.
  pos_ = before_move_[before_move_.size() - plies];
  before_move_.resize(before_move_.size() - plies);
  moves_.resize(moves_.size() - plies);
  seen_.reset(before_move_.empty() ? pos_.hash : before_move_.front().hash);
  for (std::size_t i = 0; i < moves_.size(); ++i) {
    // The last remaining move has no stored successor, so the position after it is pos_ itself.
    const position& after = i + 1 < moves_.size() ? before_move_[i + 1] : pos_;
    record_move(seen_, before_move_[i], moves_[i], after);
  }
  return true;
}

move game_session::book_move() {
  if (!book_.is_open()) return no_move;
  const std::vector<book_entry> entries = book_.get_entries(pos_);
  if (entries.empty()) return no_move;
  const move m = choose_book_move(entries, random_.next());
  return m != no_move && is_legal_by_generation(pos_, m) ? m : no_move;
}

void game_session::plan_recapture(const position& root, const move* pv, int depth, int seldepth, std::int16_t score) {
  constexpr int planned_plies = 2;  // our move and the reply: the plan starts after them
  if (pv[0] == no_move || pv[1] == no_move || pv[2] == no_move) {
    plan_.planned = planned_recapture{};
    return;
  }
  plan_.after_own = root;
  apply_move(plan_.after_own, pv[0]);
  plan_.reply = pv[1];
  plan_.after_reply = plan_.after_own;
  apply_move(plan_.after_reply, pv[1]);
  plan_.hash = plan_.after_reply.hash;
  planned_recapture& planned = plan_.planned;
  unsigned length = 0;
  for (const move* m = pv + planned_plies; *m != no_move && length + 1 < max_pv_length; ++m)
    planned.line[length++] = *m;
  planned.line[length] = no_move;
  // A search of depth 12 leaves 10 here; depths up to 3 leave 1.
  planned.depth = std::max(1, depth - planned_plies);
  planned.seldepth = std::max(planned.depth, seldepth - planned_plies);
  // The sign stays: two plies on, the same side is to move as at the root.
  planned.score = static_cast<std::int16_t>(score_from_ply(score, planned_plies));
}

game_session::planned_recapture game_session::take_recapture() {
  const planned_recapture planned = plan_.planned;
  if (planned.answer() == no_move || plan_.hash != pos_.hash) return {};
  // A hash match spends the plan even when the checks below reject it; a mismatch above keeps it
  // for a later call.
  plan_.planned = planned_recapture{};
  const move answer = planned.answer();
  const bool recaptures = is_capture(plan_.after_own, plan_.reply) && is_capture(plan_.after_reply, answer) &&
                          move_target(plan_.reply) == move_target(answer);
  if (!recaptures || !is_legal_by_generation(pos_, answer)) return {};
  return planned;
}

}  // namespace varnik
