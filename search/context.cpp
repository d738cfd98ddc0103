/*
 * Sets up a context from borrowed pointers, which it stores without allocating anything.
 */
#include "search/context.h"

namespace varnik {

context::context(transposition_table* shared_tt, pawn_structure_hash_table* shared_pawn_table, thread* owning_thread)
    : owner(owning_thread), tt(shared_tt), pawn_table(shared_pawn_table) {}

}  // namespace varnik
