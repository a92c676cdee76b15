/*
 * Answers field lookups, reads and writes from vectors: an alias gives an area number, a name
 * gives a field position, and the value comes from the area's current row. Area, record and field
 * numbers start at 1 and are lowered by one at each vector access; the two lookups return 0 for
 * not found. Opening or closing an area raises the generation, which tells a caller that positions
 * it has kept may no longer hold.
 */
#pragma once
// A small in-memory stand-in for the table engine's field access: numbered
// areas with an alias, field names and rows. Shared by the expression tests
// and the benchmark.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/field_resolver.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform::testing {

class MemoryFields final : public FieldResolver {
 public:
  struct Area {
    std::string alias;
    std::vector<std::string> fields;  // upper case
    std::vector<std::vector<Value>> rows;
    // One flag per row. It must stay as long as rows, since deleted() checks the record number
    // against rows only.
    std::vector<bool> deletedRows;
    std::size_t recno = 1;  // 1-based; rows.size() + 1 is the phantom
  };

  // Opens an area (numbered from 1) and returns its number.
  int open(std::string alias, std::vector<std::string> fields, std::vector<std::vector<Value>> rows) {
    // Names are stored in upper case so that a lookup has to convert only the name asked for.
    for (auto& f : fields) f = upper(f);
    Area a{upper(alias), std::move(fields), std::move(rows), {}, 1};
    a.deletedRows.assign(a.rows.size(), false);
    areas_.push_back(std::move(a));
    ++generation_;
    // The first area opened becomes the current one; later ones leave the choice alone.
    if (current_ == 0) current_ = static_cast<int>(areas_.size());
    return static_cast<int>(areas_.size());
  }
  void close(int area) {
    // The slot is emptied, not erased, so the areas after it keep their numbers. Its empty alias
    // is skipped by areaOfAlias().
    areas_[static_cast<std::size_t>(area - 1)] = Area{};
    ++generation_;
  }
  // The reference points into the vector and may dangle after the next open().
  Area& area(int n) { return areas_[static_cast<std::size_t>(n - 1)]; }
  // Leaves the generation alone, since field positions do not depend on the row.
  void go(int area, std::size_t recno) { this->area(area).recno = recno; }

  // Mutable because the const fieldPosition() counts here.
  mutable long lookups = 0;  // fieldPosition() calls, to see the cache work

  std::uint64_t generation() const override { return generation_; }
  int currentArea() const override { return current_; }
  int areaOfAlias(std::string_view alias) const override {
    std::string a = upper(alias);
    for (std::size_t i = 0; i < areas_.size(); ++i)
      if (!areas_[i].alias.empty() && areas_[i].alias == a) return static_cast<int>(i) + 1;
    return 0;
  }
  int fieldPosition(int area, std::string_view name) const override {
    ++lookups;
    if (area < 1 || area > static_cast<int>(areas_.size())) return 0;
    std::string n = upper(name);
    const auto& f = areas_[static_cast<std::size_t>(area - 1)].fields;
    for (std::size_t i = 0; i < f.size(); ++i)
      if (f[i] == n) return static_cast<int>(i) + 1;
    return 0;
  }
  Value fieldGet(int area, int pos) const override {
    const Area& a = areas_[static_cast<std::size_t>(area - 1)];
    // Off the rows, as on the phantom record, a read gives a default Value: with two rows, record
    // 3 does.
    if (a.recno < 1 || a.recno > a.rows.size()) return Value();
    return a.rows[a.recno - 1][static_cast<std::size_t>(pos - 1)];
  }
  void fieldPut(int area, int pos, const Value& v) override {
    Area& a = areas_[static_cast<std::size_t>(area - 1)];
    // A write off the rows is dropped without an error.
    if (a.recno >= 1 && a.recno <= a.rows.size()) a.rows[a.recno - 1][static_cast<std::size_t>(pos - 1)] = v;
  }
  double recNo(int area) const override {
    return static_cast<double>(areas_[static_cast<std::size_t>(area - 1)].recno);
  }
  bool deleted(int area) const override {
    const Area& a = areas_[static_cast<std::size_t>(area - 1)];
    return a.recno >= 1 && a.recno <= a.rows.size() && a.deletedRows[a.recno - 1];
  }
  bool eof(int area) const override {
    const Area& a = areas_[static_cast<std::size_t>(area - 1)];
    // An area without rows starts at record 1, which is past its end, so it is at eof and bof at
    // once.
    return a.recno > a.rows.size();
  }
  bool bof(int area) const override { return areas_[static_cast<std::size_t>(area - 1)].rows.empty(); }
  // Returns the former area so that the caller can select it again.
  int selectArea(int area) override {
    int prev = current_;
    current_ = area;
    return prev;
  }

 private:
  std::vector<Area> areas_;
  std::uint64_t generation_ = 1;
  int current_ = 0;
};

// Installs a resolver for the life of a test.
class InstalledFields {
 public:
  explicit InstalledFields(FieldResolver* r) : prev_(installFieldResolver(r)) {}
  ~InstalledFields() { installFieldResolver(prev_); }

 private:
  FieldResolver* prev_;
};

}  // namespace vorel::platform::testing
