#pragma once
// Shared table of search results (placeholder until the table lands).

namespace varnik {

class transposition_table {
 public:
  transposition_table() = default;
  transposition_table(const transposition_table&) = delete;
  transposition_table& operator=(const transposition_table&) = delete;
};

}  // namespace varnik
