#pragma once
// Puts a work area into the state a table open leaves it in (on the phantom
// record, nothing read, the row-limit texts of MySQL and PostgreSQL), for a
// table with the columns SR_RECNO and SR_DELETED, described by the server.
// Used by the paging tests and the scan benchmark.

#include <string>

#include "tests/source/sqlarea/area_builder.hpp"

namespace vorel::sqlarea::test {

inline bool openPlainTable(SR_WORKAREA& wa, sql::SR_CONNECTION& conn, const std::string& table, RecNo lastRecno) {
  AreaBuilder area(conn);
  area.table(table).lastRecno(lastRecno).writable();
  auto fields = conn.GetStruct(sql::SR_DBQUALIFY(table, conn.nSystemID));
  if (!fields) return false;
  area.columns(*fields).build(wa);
  return wa.shape.hnRecno() > 0;
}

}  // namespace vorel::sqlarea::test
