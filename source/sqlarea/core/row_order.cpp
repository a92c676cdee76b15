// Client-side key comparison and search of rows (see the header).

#include "source/sqlarea/core/row_order.hpp"

#include "platform/value/date.hpp"
#include "source/sql/literals.hpp"

namespace vorel::sqlarea {

// Compares rows by key text on the client and searches sorted rows. rowKeyText joins the key
// columns into one text and AORD orders two rows by it. ASCANINDEXED halves a sorted array with
// ITEMCMP, so its rows must already be in that byte order. In ITEMCMP a text that ends early reads
// as a zero byte: AB sorts before ABC, but equals it when n is 2.
int ITEMCMP(std::string_view a, std::string_view b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const int cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

std::string rowKeyText(const Row& row, const std::vector<int>& positions) {
  std::string out;
  for (int position : positions) {
    if (position < 1 || static_cast<std::size_t>(position) > row.size()) continue;
    const Value& v = row[static_cast<std::size_t>(position - 1)];
    out += v.isDate() ? platform::dtos(v.asDate()) : sql::SR_VAL2CHAR(v);
  }
  return out;
}

bool AORD(const Row& a, const Row& b, const std::vector<int>& positions) {
  return rowKeyText(a, positions) < rowKeyText(b, positions);
}

std::size_t ASCANINDEXED(const Value& rows, const Value& key, std::string_view text, bool soft, std::size_t length) {
  const std::size_t count = rows.isArray() ? rows.len() : 0;
  if (count == 0) return 0;
  auto keyOf = [&](std::size_t i) -> std::string {
    Value k;
    if (key.isBlock()) {
      k = key(Value(static_cast<long long>(i)), rows);
    } else {
      const Value& row = rows.at(i);
      const std::size_t column = static_cast<std::size_t>(key.numberOr(0));
      // A column outside the row leaves k without a value, and the key is then whatever
      // SR_VAL2CHAR gives for that.
      if (row.isArray() && column >= 1 && column <= row.len()) k = row.at(column);
    }
    return k.isText() ? k.asText() : sql::SR_VAL2CHAR(k);
  };
  // The first row whose key does not sort before the text: the first of a
  // run of equal keys, also where the run spans the halving's middle.
  std::size_t low = 1, high = count + 1;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (ITEMCMP(keyOf(middle), text, length) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  // For keys A, B, B, D the text B ends with low 2. C ends with low 4, answering 0, or 4 with
  // soft. E leaves low at 5, past the rows, and soft answers 4.
  if (low <= count && ITEMCMP(keyOf(low), text, length) == 0) return low;
  if (!soft) return 0;
  return low <= count ? low : count;
}

}  // namespace vorel::sqlarea
