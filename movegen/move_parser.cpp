/*
 * Turns typed move text into a legal move by matching, not by building the move from its letters.
 * read_move_text reduces the text to a set of optional constraints in parsed_move, and parse_move
 * keeps the generated legal moves that meet them all. One remaining candidate is the answer, none
 * means not valid, and several mean ambiguous. Castling signs take a shorter path: the move is
 * encoded directly and then looked up among the legal moves.
 */
#include "movegen/move_parser.h"

#include "chess/move_facts.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"

namespace varnik {

namespace {

// A coordinate of -1 was not given and fits any square; promotion 0 means there was no suffix.
struct parsed_move {
  int source_file = -1;
  int source_rank = -1;
  int target_file = -1;
  int target_rank = -1;
  bool capture = false;
  bool separator = false;
  int kind = 0;  // 0 = open
  int promotion = 0;
};

constexpr const char* unknown_command = "Error (unknown command)";
constexpr const char* not_valid = "Illegal move (not valid)";

// Steps 3 to 7 of reading a move: promotion suffix, piece letter and the coordinates.
bool read_move_text(std::string text, parsed_move& parsed) {
  if (!text.empty()) {
    const char last = text.back();
    // Lower-case b is left out because it may be a file: in "a7xb" it names the target. The
    // branches below accept it as a bishop only after '=' or as the fifth character of a
    // coordinate move such as "a7a8b".
    const std::string_view promotion_letters = "qQrRBnN";
    if (promotion_letters.find(last) != std::string_view::npos) {
      parsed.promotion = last == 'q' || last == 'Q'   ? queen
                         : last == 'r' || last == 'R' ? rook
                         : last == 'B'                ? bishop
                                                      : knight;
      text.pop_back();
      if (!text.empty() && text.back() == '=') text.pop_back();
    } else if (text.size() >= 3 && text.ends_with("=b")) {
      parsed.promotion = bishop;
      text.resize(text.size() - 2);
    } else if (text.size() == 5 && text[0] >= 'a' && text[0] <= 'h' && last == 'b') {
      parsed.promotion = bishop;
      text.pop_back();
    }
  }

  std::size_t index = 0;
  if (!text.empty()) {
    // The leading space makes the index equal the piece type, with P at 1 and K at 6.
    const std::string_view kinds = " PNBRQK";
    const std::size_t letter = kinds.find(text[0]);
    if (letter != std::string_view::npos && letter != 0) {
      if (parsed.promotion) return false;
      parsed.kind = static_cast<int>(letter);
      index = 1;
    }
  }
  if (parsed.kind == 0 && parsed.promotion) parsed.kind = pawn;

  for (; index < text.size(); ++index) {
    const char c = text[index];
    if (c == ':' || c == 'x' || c == '-') {
      if (parsed.separator) return false;
      parsed.separator = true;
      if (c == 'x') parsed.capture = true;
    } else if (c >= 'a' && c <= 'h') {
      // The first file counts as the source until more text follows: "Nbd7" gives source file b
      // and target file d. In "Nf3" both f and 3 land in the source fields at first and are moved
      // to the target after the loop.
      if (parsed.source_rank < 0 && !parsed.separator && parsed.source_file < 0) {
        parsed.source_file = c - 'a';
      } else {
        if (parsed.target_file >= 0) return false;
        parsed.target_file = c - 'a';
      }
    } else if (c >= '1' && c <= '8') {
      if (parsed.target_file >= 0 || parsed.separator || parsed.source_rank >= 0) {
        if (parsed.target_rank >= 0) return false;
        parsed.target_rank = c - '1';
      } else {
        parsed.source_rank = c - '1';
      }
    } else {
      return false;
    }
  }

  const bool all_four =
      parsed.source_file >= 0 && parsed.source_rank >= 0 && parsed.target_file >= 0 && parsed.target_rank >= 0;
  // With all four coordinates the source square tells the piece, so "g1f3" keeps kind 0 and may be
  // a knight. Shorter text without a letter, such as "e4" or "exd5", means a pawn.
  if (parsed.kind == 0 && !all_four) parsed.kind = pawn;
  if (parsed.target_file < 0 && !parsed.separator && parsed.target_rank < 0) {
    parsed.target_file = parsed.source_file;
    parsed.target_rank = parsed.source_rank;
    parsed.source_file = -1;
    parsed.source_rank = -1;
  }
  return parsed.source_file >= 0 || parsed.source_rank >= 0 || parsed.target_file >= 0 || parsed.target_rank >= 0;
}

bool fits(const parsed_move& parsed, square from, square to) {
  return (parsed.source_file < 0 || parsed.source_file == static_cast<int>(file_of(from))) &&
         (parsed.source_rank < 0 || parsed.source_rank == static_cast<int>(rank_of(from))) &&
         (parsed.target_file < 0 || parsed.target_file == static_cast<int>(file_of(to))) &&
         (parsed.target_rank < 0 || parsed.target_rank == static_cast<int>(rank_of(to)));
}

}  // namespace

// m is written only on success and error only on failure.
bool parse_move(const position& p, std::string_view input, move& m, std::string& error) {
  std::string text(input);
  if (!text.empty() && text.back() == '#') text.pop_back();
  else if (!text.empty() && text.back() == '+') text.pop_back();

  const color us = static_cast<color>(p.side_to_move);
  const square base = back_rank_base(us);
  const square king_square = static_cast<square>(p.king_pos[us]);
  const bool short_castle = text == "0-0" || text == "O-O";
  // Castling signs must be caught before read_move_text, which refuses both the digit 0 and the
  // letter O.
  if (short_castle || text == "0-0-0" || text == "O-O-O") {
    const move castle = encode_move(king_square, base + (short_castle ? 6 : 2), move_castle);
    if (!is_legal_by_generation(p, castle)) {
      error = not_valid;
      return false;
    }
    m = castle;
    return true;
  }

  parsed_move parsed;
  if (!read_move_text(std::move(text), parsed)) {
    error = unknown_command;
    return false;
  }

  const check_map check = calculate_check_map(p);
  move_info list[move_list_capacity];
  move_info* end = list;
  calculate_moves_by_piece(p, check, end, parsed.kind);

  move candidates[move_list_capacity];
  int count = 0;
  // Castling written as the king moving onto its own rook.
  if ((parsed.kind == king || parsed.kind == 0) && parsed.target_file >= 0 &&
      parsed.target_rank == static_cast<int>(rank_of(base))) {
    // The generated castling move targets the g or c file, not the rook. With the king on e1,
    // "e1h1" therefore looks for the castling to g1, while fits() is given the rook's square as
    // the target.
    const square rook_square = make_square(parsed.target_file, parsed.target_rank);
    if (p.board[rook_square] == board_byte(us, rook) && (p.castle[us] & (1u << parsed.target_file))) {
      const square castle_target = base + (static_cast<int>(file_of(king_square)) < parsed.target_file ? 6 : 2);
      for (const move_info* it = list; it != end; ++it) {
        const move candidate = it->m;
        if (move_type(candidate) == move_castle && move_target(candidate) == castle_target &&
            fits(parsed, move_source(candidate), make_square(parsed.target_file, parsed.target_rank)))
          candidates[count++] = candidate;
      }
    }
  }
  for (const move_info* it = list; it != end; ++it) {
    const move candidate = it->m;
    const square from = move_source(candidate);
    const square to = move_target(candidate);
    if (parsed.kind != 0 && kind_of(p.board[from]) != parsed.kind) continue;
    if (!fits(parsed, from, to)) continue;
    if (parsed.capture && !is_capture(p, candidate)) continue;
    // Without a suffix all four promotions pass, so "e7e8" for a promoting pawn ends up ambiguous.
    if (parsed.promotion && (move_type(candidate) != move_promotion || promotion_piece(candidate) != parsed.promotion))
      continue;
    if (count < move_list_capacity) candidates[count++] = candidate;
  }
  // A Chess960 king on f1 may reach g1 by a step or by castling, and "f1g1" fits both; the step
  // wins. A castling whose target is the rook's own square is collected by both loops above, and
  // that duplicate is removed here too.
  if (count == 2 && move_source(candidates[0]) == move_source(candidates[1]) &&
      move_target(candidates[0]) == move_target(candidates[1]) &&
      (move_type(candidates[0]) == move_castle || move_type(candidates[1]) == move_castle)) {
    if (move_type(candidates[0]) == move_castle) candidates[0] = candidates[1];
    count = 1;
  }

  if (count == 0) {
    error = not_valid;
    return false;
  }
  if (count == 1) {
    const bitboard last_rank = us == white ? rank_8 : rank_1;
    if (parsed.promotion && !(square_bit(move_target(candidates[0])) & last_rank)) {
      error = "Illegal move (not valid, expecting a promotion)";
      return false;
    }
    m = candidates[0];
    return true;
  }
  error = "Illegal move (ambigious)";
  return false;
}

}  // namespace varnik
