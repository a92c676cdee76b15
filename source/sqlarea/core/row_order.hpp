#pragma once
// Rows compared and searched by key on the client: the re-sort of a query
// area's rows into an order, and a halving search over rows already sorted.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "source/sqlarea/core/row.hpp"

namespace vorel::sqlarea {

// The key text of a row over 1-based column positions: a date as
// "YYYYMMDD", any other value as SR_VAL2CHAR gives it; positions outside
// the row add nothing.
std::string rowKeyText(const Row& row, const std::vector<int>& positions);

// Compares at most the first n bytes of a and b as unsigned bytes, stopping
// at a zero byte (the end of a text counts as one): <0, 0 or >0.
int ITEMCMP(std::string_view a, std::string_view b, std::size_t n);

// True when the key text of a sorts before that of b.
bool AORD(const Row& a, const Row& b, const std::vector<int>& positions);

// Halving search over rows sorted by key. The key of row i is its element
// at column key (a number), or key (a block) evaluated with i and rows; keys
// and text compare over the first length bytes (ITEMCMP). Answers the first
// row of the run of equal keys; without one 0, or with soft the first row
// whose key sorts after the text, the last row when none does (0 for no rows).
std::size_t ASCANINDEXED(const platform::Value& rows, const platform::Value& key, std::string_view text, bool soft,
                         std::size_t length);

}  // namespace vorel::sqlarea
