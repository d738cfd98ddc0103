/*
 * Checks the text diagram of a board with standard input swapped for /dev/null and then for a
 * pseudo terminal. Only the input changes between the two tests, and with it the expected style:
 * plain letters in the first, bold white pieces in the second. A scoped object makes the swap and
 * undoes it, so later tests find the old input again.
 */
#include "chess/board_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "chess/fen.h"
#include "shell/config.h"
#include "tests/chess/chess_tables.h"
#include "tests/chess/start_diagram.h"

namespace varnik {
namespace {

// Puts another file on standard input for the life of the object.
class stdin_replacement {
 public:
  // The old input is duplicated before descriptor 0 is overwritten, or it could not be restored. A
  // negative fd leaves the input as it is.
  explicit stdin_replacement(int fd) : saved_(dup(0)) {
    if (fd >= 0) dup2(fd, 0);
  }
  ~stdin_replacement() {
    dup2(saved_, 0);
    close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  stdin_replacement(const stdin_replacement&) = delete;
  stdin_replacement& operator=(const stdin_replacement&) = delete;

 private:
  int saved_;
};

class BoardDisplay : public testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::init_chess_tables(); }
};

using testing_support::start_diagram;

TEST_F(BoardDisplay, PlainWhenInputIsNotATerminal) {
  const int null_fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(null_fd, 0);
  const stdin_replacement input(null_fd);
  // Descriptor 0 is now a duplicate of its own, so closing the first one does not end the
  // replacement.
  close(null_fd);
  EXPECT_EQ(board_to_string(position()), start_diagram);

  const config conf;
  const position p = parse_fen_or_abort(conf.chess960, "4k3/8/8/3pP3/8/8/8/R3K2R w KQ d6 0 1");
  EXPECT_EQ(board_to_string(p),
            " +-----------------+\n"
            "8| . . . . k . . . |\n"
            "7| . . . . . . . . |\n"
            "6| . . . . . . . . |\n"
            "5| . . . p P . . . |\n"
            "4| . . . . . . . . |\n"
            "3| . . . . . . . . |\n"
            "2| . . . . . . . . |\n"
            "1| R . . . K . . R |\n"
            " +-----------------+\n"
            "   A B C D E F G H \n");
}

TEST_F(BoardDisplay, BoldWhitePiecesOnATerminal) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test program.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo terminal";
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  {
    // The inner block ends the replacement before the terminal's two ends are closed.
    const stdin_replacement input(slave);
    const position start;
    // Squares count from a1 = 0 along the ranks: 4 is e1, 60 is e8 and 30 is the empty g4.
    EXPECT_EQ(square_to_string(start, 4), "\x1b[1mK\x1b[0m");
    EXPECT_EQ(square_to_string(start, 60), "k");
    EXPECT_EQ(square_to_string(start, 30), ".");
    const std::string diagram = board_to_string(start);
    EXPECT_NE(diagram.find("1| \x1b[1mR\x1b[0m \x1b[1mN\x1b[0m "), std::string::npos) << diagram;
    EXPECT_NE(diagram.find("8| r n b q k b n r |\n"), std::string::npos) << diagram;
    // Sixteen white pieces, each wrapped exactly once.
    std::size_t count = 0;
    for (std::size_t at = diagram.find("\x1b[1m"); at != std::string::npos; at = diagram.find("\x1b[1m", at + 1))
      ++count;
    EXPECT_EQ(count, 16u);
  }
  close(slave);
  close(master);
}

}  // namespace
}  // namespace varnik
