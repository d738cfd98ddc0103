#pragma once
// Self test of the search ("varnik test").

namespace varnik {

// "context isolation": ten searches on ten threads, each with its own tables, visit the same
// number of nodes; aborts the program otherwise.
void test_context_isolation();

}  // namespace varnik
