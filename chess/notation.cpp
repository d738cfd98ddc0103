#include "chess/notation.h"

#include <ostream>

#include "chess/attacks.h"
#include "chess/move_facts.h"
#include "movegen/check_map.h"
#include "movegen/movegen.h"
#include "shell/config.h"
#include "shell/logger.h"

namespace varnik {

namespace {

constexpr char piece_letters[] = " PNBRQK";

std::string square_text(square sq) {
  return {static_cast<char>('a' + file_of(sq)), static_cast<char>('1' + rank_of(sq))};
}

std::string promotion_suffix(move m) {
  if (move_type(m) != move_promotion) return {};
  return {'=', piece_letters[promotion_piece(m)]};
}

const char* castle_text(move m) { return file_of(move_target(m)) == 6 ? "O-O" : "O-O-O"; }

// The own pieces of one kind that attack the target (pins are not considered).
bitboard same_kind_attackers(const position& p, color us, piece_type kind, square target) {
  const bitboard occupied = p.bitboards[white][all_pieces] | p.bitboards[black][all_pieces];
  bitboard reach = 0;
  switch (kind) {
    case knight: reach = knight_attacks[target]; break;
    case bishop: reach = bishop_attacks(target, occupied); break;
    case rook: reach = rook_attacks(target, occupied); break;
    case queen: reach = queen_attacks(target, occupied); break;
    default: break;
  }
  return reach & p.bitboards[us][kind];
}

std::string disambiguation(const position& p, color us, piece_type kind, square from, square to) {
  const bitboard candidates = same_kind_attackers(p, us, kind, to);
  if (popcount(candidates) <= 1) return {};
  const bitboard pieces = p.bitboards[us][kind];
  const std::string source = square_text(from);
  if (popcount(pieces & (file_a << file_of(from))) == 1) return source.substr(0, 1);
  if (popcount(pieces & (rank_1 << (8 * rank_of(from)))) == 1) return source.substr(1, 1);
  return source;
}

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
    const std::string_view promotion_letters = "qQrRBnN";
    if (promotion_letters.find(last) != std::string_view::npos) {
      parsed.promotion = last == 'q' || last == 'Q' ? queen : last == 'r' || last == 'R' ? rook : last == 'B' ? bishop : knight;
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

void report_parsed(const parsed_move& parsed) {
  std::ostream& out = logger::debug_stream();
  out << "Parsed:";
  if (parsed.source_file >= 0) out << " source_file=" << static_cast<char>('a' + parsed.source_file);
  if (parsed.source_rank >= 0) out << " source_rank=" << parsed.source_rank;
  if (parsed.target_file >= 0) out << " target_file=" << static_cast<char>('a' + parsed.target_file);
  if (parsed.target_rank >= 0) out << " target_rank=" << parsed.target_rank;
  if (parsed.promotion) out << " promotion=" << parsed.promotion << '\n';
  out << " capture=" << (parsed.capture ? 1 : 0) << '\n';
}

}  // namespace

std::string move_to_san(const position& p, move m) {
  if (m == no_move) return {};
  if (move_type(m) == move_castle) return castle_text(m);
  const color us = static_cast<color>(p.side_to_move);
  const square from = move_source(m);
  const square to = move_target(m);
  const piece_type kind = kind_of(p.board[from]);
  const bool capture = is_capture(p, m);
  std::string text;
  if (kind == pawn) {
    if (capture) {
      text = {static_cast<char>('a' + file_of(from)), 'x', static_cast<char>('a' + file_of(to))};
      // The en-passant square counts as a target too, else "exd" could name two captures.
      bitboard targets = p.bitboards[opposite(us)][all_pieces];
      if (p.enpassant_square) targets |= square_bit(p.enpassant_square);
      const bitboard attacked = p.bitboards[us][pawn_control] & targets & (file_a << file_of(to));
      if (popcount(attacked) > 1) text += static_cast<char>('1' + rank_of(to));
    } else {
      text = square_text(to);
    }
    return text + promotion_suffix(m);
  }
  text = piece_letters[kind];
  if (kind != king) text += disambiguation(p, us, kind, from, to);
  if (capture) text += 'x';
  return text + square_text(to);
}

std::string move_to_long(const position& p, move m, bool padded) {
  if (move_type(m) == move_castle) {
    if (!padded) return castle_text(m);
    return file_of(move_target(m)) == 6 ? "   O-O  " : " O-O-O  ";
  }
  const square from = move_source(m);
  const square to = move_target(m);
  const piece_type kind = kind_of(p.board[from]);
  std::string text;
  if (kind != pawn) text += piece_letters[kind];
  else if (padded) text += ' ';
  text += square_text(from);
  text += is_capture(p, m) ? 'x' : '-';
  text += square_text(to);
  if (move_type(m) == move_promotion) text += promotion_suffix(m);
  else if (padded) text += "  ";
  return text;
}

std::string move_to_coordinates(const config& conf, const position& p, move m) {
  if (m == no_move) return {};
  const square from = move_source(m);
  square to = move_target(m);
  if (conf.chess960 && move_type(m) == move_castle) {
    const unsigned rights = p.castle[p.side_to_move];
    if (rights) {
      const unsigned rook_file = file_of(to) == 6 ? bitscan_reverse(rights) : bitscan(rights);
      to = make_square(rook_file, rank_of(to));
    }
  }
  std::string text = square_text(from) + square_text(to);
  if (move_type(m) == move_promotion) text += "  nbrq"[promotion_piece(m)];
  return text;
}

bool is_legal_by_generation(const position& p, move m) {
  const check_map check = calculate_check_map(p);
  move_info list[move_list_capacity];
  move_info* end = list;
  calculate_moves(p, check, end);
  for (const move_info* it = list; it != end; ++it) {
    if (it->m == m) return true;
  }
  return false;
}

bool parse_move(const position& p, std::string_view input, move& m, std::string& error) {
  std::string text(input);
  if (!text.empty() && text.back() == '#') text.pop_back();
  else if (!text.empty() && text.back() == '+') text.pop_back();

  const color us = static_cast<color>(p.side_to_move);
  const square base = back_rank_base(us);
  const square king_square = static_cast<square>(p.king_pos[us]);
  const bool short_castle = text == "0-0" || text == "O-O";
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
    const square rook_square = make_square(parsed.target_file, parsed.target_rank);
    if (p.board[rook_square] == board_byte(us, rook) && (p.castle[us] & (1u << parsed.target_file))) {
      const square castle_target =
          base + (static_cast<int>(file_of(king_square)) < parsed.target_file ? 6 : 2);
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
    if (parsed.promotion &&
        (move_type(candidate) != move_promotion || promotion_piece(candidate) != parsed.promotion))
      continue;
    if (count < move_list_capacity) candidates[count++] = candidate;
  }
  if (count == 2 && move_source(candidates[0]) == move_source(candidates[1]) &&
      move_target(candidates[0]) == move_target(candidates[1]) &&
      (move_type(candidates[0]) == move_castle || move_type(candidates[1]) == move_castle)) {
    if (move_type(candidates[0]) == move_castle) candidates[0] = candidates[1];
    count = 1;
  }

  if (count == 0) {
    error = not_valid;
    report_parsed(parsed);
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
  std::ostream& out = logger::debug_stream();
  out << "Candiates:\n";
  for (int i = 0; i < count; ++i) out << move_to_long(p, candidates[i], true) << '\n';
  return false;
}

}  // namespace varnik
