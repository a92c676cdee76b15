// The driver's small functions for callers of the layer (see the header).

#include "source/sqlarea/area_functions.hpp"

#include <cmath>
#include <optional>

#include "platform/table/work_areas.hpp"
#include "platform/value/compare.hpp"
#include "source/sqlarea/sqlarea_driver.hpp"

namespace vorel::sqlarea {

using platform::Value;

int ITEMCMP(std::string_view a, std::string_view b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // A text that has ended reads as 0, so it sorts before a longer one with the same start: "AB"
    // against "ABC" gives 0 - 67 = -67 at the third byte.
    const int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const int cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

namespace {

// The numeric view of a record identifier, when it has one.
std::optional<double> numericView(const Value& v) {
  if (v.isNumber()) return v.asNumber();
  if (v.isDate()) return static_cast<double>(v.asDate().julian);
  // "A" counts as 65 and so equals the number 65; an empty or longer text has no numeric view.
  if (v.isText() && v.asText().size() == 1) return static_cast<double>(static_cast<unsigned char>(v.asText()[0]));
  return std::nullopt;
}

// The bound stays below 2^63, about 9.22e18, so the cast to long long in valuesEqual cannot
// overflow.
bool integral(double d) { return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18; }

}  // namespace

bool valuesEqual(const Value& a, const Value& b) {
  if (a.isNil() || b.isNil()) return false;
  if (a.isText() && b.isText()) return platform::textEquals(a.asText(), b.asText());
  const auto x = numericView(a);
  const auto y = numericView(b);
  if (!x || !y) return false;
  if (integral(*x) && integral(*y)) return static_cast<long long>(*x) == static_cast<long long>(*y);
  return *x == *y;
}

void SR_SETCURRENTFOUND(const Value& found) {
  // The area is asked for before the value is checked, so a missing area raises its error even for
  // a value that is not a logical.
  platform::WorkArea& area = platform::requireArea("SR_SETCURRENTFOUND");
  if (!found.isLogical()) return;
  if (auto* sql = dynamic_cast<SqlWorkAreaRecord*>(&area)) sql->setFound(found.asLogical());
}

}  // namespace vorel::sqlarea
