#pragma once
// The bounds of the engine's settings as the search and its tables set them, for the front-ends
// that offer the settings: max_multipv (search/search_request.h), strength_min_elo and
// strength_max_elo (search/strength.h), transposition_table::min_size_mb
// (search/transposition_table.h), and the move overhead's (engine/time_management.h).
#include "engine/time_management.h"
#include "search/search_request.h"
#include "search/strength.h"
#include "search/transposition_table.h"
