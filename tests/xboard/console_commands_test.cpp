// The console commands and the move-or-position rule, fed as whole transcripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "chess/piece_values.h"
#include "chess/position.h"
#include "tests/chess/start_diagram.h"
#include "xboard_test_support.h"

namespace varnik {
namespace {

using xboard_testing::transcript;

// Counts newline characters, so a last line without its line feed is not counted. For the start
// position "moves" gives 21: the heading and twenty moves.
std::size_t count_lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ConsoleCommands, FenHashAndBoardOfTheStartPosition) {
  transcript t;
  // Both commands go through one run, so the expected text is both replies joined. The FEN stops
  // after the en passant field, without the move counters.
  const std::string out = t.run("fen\nhash\n");
  EXPECT_EQ(out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n" + std::to_string(position().hash) + "\n");
  // Descriptor 0 is standard input. The skip comes after the fen and hash checks, which therefore
  // count on a terminal too.
  if (isatty(0)) GTEST_SKIP() << "the board is bold on a terminal";
  EXPECT_EQ(t.run("board\n"), std::string(testing_support::start_diagram) + "White to move\n");
}

TEST(ConsoleCommands, MovesInItsThreeForms) {
  transcript t;
  const std::string san = t.run("moves\n");
  // Calling rfind with position 0 can match at index 0 alone, which makes it a test for a prefix.
  EXPECT_EQ(san.rfind("Possible moves:\n", 0), 0u);
  EXPECT_EQ(count_lines(san), 21u);
  // The line feeds on both sides pin the whole output line, so a longer move that contains "Nf3"
  // would not match.
  EXPECT_NE(san.find("\n Nf3\n"), std::string::npos);
  EXPECT_NE(san.find("\n e4\n"), std::string::npos);
  const std::string full = t.run("moves full\n");
  EXPECT_EQ(count_lines(full), 21u);
  EXPECT_NE(full.find("\n Ng1-f3  \n"), std::string::npos);
  // A pawn has no piece letter, so a second space stands in its place and the squares line up with
  // those of "Ng1-f3". Two spaces close each of these lines.
  EXPECT_NE(full.find("\n  e2-e4  \n"), std::string::npos);
  const std::string coordinates = t.run("moves long\n");
  EXPECT_EQ(count_lines(coordinates), 21u);
  EXPECT_NE(coordinates.find("\n g1f3\n"), std::string::npos);
}

TEST(ConsoleCommands, MovesWithoutLegalMovesPrintsOnlyTheHeading) {
  transcript t;
  // The queen on g7, guarded by the king on g6, mates the king on h8, so the list is empty. The
  // heading is still printed and no error follows.
  EXPECT_EQ(t.run("setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\nmoves\n"), "Possible moves:\n");
}

TEST(ConsoleCommands, ChessNineSixtyCastlingIsWrittenAsOO) {
  transcript t;
  // The white king stands on b1 between rooks on a1 and h1, and "HAha" names the castling rights
  // by rook file. Both castlings must appear as O-O and O-O-O even in the coordinate form, where
  // ordinary moves are written as two squares.
  const std::string out =
      t.run("variant fischerandom\nforce\nsetboard rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1\nmoves long\n");
  EXPECT_NE(out.find("\n O-O\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n O-O-O\n"), std::string::npos) << out;
}

TEST(ConsoleCommands, AMoveLineIsPlayedAndAFenLineSetsUpTheGame) {
  transcript t;
  // "force" keeps the engine from answering, so the position afterwards holds just the move that
  // was fed.
  EXPECT_EQ(t.run("force\ne2e4\n"), "");
  EXPECT_EQ(t.fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(t.game().session().plies_played(), 1);
  EXPECT_EQ(t.run("Nf6\n"), "");
  // The loop and its game outlive a run: Nf6 is added to the e2e4 of the earlier transcript, which
  // makes two moves.
  EXPECT_EQ(t.game().session().moves().size(), 2u);

  EXPECT_EQ(t.run("8/8/8/4k3/8/8/8/K7 b - - 0 1\n"), "");
  EXPECT_EQ(t.fen(), "8/8/8/4k3/8/8/8/K7 b - -");
  // The engine takes the side that is not to move: Black is to move in this FEN, so it gets White.
  // The new position also drops the two moves played before and no longer counts as a game from
  // the start.
  EXPECT_EQ(t.game().engine_colour, white);
  EXPECT_EQ(t.game().session().plies_played(), 0);
  EXPECT_TRUE(t.game().session().moves().empty());
  EXPECT_FALSE(t.game().session().from_start());
}

TEST(ConsoleCommands, ALineThatIsNeitherMoveNorFenGetsTheParserMessage) {
  transcript t;
  // These three do not have the shape of a move: there is no rank 9 and no file z. "e5" below
  // reads as a move but no white pawn can reach that square, so it gets the other message.
  EXPECT_EQ(t.run("force\nxyz\ne9\nNxz3\n"),
            "Error (unknown command): xyz\nError (unknown command): e9\nError (unknown command): Nxz3\n");
  EXPECT_EQ(t.run("e5\n"), "Illegal move (not valid): e5\n");
  // An overlong line and one with control and non-ASCII bytes must come back as errors. The
  // comparison covers the first seven characters, so the rest of the reply is free to change.
  EXPECT_EQ(t.run(std::string(5000, 'Q') + "\n" + std::string("\x01\xff\x80 k", 5) + "\n").substr(0, 7), "Error (");
  EXPECT_EQ(t.fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

// A line with a '/' and more than one field was meant as a FEN: it gets the FEN reader's reason.
TEST(ConsoleCommands, ABadFenLineGetsTheReason) {
  // Each row pairs a line with its complete reply. The first four fail for different reasons: a
  // bad piece letter, a bad side to move, a missing king, and a queenside right with no rook on
  // a1.
  struct fen_case {
    const char* line;
    const char* reply;
  } const cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
       "Error (bad command): Not a valid FEN position: Invalid character in a row.\n"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
       "Error (bad command): Not a valid FEN position: Invalid side-to-move.\n"},
      {"8/8/8/8/8/8/8/8 w - - 0 1",
       "Error (bad command): Not a valid FEN position: White king count is not exactly one\n"},
      {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1",
       "Error (bad command): Not a valid FEN position: white's castling rights do not match the rook positions\n"},
      // One field only, or no '/': not meant as a FEN.
      {"rnbqkbnr/pppp", "Error (unknown command): rnbqkbnr/pppp\n"},
      {"Nf3 Nc6", "Error (unknown command): Nf3 Nc6\n"},
  };
  transcript t;
  t.run("force\n");
  for (const auto& c : cases) EXPECT_EQ(t.run(std::string(c.line) + "\n"), c.reply) << c.line;
  // None of the refused lines may have changed the position, although all ran in the same game.
  EXPECT_EQ(t.fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

// "perft N" counts to depth N in full, whatever comes next; the next command waits for it.
TEST(ConsoleCommands, PerftToADepthCountsThatFarAndStops) {
  transcript t;
  // The counts are written to standard error and not to the loop's output stream, so they have to
  // be captured apart. This leaves the reply to "fen" as the whole of the other stream.
  testing::internal::CaptureStderr();
  const std::string out = t.run("perft 3\nfen\nperft 2\n");
  const std::string counts = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
  // From the start position there are 8902 move sequences of three plies and 400 of two.
  const std::size_t third = counts.find("Moves:     8902\n");
  EXPECT_NE(third, std::string::npos) << counts;
  // The search for 400 begins at the depth-three count, so a depth-two count printed on the way to
  // depth three cannot stand in for that of the second command.
  EXPECT_NE(counts.find("Moves:     400\n", third), std::string::npos) << "the second count, after the fen";
  EXPECT_EQ(counts.find("in 4 plies"), std::string::npos) << counts;
  // Zero, a word and a negative number are each refused; the depth must be at least 1.
  EXPECT_EQ(t.run("perft 0\nperft x\nperft -1\n"),
            "Error (bad command): Not a valid perft command\n"
            "Error (bad command): Not a valid perft command\n"
            "Error (bad command): Not a valid perft command\n");
}

TEST(ConsoleCommands, SeeScoresACaptureOrReportsTheMove) {
  transcript t;
  // After exd5 the black king on e8 is too far away to recapture, so the exchange is worth one
  // pawn in the middlegame value. White has no queen, so the second line is reported as illegal,
  // with the whole command echoed.
  const std::string out = t.run("setboard 4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1\nsee exd5\nsee Qxd5\n");
  EXPECT_EQ(out, "See score: " + std::to_string(piece_values[pawn].mg) + "\nIllegal move (not valid): see Qxd5\n");
}

TEST(ConsoleCommands, EvalAndScorePrintTheBreakdown) {
  transcript t;
  const std::string eval = t.run("eval\n");
  EXPECT_EQ(eval.rfind("                    |    White    |    Black    |       Total\n", 0), 0u) << eval;
  // The Total row leaves the White and Black columns blank and fills in the last one alone.
  EXPECT_NE(eval.find("\n              Total |             |             |     9     0     9\n"), std::string::npos)
      << eval;
  // "score" is another name for "eval": the text must be identical.
  EXPECT_EQ(t.run("score\n"), eval);
}

TEST(ConsoleCommands, HintWithoutASearchPrintsNothing) {
  transcript t;
  EXPECT_EQ(t.run("hint\n"), "");
}

TEST(ConsoleCommands, HelpListsTheCommandsOneALine) {
  transcript t;
  const std::string help = t.run("help\n");
  EXPECT_EQ(help.rfind("Commands, one a line:\n", 0), 0u) << help;
  // Every needle begins with a line feed and two spaces, so a command must open its own line and
  // not merely be mentioned in another's description.
  for (const char* line : {"\n  new ", "\n  ? ", "\n  level MPS BASE INC ", "\n  st SECONDS ", "\n  sd DEPTH ",
                           "\n  perft [N] ", "\n  moves [long|full] ", "\n  help ", "\n  quit "})
    EXPECT_NE(help.find(line), std::string::npos) << line;
  EXPECT_NE(help.find("the engine thinks 5 s per move;\n'?' moves at once.\n"), std::string::npos) << help;
  std::size_t start = 0;
  // Walks the text from one line feed to the next. The length excludes the line feed itself, so a
  // line may hold up to 100 characters.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 100u) << help.substr(start, end - start);
}

TEST(ConsoleCommands, DotOutsideAnalysisIsSilent) {
  transcript t;
  // The dot is tried in the opening mode and again after "force"; neither may print a status line
  // or an error.
  EXPECT_EQ(t.run(".\nforce\n.\n"), "");
}

}  // namespace
}  // namespace varnik
