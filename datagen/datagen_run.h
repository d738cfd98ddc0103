#pragma once
// A whole run of the data generator: the pieces still missing from the folder, made by a
// thread each at a time, with a progress line every few seconds.
#include <ostream>

#include "datagen/datagen_options.h"

namespace varnik {

// Returns the process's exit status: 0 when done, 1 when the folder cannot be written, 2 when
// it holds pieces made with other settings or the book cannot be read.
int run_datagen(datagen_options options, std::ostream& progress);

// Prints the first records of a piece as text; the exit status.
int dump_piece(const datagen_options& options, std::ostream& out, std::ostream& errors);

}  // namespace varnik
