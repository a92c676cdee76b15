// The table's shape: the reserved columns of a row, the column look-ups,
// and the changes that keep the column arrays in step.

#include "source/sqlarea/core/table_shape.hpp"

#include <algorithm>
#include <cassert>

#include "platform/value/text.hpp"

namespace vorel::sqlarea {

namespace {

// Keeps a table's column descriptions, names, blank row and reserved roles aligned, so that one
// index means the same column in each array. Look-ups read rows and names through those positions,
// and structure changes edit the parallel arrays together. Roles and engine fields hold 1-based
// positions with 0 for none, while methods taking `at` count from 0.
std::string upperTrim(const std::string& s) { return platform::upper(platform::alltrim(s)); }

}  // namespace

// aNamesLower_ is sized from aFields_ because `columns` has already been moved from; this needs
// aFields_ to be declared first.
TableShape::TableShape(sql::Fields columns, std::vector<std::string> names, Row blank, std::vector<IniField> visible,
                       ColumnRoles roles)
    : aFields_(std::move(columns)),
      aNames_(std::move(names)),
      aNamesLower_(aFields_.size()),
      aIniFields_(std::move(visible)),
      aEmptyBuffer_(std::move(blank)),
      roles_(roles) {
  assert(keepsItsRules());
}

bool TableShape::keepsItsRules() const {
  const std::size_t n = aFields_.size();
  if (aNames_.size() != n || aNamesLower_.size() != n || aEmptyBuffer_.size() != n) return false;
  // Positions count from 1 and 0 means none: with 3 columns, 0 to 3 pass and 4 fails.
  auto column = [n](int position) { return position >= 0 && static_cast<std::size_t>(position) <= n; };
  if (!column(roles_.hnRecno) || !column(roles_.hnDeleted) || !column(roles_.nPosDtHist) || !column(roles_.nPosColPK))
    return false;
  return std::all_of(aIniFields_.begin(), aIniFields_.end(), [&](const IniField& f) { return column(f.position); });
}

RecNo TableShape::recnoOf(const Row& row) const {
  const int at = roles_.hnRecno;
  // A row too short to reach the column answers 0, as a table without the column does.
  if (at < 1 || static_cast<std::size_t>(at) > row.size()) return 0;
  return static_cast<RecNo>(row[static_cast<std::size_t>(at - 1)].numberOr(0));
}

bool TableShape::deletedIn(const Row& row) const {
  const int at = roles_.hnDeleted;
  return at > 0 && static_cast<std::size_t>(at) <= row.size() && markedDeleted(row[static_cast<std::size_t>(at - 1)]);
}

int TableShape::columnIndexOf(const std::string& name) const {
  const std::string wanted = upperTrim(name);
  for (std::size_t i = 0; i < aNames_.size(); ++i)
    if (upperTrim(aNames_[i]) == wanted) return static_cast<int>(i);
  return -1;
}

int TableShape::namePosition(const std::string& name) const {
  const auto it = std::find(aNames_.begin(), aNames_.end(), name);
  return it == aNames_.end() ? 0 : static_cast<int>(it - aNames_.begin()) + 1;
}

void TableShape::setKeyColumn(int position) {
  roles_.nPosColPK = position;
  assert(keepsItsRules());
}

int TableShape::addColumn(const sql::ColumnDescription& column, const std::string& name, const Value& blank) {
  aFields_.push_back(column);
  aNames_.push_back(name);
  aNamesLower_.emplace_back();
  aEmptyBuffer_.push_back(blank);
  // The new size is also the new column's 1-based position.
  return static_cast<int>(aFields_.size());
}

void TableShape::setRecnoColumn(int position) {
  roles_.hnRecno = position;
  assert(keepsItsRules());
}

// Column count and order stay the same, so roles and aIniFields_ entries at this position remain
// valid; `at` must be an existing index.
void TableShape::replaceColumn(std::size_t at, const sql::ColumnDescription& column, const Value& blank) {
  aFields_[at] = column;
  aNames_[at] = column.name;
  aEmptyBuffer_[at] = blank;
}

void TableShape::removeColumn(std::size_t at) {
  const auto gone = static_cast<std::ptrdiff_t>(at);
  aFields_.erase(aFields_.begin() + gone);
  aNames_.erase(aNames_.begin() + gone);
  aNamesLower_.erase(aNamesLower_.begin() + gone);
  aEmptyBuffer_.erase(aEmptyBuffer_.begin() + gone);
  const int position = static_cast<int>(at) + 1;
  // With column 2 removed, a position of 2 becomes 0, 3 becomes 2, and 1 stays.
  auto follow = [position](int& p) {
    if (p == position)
      p = 0;
    else if (p > position)
      --p;
  };
  for (int* role : {&roles_.hnRecno, &roles_.hnDeleted, &roles_.nPosDtHist, &roles_.nPosColPK}) follow(*role);
  // Must run before the shift: afterwards the removed field would sit at 0 and its right-hand
  // neighbour, now at `position`, would be erased instead.
  std::erase_if(aIniFields_, [position](const IniField& f) { return f.position == position; });
  for (IniField& f : aIniFields_) follow(f.position);
  assert(keepsItsRules());
}

void TableShape::setNullable(std::size_t at, bool nullable) { aFields_[at].nullable = nullable; }

// Only the first character counts, and a lower-case "t" is no mark.
bool markedDeleted(const Value& flag) {
  if (!flag.isText() || flag.asText().empty()) return false;
  return flag.asText()[0] == 'T' || flag.asText()[0] == '*';
}

}  // namespace vorel::sqlarea
