#pragma once
// The pairs of UCI "info" lines: a principal variation reported by the search, the end of a
// game at the root, a book move.
#include <cstdint>
#include <optional>
#include <string>

#include "chess/move.h"
#include "eval/win_draw_loss.h"
#include "platform/duration.h"
#include "uci/gui_interface.h"

namespace varnik {
struct position;
}  // namespace varnik

namespace varnik::uci {

// depth, seldepth, nodes, multipv, "score mate" or "score cp", time, nps (only for a positive
// elapsed time), hashfull (when given, permille) and pv: the line's moves in coordinate notation
// (castling as Chess960 writes it when chess960) between blanks; no pv for a line without moves.
// With wdl, the score is followed by "wdl W D L"; tbhits (the nodes the endgame tables answered)
// follows hashfull once there are any.
info_list build_info(bool chess960, unsigned multipv, const position& root, int depth, int seldepth, std::int16_t score,
                     std::uint64_t nodes, duration elapsed, std::optional<unsigned> hashfull, const move* pv,
                     std::optional<win_draw_loss> wdl = std::nullopt, std::uint64_t tbhits = 0);

// A root without moves: the side to move is mated ("score mate 0") or the game is drawn; with
// show_wdl the certain result follows.
info_list game_over_info(bool mated, bool show_wdl = false);

// "info string" and the text.
info_list info_text(const std::string& text);

}  // namespace varnik::uci
