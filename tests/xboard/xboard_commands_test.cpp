// XBoard commands that change the game state without a search.
#include <gtest/gtest.h>

#include <string>

#include "movegen/movegen.h"
#include "search/strength.h"
#include "search/transposition_table.h"
#include "shell/version.h"
#include "xboard_test_support.h"

namespace varnik {
namespace {

using xboard_testing::transcript;

// Four fields without move counters, the form in which transcript::fen() returns a position.
const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST(XboardCommands, ProtoverListsTheFeaturesInOrder) {
  transcript t;
  // The whole reply is compared, so a new, renamed or reordered feature must be entered here too.
  // A spin option lists its value, minimum and maximum, which puts UCI_Elo at its maximum by
  // default. "done=1" has to come last because it tells the GUI that the list is complete.
  EXPECT_EQ(t.run("xboard\nprotover 2\n"),
            "\n"
            "feature analyze=1\n"
            "feature myname=\"" +
                name_and_version() +
                "\"\n"
                "feature setboard=1\n"
                "feature sigint=0\n"
                "feature variants=\"normal,fischerandom\"\n"
                "feature memory=1\n"
                "feature smp=1\n"
                "feature option=\"OwnBook -check 0\"\n"  // no book in the tests
                "feature option=\"MultiPV -spin 1 1 256\"\n"
                "feature option=\"UCI_LimitStrength -check 0\"\n"
                "feature option=\"UCI_Elo -spin " +
                std::to_string(strength_max_elo) + " 1500 " + std::to_string(strength_max_elo) +
                "\"\n"
                "feature option=\"Move Overhead -spin 50 0 5000\"\n"
                "feature option=\"Clear Hash -button\"\n"
                "feature option=\"SyzygyProbeDepth -spin 1 1 100\"\n"
                "feature option=\"Syzygy50MoveRule -check 1\"\n"
                "feature option=\"SyzygyProbeLimit -spin 7 0 7\"\n"
                "feature option=\"Use NNUE -check 1\"\n"
                "feature option=\"EvalFile -file \"\n"
                "feature egt=\"syzygy\"\n"
                "feature exclude=1\n"
                "feature ping=1\n"
                "feature done=1\n");
}

// CR LF line ends, as some GUIs and terminals send them, mean the same as LF alone.
TEST(XboardCommands, ACarriageReturnBeforeTheLineFeedIsDropped) {
  transcript t;
  // The ping and fen replies show that the commands were recognised, and the FEN that e2e4 was
  // played; a carriage return left on the line would be part of the command's text.
  EXPECT_EQ(t.run("force\r\ne2e4\r\nping 3\r\nfen\r\n"),
            "pong 3\nrnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n");
}

TEST(XboardCommands, IgnoredCommandsPrintNothing) {
  transcript t;
  // Silent does not mean without effect: "hard" turns pondering on and "easy" off. As "easy" comes
  // last here, ponder ends up false.
  EXPECT_EQ(t.run("random\naccepted setboard\nrejected usermove\ncomputer\notim 100\nhard\neasy\n"), "");
  EXPECT_FALSE(t.settings().ponder);
  t.run("hard\n");
  EXPECT_TRUE(t.settings().ponder);
}

TEST(XboardCommands, TakeBacksNeedPlayedMoves) {
  transcript t;
  // "undo" takes back one ply and "remove" two; with no moves played both are refused and the
  // command is echoed.
  EXPECT_EQ(t.run("new\nundo\nremove\n"),
            "Error (command not legal now): undo\nError (command not legal now): remove\n");
  // Three plies are played and one is undone, so two are left. The "remove" below takes both and
  // returns to the start, after which "undo" is refused again.
  EXPECT_EQ(t.run("force\ne2e4\ne7e5\nNf3\nundo\n"), "");
  EXPECT_EQ(t.fen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(t.game().session().plies_played(), 2);
  EXPECT_EQ(t.run("remove\n"), "");
  EXPECT_EQ(t.fen(), start_fen);
  EXPECT_EQ(t.game().session().plies_played(), 0);
  EXPECT_TRUE(t.game().session().moves().empty());
  EXPECT_EQ(t.run("undo\n"), "Error (command not legal now): undo\n");
}

TEST(XboardCommands, TakingBackACaptureRestoresTheRepetitionHistory) {
  transcript t;
  // A capture cannot be reversed by later moves, so earlier positions cannot recur after it.
  // Undoing it must bring back the history that counted before.
  t.run("force\ne2e4\nd7d5\nNf3\nNc6\nexd5\n");
  t.run("undo\n");
  // A second game that never made the capture supplies the expected history.
  transcript replay;
  replay.run("force\ne2e4\nd7d5\nNf3\nNc6\n");
  EXPECT_EQ(t.game().session().seen().count(), replay.game().session().seen().count());
  // The loop includes the index equal to count(), so one slot more than the count is compared.
  for (unsigned i = 0; i <= replay.game().session().seen().count(); ++i)
    EXPECT_EQ(t.game().session().seen().slot(i), replay.game().session().seen().slot(i));
}

TEST(XboardCommands, SetboardRejectsBadFensAndKeepsTheGame) {
  transcript t;
  t.run("force\ne2e4\n");
  // The position after e2e4, not the start, is the reference, so a failed setboard that reset the
  // game would be noticed.
  const std::string before = t.fen();
  EXPECT_EQ(t.run("setboard 8/8/8 w\n"),
            "Error (bad command): Not a valid FEN position: String too short to be a legal FEN.\n");
  EXPECT_EQ(t.run("setboard 8/8/8/8/8/8/8/8 x - -\n"),
            "Error (bad command): Not a valid FEN position: Invalid side-to-move.\n");
  EXPECT_EQ(t.run("setboard 4k3/8/8/8/8/8/8/8 w - -\n"),
            "Error (bad command): Not a valid FEN position: White king count is not exactly one\n");
  // A missing argument is treated as a FEN that is too short and gets the same reason.
  EXPECT_EQ(t.run("setboard\n"),
            "Error (bad command): Not a valid FEN position: String too short to be a legal FEN.\n");
  EXPECT_EQ(t.fen(), before);
  // The move list must survive as well as the position, or a later "undo" would have nothing to
  // take back.
  EXPECT_EQ(t.game().session().moves().size(), 1u);
}

TEST(XboardCommands, SetboardStartsAGameWithoutBook) {
  transcript t;
  t.run("force\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b - - 5 20\n");
  // The counters 5 and 20 are accepted but do not appear in the four-field form.
  EXPECT_EQ(t.fen(), "4k3/8/8/8/8/8/4P3/4K3 b - -");
  // Black is to move, so the engine is given White. The session counts plies from this position,
  // whatever move number the FEN states.
  EXPECT_EQ(t.game().engine_colour, white);
  EXPECT_FALSE(t.game().session().from_start());
  EXPECT_EQ(t.game().session().plies_played(), 0);
}

TEST(XboardCommands, NumbersAreClampedAndNonNumbersRefused) {
  transcript t;
  // Numbers out of range are brought to the nearest limit without a message: MultiPV turns 0 into
  // 1 and 500 into 256, and UCI_Elo raises 900 to 1500.
  EXPECT_EQ(t.run("sd 100\noption MultiPV=0\n"), "");
  EXPECT_EQ(t.settings().multipv, 1);
  EXPECT_EQ(t.run("option MultiPV=500\n"), "");
  EXPECT_EQ(t.settings().multipv, 256);
  EXPECT_EQ(t.run("option UCI_LimitStrength=1\noption UCI_Elo=900\n"), "");
  EXPECT_TRUE(t.settings().limit_strength);
  EXPECT_EQ(t.settings().elo, 1500);
  // Three commands give one error, for "weak". The refused value leaves the rating at the maximum
  // that 99999 was clamped to, and turning the limit off does not reset it.
  EXPECT_EQ(t.run("option UCI_Elo=99999\noption UCI_LimitStrength=0\noption UCI_Elo=weak\n"),
            "Error (bad command): Not a valid value\n");
  EXPECT_FALSE(t.settings().limit_strength);
  EXPECT_EQ(t.settings().elo, strength_max_elo);
  // Eleven lines give eleven replies in the same order. An unknown option name is told apart from
  // a bad value, and an option without "=" counts as having a bad value.
  EXPECT_EQ(t.run("sd abc\nst x\ntime abc\nlevel 40\nlevel x 5 0\nlevel 40 5:x 0\noption MultiPV=x\noption Hash=3\n"
                  "option MultiPV\nmemory lots\ncores many\n"),
            "Error (bad command): Not a valid sd command\n"
            "Error (bad command): Not a valid st command\n"
            "Error (bad command): Not a valid time command\n"
            "Error (bad command): Not a valid level command\n"
            "Error (bad command): Not a valid level command\n"
            "Error (bad command): Not a valid level command\n"
            "Error (bad command): Not a valid value\n"
            "Error (bad command): Not a known option\n"
            "Error (bad command): Not a valid value\n"
            "Error (bad command): Not a valid memory command\n"
            "Error (bad command): Not a valid cores command\n");
  // Neither of the two faulty MultiPV lines may disturb the 256 set earlier.
  EXPECT_EQ(t.settings().multipv, 256);
}

TEST(XboardCommands, DepthLimitIsClampedAndResetByNew) {
  transcript t;
  t.run("sd 100\n");
  // The depth is held between 1 and 60, yet "new" goes back to max_search_ply and not to the limit
  // given last.
  EXPECT_EQ(t.settings().depth_limit, 60);
  t.run("sd -3\n");
  EXPECT_EQ(t.settings().depth_limit, 1);
  t.run("new\n");
  EXPECT_EQ(t.settings().depth_limit, max_search_ply);  // the command line's, here none
}

TEST(XboardCommands, LevelAndTimeFeedTheClock) {
  transcript t;
  // Forty moves in five minutes: the base of 300 s is also the time on the clock until "time"
  // reports another.
  t.run("level 40 5 0\n");
  EXPECT_EQ(t.loop->clock().moves_per_control(), 40u);
  EXPECT_EQ(t.loop->clock().reported_time(), duration::seconds(300));
  EXPECT_EQ(t.loop->clock().increment(), duration());
  // "time" counts hundredths of a second, so 30000 is again 300 s.
  t.run("time 30000\n");
  EXPECT_EQ(t.loop->clock().reported_time(), duration::seconds(300));
  t.run("level 0 2:30 12\n");
  EXPECT_EQ(t.loop->clock().moves_per_control(), 0u);
  EXPECT_EQ(t.loop->clock().reported_time(), duration::seconds(150));
  EXPECT_EQ(t.loop->clock().increment(), duration::seconds(12));
  // A zero move time becomes one second. The "level" that follows clears it, so a fixed time per
  // move does not outlast a new time control.
  t.run("st 0\n");
  EXPECT_EQ(t.loop->clock().move_time(), duration::seconds(1));
  t.run("level 40 5 0\n");
  EXPECT_EQ(t.loop->clock().move_time(), duration());
  t.run("time -250\n");
  // An overdrawn clock is kept as a negative time: -250 hundredths are -2500 ms.
  EXPECT_EQ(t.loop->clock().reported_time(), duration::milliseconds(0) - duration::milliseconds(2500));
  // The engine's keeper learns the clock with the next search, once.
  t.run("force\ngo\n");
  // The search is stopped before the clocks are read.
  t.loop->stop();
  // The reported time is used up by the search that took it over, so a later search does not start
  // from a stale value. The moves per control have reached the thinker's own clock.
  EXPECT_FALSE(t.loop->clock().reported_time());
  EXPECT_EQ(t.loop->thinker().clock().moves_per_control(), 40u);
}

TEST(XboardCommands, ModesAndColours) {
  transcript t;
  t.run("force\n");
  EXPECT_EQ(t.game().mode, game_mode::force);
  t.run("new\n");
  EXPECT_EQ(t.game().mode, game_mode::play);
  EXPECT_EQ(t.game().engine_colour, black);
  // "black" and "white" set the side to move and give the engine the opposite colour.
  t.run("force\nblack\n");
  EXPECT_EQ(t.game().pos().side_to_move, black);
  EXPECT_EQ(t.game().engine_colour, white);
  EXPECT_EQ(t.run("white\n"), "");
  EXPECT_EQ(t.game().pos().side_to_move, white);
  EXPECT_EQ(t.game().engine_colour, black);
  t.run("post\n");
  EXPECT_TRUE(t.game().output.post);
  t.run("nopost\n");
  EXPECT_FALSE(t.game().output.post);
}

TEST(XboardCommands, PassingTheMoveIntoCheckIsRefused) {
  transcript t;
  t.run("force\nsetboard 4k3/8/8/8/8/8/8/R3K3 b - - 0 1\n");
  // This replaces the position above. The rook on e7 checks the king on e8, so handing the move to
  // White would leave Black's king to be captured. "white" is refused, and neither the side to
  // move nor the engine's colour changes.
  t.run("setboard 4k3/4R3/8/8/8/8/8/4K3 b - - 0 1\n");
  EXPECT_EQ(t.run("white\n"), "Error (command not legal now): white\n");
  EXPECT_EQ(t.game().pos().side_to_move, black);
  EXPECT_EQ(t.game().engine_colour, white);
}

TEST(XboardCommands, VariantSetsChessNineSixty) {
  transcript t;
  for (const char* name : {"fischerrandom", "fischerandom", "fisherandom", "fisherrandom", "frc"}) {
    // Going back to normal before each name makes every spelling prove itself, not profit from the
    // one before.
    t.run("variant normal\n");
    EXPECT_FALSE(t.settings().chess960);
    t.run(std::string("variant ") + name + "\n");
    EXPECT_TRUE(t.settings().chess960) << name;
  }
  EXPECT_EQ(t.run("variant crazyhouse\n"), "Error (bad command): Not a valid variant\n");
  // An unknown variant is refused and leaves the last valid choice in force.
  EXPECT_TRUE(t.settings().chess960);
}

TEST(XboardCommands, UsermoveRefusesWhatDoesNotParse) {
  transcript t;
  // "e2e5" and "e8Q" read as moves but are not legal here, while an empty argument does not read
  // as a move at all. The parser's own message is passed on inside the reply.
  EXPECT_EQ(t.run("force\nusermove e2e5\nusermove\nusermove e8Q\n"),
            "Error (bad command): Not a valid move: Illegal move (not valid)\n"
            "Error (bad command): Not a valid move: Error (unknown command)\n"
            "Error (bad command): Not a valid move: Illegal move (not valid)\n");
  EXPECT_EQ(t.run("usermove e2e4\n"), "");
  EXPECT_EQ(t.game().pos().side_to_move, black);
}

TEST(XboardCommands, ExcludeAndIncludeEditTheExcludedMoves) {
  transcript t;
  t.run("force\n");
  // A reference to the live set, so each check below sees the edits of the commands before it.
  const auto& excluded = t.game().output.excluded_moves;
  t.run("exclude e2e4\n");
  EXPECT_EQ(excluded.size(), 1u);
  t.run("include e2e4\n");
  EXPECT_TRUE(excluded.empty());
  // Including a move that was never excluded restricts nothing.
  t.run("include e2e4\n");
  EXPECT_TRUE(excluded.empty());
  // "all" enters each of the twenty legal moves, from which single ones can then be taken out
  // again.
  t.run("exclude all\n");
  EXPECT_EQ(excluded.size(), 20u);
  t.run("include d2d4\n");
  EXPECT_EQ(excluded.size(), 19u);
  // Squares count from a1 = 0 along the ranks: d2 is 8 + 3 = 11 and d4 is 24 + 3 = 27.
  EXPECT_EQ(excluded.count(encode_move(11, 27)), 0u);
  t.run("include all\n");
  EXPECT_TRUE(excluded.empty());
  EXPECT_EQ(t.run("exclude e9\ninclude zz\n"),
            "Error (bad command): Not a valid move\nError (bad command): Not a valid move\n");
  // Playing a move empties the set, since its moves belong to the position that has been left.
  t.run("exclude e2e4\ne2e4\n");
  EXPECT_TRUE(excluded.empty());
}

TEST(XboardCommands, MemoryAndCoresChangeTheConfig) {
  transcript t;
  // Values below the minimum are raised: 1 MiB to 4, and no threads to one.
  t.run("memory 1\ncores 0\n");
  EXPECT_EQ(t.settings().table_mib, 4);
  EXPECT_EQ(t.settings().threads, 1);
  t.run("memory 8\ncores 100000\n");
  EXPECT_EQ(t.settings().table_mib, 8);
  // The upper limit comes from max_thread_count(), so the expected number depends on that function
  // and not on a constant here.
  EXPECT_EQ(t.settings().threads, max_thread_count());
  // Checks the table itself and not just the setting: 8 << 20 bytes are 8 MiB.
  EXPECT_EQ(t.loop->thinker().table().size_bytes(), 8u << 20);
}

}  // namespace
}  // namespace varnik
