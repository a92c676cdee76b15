#pragma once
// Puts a work area into the state a table open leaves it in (on the phantom
// record, nothing read, the row-limit texts of MySQL and PostgreSQL), for a
// table with the columns SR_RECNO and SR_DELETED. Used by the paging tests
// and the scan benchmark.

#include <string>

#include "source/sql/literals.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea::test {

inline bool openPlainTable(SR_WORKAREA& wa, sql::SR_CONNECTION& conn, const std::string& table, RecNo lastRecno) {
  wa.oSql = &conn;
  wa.cFileName = table;
  wa.cRecnoName = "SR_RECNO";
  wa.cDeletedName = "SR_DELETED";
  wa.cQualifiedTableName = sql::SR_DBQUALIFY(table, conn.nSystemID);
  wa.cUpd = "UPDATE " + wa.cQualifiedTableName + " SET ";
  wa.lCanUpd = wa.lCanIns = true;
  auto fields = conn.GetStruct(wa.cQualifiedTableName);
  if (!fields) return false;
  wa.shape.aFields = *fields;
  wa.nFields = static_cast<int>(wa.shape.aFields.size());
  wa.aInfo.INFO_FIELD_COUNT = wa.nFields;
  for (std::size_t i = 0; i < wa.shape.aFields.size(); ++i) {
    sql::ColumnDescription& f = wa.shape.aFields[i];
    f.position = static_cast<int>(i) + 1;
    if (f.name == "SR_RECNO") wa.shape.hnRecno = static_cast<int>(i) + 1;
    if (f.name == "SR_DELETED") {
      wa.shape.hnDeleted = static_cast<int>(i) + 1;
      f.nullable = false;
    }
    wa.shape.aEmptyBuffer.push_back(sql::SR_BLANKVAR(f.type, f.length, f.decimals));
  }
  wa.aSelectList.assign(wa.shape.aFields.size(), 0);
  wa.setRowLimitTexts(conn.nSystemID);
  wa.aInfo.INFO_LAST_RECNO = lastRecno;
  wa.lEmptyTable = lastRecno == 0;
  wa.GetBuffer(true);
  wa.aInfo.INFO_BOF = true;
  wa.nCurrentFetch = wa.nFetchSize;
  wa.ResetStatistics();
  return wa.shape.hnRecno > 0;
}

}  // namespace vorel::sqlarea::test
