#pragma once
// The varnik-book program without its process entry, so that tests can run it.
//
//   varnik-book [options] INPUT...     builds a book from the inputs:
//       *.pgn  PGN games, *.bin  a Polyglot book, others opening lines
//     -o, --output FILE      book to write (default "varnik.book", none when only
//                            --polyglot-out is given)
//     --polyglot-out FILE    also or only a Polyglot book of the same rows
//     --max-ply N            plies entered per game or line (default 20)
//     --min-games N          moves played fewer times are left out (default 1)
//     --entries N            entries per row, 1..255 (default 4)
//     --polyglot-keys FILE   the 781 numbers of another Polyglot key table than the standard
//                            one built in, as text
//   varnik-book --check FILE  validates a book and prints its positions and entries
//   varnik-book --help        prints the usage to `out`
//
// Problems in the inputs go to `err`, one line each, and the input is skipped; a bad command
// line is one line there too. The summary and the check listing go to `out`. Status 0 when the
// books were written (or the book is valid), else 1.
#include <ostream>
#include <string>
#include <vector>

namespace varnik {

int run_book_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace varnik
