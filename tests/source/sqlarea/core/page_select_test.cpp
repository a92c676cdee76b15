// The exact texts of the SELECT that reads rows of a table area, as each of
// its four readers sends it: go-top, go-bottom, go-to and the page read of a
// skip (forward and backward), on each system, with and without
// restrictions and a current order, with the connection's comments on and
// off. Sent to a connection that only records them.
#include <gtest/gtest.h>

#include "source/sqlarea/core/sr_workarea.hpp"
#include "tests/source/sqlarea/area_builder.hpp"
#include "tests/source/sqlarea/offline_connection.hpp"

namespace vorel::sqlarea {
namespace {

using sql::sysid::MySql;
using sql::sysid::PostgreSql;

// Records the statements and answers every fetch with "no more rows".
class Recording : public test::OfflineConnection {
 public:
  using OfflineConnection::OfflineConnection;
  std::vector<std::string> sent;
  int ExecuteRaw(const std::string& command, std::unique_ptr<sql::ResultCursor>& result) override {
    sent.push_back(command);
    result = std::make_unique<test::NoRowsResult>();
    return sql::rc::Ok;
  }
};

enum class Read { Top, Bottom, GoTo, Forward, Backward };
enum class Order { None, Keyset, NotValid, Descending, NullKey };

sql::ColumnDescription column(const char* name, const char* type, bool nullable) {
  sql::ColumnDescription c;
  c.name = name;
  c.type = type;
  c.length = 10;
  c.nullable = nullable;
  return c;
}

// An area over (CODIGO, SR_DELETED, SR_RECNO) of table t, standing on record
// 42 (code K01, or a blank code, NULL to the server, for NullKey) in the
// state an open leaves, having skipped ten rows.
std::string sentBy(int system, Read read, bool restricted, bool comments, Order order) {
  Recording c(system);
  c.opts.lComments = comments;
  SR_WORKAREA wa;
  test::AreaBuilder area(c);
  area.qualifiedName(system == MySql ? "`t`" : "\"t\"")
      .columns({column("CODIGO", "C", true), column("SR_DELETED", "C", false), column("SR_RECNO", "N", false)})
      .lastRecno(90)
      .onRow({Value(order == Order::NullKey ? "   " : "K01"), Value(" "), Value(42)});
  if (restricted) wa.cFilter = "A.qtd > 0";
  if (order != Order::None) {
    const char* q = system == MySql ? "`" : "\"";
    const std::string codigo = std::string("A.") + q + "codigo" + q, recno = std::string("A.") + q + "sr_recno" + q;
    OrderEntry e;
    e.keyColumns = {{"CODIGO", 1}, {"SR_RECNO", 3}};
    e.ascendingOrderBy = " ORDER BY " + codigo + ", " + recno + " ";
    e.descendingOrderBy = " ORDER BY " + codigo + " DESC, " + recno + " DESC ";
    area.order(e, order != Order::NotValid, order == Order::Descending);
  }
  area.build(wa);
  wa.aInfo.INFO_SKIP_COUNT = 10;
  switch (read) {
    case Read::Top:
      wa.sqlGoTop();
      break;
    case Read::Bottom:
      wa.sqlGoBottom();
      break;
    case Read::GoTo:
      wa.sqlGoTo(Value(17));
      break;
    case Read::Forward:
      wa.ReadPage(1, false);
      break;
    case Read::Backward:
      wa.ReadPage(2, false);
      break;
  }
  EXPECT_EQ(c.sent.size(), 1u);
  return c.sent.empty() ? std::string() : c.sent.front();
}

TEST(PageSelect, TextsOfEveryRead) {
  const struct {
    int system;
    Read read;
    bool restricted, comments;
    Order order;
    const char* text;
  } cases[] = {
      // go-top and go-bottom: the first page of the page size the statistics start from
      {MySql, Read::Top, false, false, Order::None, "SELECT A.* FROM `t` A  ORDER BY A.`sr_recno`  LIMIT    12"},
      {MySql, Read::Bottom, true, true, Order::None,
       "SELECT A.* FROM `t` A  WHERE (A.qtd > 0) ORDER BY A.`sr_recno` DESC  LIMIT    12 /* GoBottom */"},
      {PostgreSql, Read::Top, true, true, Order::None,
       "SELECT A.* FROM \"t\" A  WHERE (A.qtd > 0) ORDER BY A.\"sr_recno\"  LIMIT    12 /* GoTop */"},
      {PostgreSql, Read::Bottom, false, false, Order::Keyset,
       "SELECT A.* FROM \"t\" A  ORDER BY A.\"codigo\" DESC, A.\"sr_recno\" DESC  LIMIT    12"},
      // go-to: one row by its record number, no order and no row limit
      {MySql, Read::GoTo, true, true, Order::Keyset, "SELECT A.* FROM `t` A  WHERE A.`sr_recno` = 17  /* GoTo */"},
      {PostgreSql, Read::GoTo, false, false, Order::None, "SELECT A.* FROM \"t\" A  WHERE A.\"sr_recno\" = 17 "},
      // page reads in record-number order
      {MySql, Read::Forward, false, true, Order::None,
       "SELECT A.* FROM `t` A  WHERE A.`sr_recno` >= 42 ORDER BY A.`sr_recno`  LIMIT   102 /* Skip FWD */"},
      {MySql, Read::Backward, true, false, Order::None,
       "SELECT A.* FROM `t` A  WHERE A.`sr_recno` <= 42 AND (A.qtd > 0) ORDER BY A.`sr_recno` DESC  LIMIT   102"},
      {PostgreSql, Read::Forward, false, true, Order::None,
       "SELECT * FROM (SELECT A.* FROM \"t\" A  WHERE A.\"sr_recno\" >= 42 ORDER BY A.\"sr_recno\"  LIMIT   102 ) "
       "TMP1 ORDER BY \"sr_recno\"  LIMIT   102 /* Skip FWD */"},
      {PostgreSql, Read::Backward, true, false, Order::None,
       "SELECT * FROM (SELECT A.* FROM \"t\" A  WHERE A.\"sr_recno\" <= 42 AND ( (A.qtd > 0) )  ORDER BY "
       "A.\"sr_recno\" DESC  LIMIT   102 ) TMP1 ORDER BY \"sr_recno\" DESC  LIMIT   102"},
      // page reads in an order: the keyset predicate, one UNION part per term on PostgreSQL
      {MySql, Read::Forward, true, false, Order::Keyset,
       "SELECT A.* FROM `t` A  WHERE ( ( A.`codigo`  >= 'K01' AND A.`sr_recno`  >= 42) OR ( A.`codigo`  > 'K01' )  ) "
       "AND (A.qtd > 0) ORDER BY A.`codigo`, A.`sr_recno`  LIMIT   102"},
      // forward in index order one row comparison, unless a key value is NULL
      {PostgreSql, Read::Forward, false, true, Order::Keyset,
       "SELECT A.* FROM \"t\" A  WHERE ( A.\"codigo\", A.\"sr_recno\" ) >= ( E'K01', 42 )  ORDER BY A.\"codigo\", "
       "A.\"sr_recno\"  LIMIT   102 /* Skip FWD */"},
      {PostgreSql, Read::Forward, true, false, Order::Keyset,
       "SELECT A.* FROM \"t\" A  WHERE ( A.\"codigo\", A.\"sr_recno\" ) >= ( E'K01', 42 )  AND ( (A.qtd > 0) )  ORDER "
       "BY A.\"codigo\", A.\"sr_recno\"  LIMIT   102"},
      {PostgreSql, Read::Forward, false, true, Order::NullKey,
       "SELECT * FROM (SELECT A.* FROM \"t\" A  WHERE A.\"sr_recno\" >= 42  ORDER BY A.\"codigo\", A.\"sr_recno\"  "
       "LIMIT "
       "  102 ) TMP1\r\nUNION\r\nSELECT * FROM (SELECT A.* FROM \"t\" A  WHERE A.\"codigo\" IS NOT NULL  ORDER BY "
       "A.\"codigo\", A.\"sr_recno\"  LIMIT   102 ) TMP2 ORDER BY \"codigo\", \"sr_recno\"  LIMIT   102 /* Skip FWD "
       "*/"},
      // a descending order reads forward with the backward predicate
      {PostgreSql, Read::Forward, false, false, Order::Descending,
       "SELECT * FROM (SELECT A.* FROM \"t\" A  WHERE ( A.\"codigo\" <= E'K01' OR A.\"codigo\" IS NULL )  AND "
       "A.\"sr_recno\" <= 42  ORDER BY A.\"codigo\" DESC, A.\"sr_recno\" DESC  LIMIT   102 ) TMP1\r\nUNION\r\n"
       "SELECT * FROM (SELECT A.* FROM \"t\" A  WHERE ( A.\"codigo\" < E'K01' OR A.\"codigo\" IS NULL )  ORDER BY "
       "A.\"codigo\" DESC, A.\"sr_recno\" DESC  LIMIT   102 ) TMP2 ORDER BY \"codigo\" DESC, \"sr_recno\" DESC  "
       "LIMIT   102"},
      // an order whose keys are not valid yet: no predicate at all
      {MySql, Read::Backward, false, true, Order::NotValid,
       "SELECT A.* FROM `t` A  ORDER BY A.`codigo` DESC, A.`sr_recno` DESC  LIMIT   102 /* Skip BWD */"},
      {PostgreSql, Read::Forward, true, false, Order::NotValid,
       "SELECT A.* FROM \"t\" A  ORDER BY A.\"codigo\", A.\"sr_recno\"  LIMIT   102"},
  };
  int n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(sentBy(c.system, c.read, c.restricted, c.comments, c.order), c.text) << "case " << n;
    ++n;
  }
}

}  // namespace
}  // namespace vorel::sqlarea
