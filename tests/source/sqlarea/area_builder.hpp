#pragma once
// Builds a work area in the state an open leaves it in, without the describe
// and the count that an open sends: the test names the columns (or takes
// them from the server), the builder gives them their roles as an open does
// (SR_RECNO the record number, SR_DELETED the deleted flag, NOT NULL), the
// blank row and the row-limit texts, and puts the area where the test wants
// it: on the phantom record, on one row, or on the first row of a query
// area's whole result.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "source/sql/literals.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea::test {

// A described column as the servers' describe gives it.
inline sql::ColumnDescription column(const std::string& name, const std::string& type, int length = 10,
                                     int decimals = 0, bool nullable = true) {
  sql::ColumnDescription c;
  c.name = name;
  c.type = type;
  c.length = length;
  c.decimals = decimals;
  c.nullable = nullable;
  return c;
}

class AreaBuilder {
 public:
  explicit AreaBuilder(sql::SR_CONNECTION& connection) : connection_(&connection) {}

  // The table, quoted as the connection's system quotes it.
  AreaBuilder& table(const std::string& name) {
    table_ = name;
    qualified_ = sql::SR_DBQUALIFY(name, connection_->nSystemID);
    return *this;
  }
  // The quoted name every statement uses, when it is not the table's own.
  AreaBuilder& qualifiedName(const std::string& text) {
    qualified_ = text;
    return *this;
  }
  AreaBuilder& columns(sql::Fields fields) {
    fields_ = std::move(fields);
    return *this;
  }
  // The highest record number as the open's count found it.
  AreaBuilder& lastRecno(RecNo n) {
    lastRecno_ = n;
    return *this;
  }
  AreaBuilder& writable() {
    writable_ = true;
    return *this;
  }
  // A query area holding these rows as its whole result, on the first one.
  AreaBuilder& result(std::vector<Row> rows) {
    result_ = std::move(rows);
    return *this;
  }
  // The area stands on this row (its record number taken from the row).
  AreaBuilder& onRow(Row row) {
    row_ = std::move(row);
    return *this;
  }
  // The order becomes the current one.
  AreaBuilder& order(OrderEntry entry, bool valid = true, bool descending = false) {
    order_ = std::move(entry);
    orderValid_ = valid;
    descending_ = descending;
    return *this;
  }

  void build(SR_WORKAREA& wa) const {
    wa.oSql = connection_;
    wa.cFileName = table_;
    wa.cRecnoName = "SR_RECNO";
    wa.cDeletedName = "SR_DELETED";
    wa.cQualifiedTableName = qualified_;
    wa.cDel = "DELETE FROM " + qualified_ + " ";
    wa.cUpd = "UPDATE " + qualified_ + " SET ";
    wa.lCanUpd = wa.lCanIns = writable_;
    wa.lISAM = !result_;
    sql::Fields fields = fields_;
    std::vector<std::string> names;
    Row blank;
    ColumnRoles roles;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      sql::ColumnDescription& f = fields[i];
      const int pos = static_cast<int>(i) + 1;
      f.position = pos;
      if (f.name == wa.cRecnoName) roles.hnRecno = pos;
      if (f.name == wa.cDeletedName) {
        roles.hnDeleted = pos;
        f.nullable = false;
      }
      names.push_back(f.name);
      blank.push_back(sql::SR_BLANKVAR(f.type, f.length, f.decimals));
    }
    wa.shape = TableShape(std::move(fields), std::move(names), std::move(blank), {}, roles);
    wa.nFields = static_cast<int>(wa.shape.aFields().size());
    wa.aInfo.INFO_FIELD_COUNT = wa.nFields;
    wa.aInfo.INFO_RECNO_COLUMN = wa.shape.hnRecno();
    wa.aInfo.INFO_DELETED_COLUMN = wa.shape.hnDeleted();
    wa.aSelectList.assign(wa.shape.aFields().size(), 0);
    if (order_) {
      wa.aIndex.push_back(*order_);
      wa.aInfo.INFO_ORDER = static_cast<int>(wa.aIndex.size());
      wa.aInfo.INFO_ORDER_DESCEND = descending_;
      wa.lOrderValid = orderValid_;
    }
    if (result_) {
      RecNo highest = 0;
      for (const Row& r : *result_) highest = std::max(highest, wa.shape.recnoOf(r));
      wa.ring.holdResult(*result_);
      wa.nLastRec = highest;
      wa.ring.standOn(1);
      wa.Default();
      return;
    }
    wa.aInfo.INFO_LAST_RECNO = lastRecno_;
    wa.lEmptyTable = lastRecno_ == 0;
    wa.standOnBlankRow(connection_->nSystemID);
    if (row_) {
      wa.buffers.load(*row_);
      wa.position.ontoRow(wa.shape.recnoOf(*row_), wa.shape.deletedIn(*row_));
      wa.position.leaveEnds();
    }
  }

 private:
  sql::SR_CONNECTION* connection_;
  std::string table_;
  std::string qualified_;
  sql::Fields fields_;
  RecNo lastRecno_ = 0;
  bool writable_ = false;
  std::optional<std::vector<Row>> result_;
  std::optional<Row> row_;
  std::optional<OrderEntry> order_;
  bool orderValid_ = true;
  bool descending_ = false;
};

}  // namespace vorel::sqlarea::test
