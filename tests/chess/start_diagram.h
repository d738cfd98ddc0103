#pragma once
// The plain (not bold) board diagram of the start position, as the board display prints it.

namespace varnik::testing_support {

inline constexpr const char* start_diagram =
    " +-----------------+\n"
    "8| r n b q k b n r |\n"
    "7| p p p p p p p p |\n"
    "6| . . . . . . . . |\n"
    "5| . . . . . . . . |\n"
    "4| . . . . . . . . |\n"
    "3| . . . . . . . . |\n"
    "2| P P P P P P P P |\n"
    "1| R N B Q K B N R |\n"
    " +-----------------+\n"
    "   A B C D E F G H \n";

}  // namespace varnik::testing_support
