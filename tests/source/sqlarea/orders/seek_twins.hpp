#pragma once
// The same rows twice: in a SQL table opened with "SQLAREA" (alias S) and in
// a DBF table opened with "DBFNTX" (alias D), each with the same four orders
// (K1 CODIGO, K2 DTOS(DATA), K3 STR(QTY,8,2), K4 CODIGO+DTOS(DATA)), so that
// a seek or a scoped walk on one can be held against the other.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sqlarea::dbtest {

// Where a seek left an area.
struct Position {
  bool found = false;
  bool eof = false;
  long long recno = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

inline void PrintTo(const Position& p, std::ostream* os) {
  *os << "{found " << p.found << ", eof " << p.eof << ", recno " << p.recno << "}";
}

struct TwinRow {
  std::string codigo;
  platform::Date data;
  double qty = 0;
};

// Eight rows; record n is row n. Ties of "ABC   " (2 and 6) and a lower-case
// key that the servers' collations place differently.
inline std::vector<TwinRow> seekRows() {
  using platform::makeDate;
  return {
      {"ABD   ", makeDate(2024, 3, 1), 5}, {"ABC   ", makeDate(2023, 12, 31), 3}, {"ABCZ01", makeDate(2024, 1, 15), 7},
      {"abcdef", makeDate(2024, 6, 1), 1}, {"B00001", makeDate(2022, 5, 5), 9},   {"ABC   ", makeDate(2024, 2, 2), 4},
      {"ABCD  ", makeDate(2024, 1, 1), 2}, {"C00009", makeDate(2025, 7, 7), 8},
  };
}

// Rows whose keys end in blanks inside the field ("ABC   " beside "ABC X ",
// "AB    " beside "ABC"), ties of one code over dates of several centuries,
// and a date of 2061 that a period completed from the wrong end would take
// for "20".
inline std::vector<TwinRow> periodRows() {
  using platform::makeDate;
  return {
      {"ABC X ", makeDate(2024, 3, 1), 1}, {"ABC   ", makeDate(1999, 12, 31), 2}, {"ABCD  ", makeDate(2005, 5, 5), 3},
      {"ZZ    ", makeDate(2010, 1, 1), 4}, {"ABC   ", makeDate(2003, 7, 1), 5},   {"ABC   ", makeDate(2024, 3, 15), 6},
      {"ABC   ", makeDate(2061, 2, 2), 7}, {"ZZ X  ", makeDate(2024, 3, 31), 8},  {"AB    ", makeDate(2024, 2, 29), 9},
  };
}

class SeekTwins : public DriverAreaDb {
 protected:
  bool withCatalogue() const override { return true; }

  void SetUp() override {
    DriverAreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string num = pg() ? "NUMERIC(15,0)" : "DECIMAL(15,0)";
    exec("CREATE TABLE m001 (CODIGO CHAR(6), DATA DATE, QTY NUMERIC(8,2), SR_RECNO " + num +
         " NOT NULL, SR_DELETED CHAR(1))");
    exec("CREATE UNIQUE INDEX m001_sr ON m001 (SR_RECNO)");
  }

  // Writes the rows to both tables and opens both with their orders; S is
  // current afterwards.
  void fill(const std::vector<TwinRow>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TwinRow& r = rows[i];
      exec("INSERT INTO m001 (CODIGO, DATA, QTY, SR_RECNO, SR_DELETED) VALUES ('" + r.codigo + "', '" +
           platform::dtos(r.data) + "', " + std::to_string(r.qty) + ", " + std::to_string(i + 1) + ", ' ')");
    }
    const std::string dbf = (folder_.path() / "m001.dbf").string();
    platform::dbCreate(
        dbf, Value::array({field("CODIGO", "C", 6, 0), field("DATA", "D", 8, 0), field("QTY", "N", 8, 2)}), "DBFNTX");
    ASSERT_TRUE(platform::dbUseArea(true, "DBFNTX", dbf, "D", false, false));
    for (const TwinRow& r : rows) {
      platform::dbAppend();
      platform::FieldPutByName("CODIGO", Value(r.codigo));
      platform::FieldPutByName("DATA", Value(r.data));
      platform::FieldPutByName("QTY", Value(r.qty));
    }
    for (const auto& [tag, key] : kOrders)
      platform::OrdCreate((folder_.path() / (std::string(tag) + ".ntx")).string(), tag, key);
    ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001", "S", true, false, "", conn_->nID));
    for (const auto& [tag, key] : kOrders) platform::OrdCreate("m001", tag, key);
  }

  // One more order of the same key on both tables; S is current afterwards.
  void addOrder(const char* tag, const char* key, bool descending = false) {
    platform::OrderCondition condition;
    condition.descending = descending;
    platform::dbSelectArea("D");
    if (descending) platform::OrdCondSet(condition);
    platform::OrdCreate((folder_.path() / (std::string(tag) + ".ntx")).string(), tag, key);
    platform::dbSelectArea("S");
    if (descending) platform::OrdCondSet(condition);
    platform::OrdCreate("m001", tag, key);
  }

  static Position seekIn(const char* alias, const char* tag, const Value& key, bool soft, bool last) {
    platform::dbSelectArea(alias);
    platform::OrdSetFocus(Value(tag));
    platform::dbSeek(key, Value(soft), last);
    return {platform::Found(), platform::Eof(), static_cast<long long>(platform::RecNo())};
  }

  // The record numbers of a walk through the current area in its order.
  static std::vector<long long> walk() {
    std::vector<long long> out;
    for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) out.push_back(platform::RecNo());
    return out;
  }

  static constexpr std::pair<const char*, const char*> kOrders[] = {
      {"K1", "CODIGO"}, {"K2", "DTOS(DATA)"}, {"K3", "STR(QTY,8,2)"}, {"K4", "CODIGO+DTOS(DATA)"}};

  vorel::test::TempFolder folder_{"vorel_seek"};
};

}  // namespace vorel::sqlarea::dbtest
