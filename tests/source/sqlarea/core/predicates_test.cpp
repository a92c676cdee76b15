// Statement texts that the paging code builds from an area's state, without
// a server: keyset predicates, their NULL forms, restrictions, select lists.
#include <gtest/gtest.h>

#include "source/sql/connection.hpp"
#include "source/sqlarea/core/keyset_predicates.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "tests/source/sqlarea/area_builder.hpp"
#include "tests/source/sqlarea/offline_connection.hpp"

namespace vorel::sqlarea {
namespace {

using sql::sysid::MySql;
using sql::sysid::PostgreSql;

// Only N and D get a server type of their own; other kinds stay Unknown. The type text must not be
// empty, since its first letter is read.
sql::ColumnDescription column(const char* name, const char* type, int len, int dec, bool nullable) {
  sql::ColumnDescription c;
  c.name = name;
  c.type = type;
  c.length = len;
  c.decimals = dec;
  c.nullable = nullable;
  c.sqlType = type[0] == 'N' ? sql::sqltype::Numeric : type[0] == 'D' ? sql::sqltype::Date : sql::sqltype::Unknown;
  return c;
}

// An area over (CODIGO C10 null, QTD N5 null, NOME C30, SR_DELETED, SR_RECNO)
// with the order CODIGO + QTD + SR_RECNO current, standing on one row.
class Predicates : public ::testing::Test {
 protected:
  // Each call replaces the area made before it, so a reference from an earlier call must not be
  // used afterwards.
  SR_WORKAREA& area(int system, Value codigo, Value qtd) {
    connection_ = std::make_unique<test::OfflineConnection>(system);
    wa_ = std::make_unique<SR_WORKAREA>();
    OrderEntry e;
    // The numbers are column positions counted from one. SR_RECNO comes last and makes the key
    // unique among rows with equal CODIGO and QTD.
    e.keyColumns = {{"CODIGO", 1}, {"QTD", 2}, {"SR_RECNO", 5}};
    test::AreaBuilder(*connection_)
        .qualifiedName(system == MySql ? "`t`" : "\"t\"")
        .columns({column("CODIGO", "C", 10, 0, true), column("QTD", "N", 5, 0, true), column("NOME", "C", 30, 0, true),
                  column("SR_DELETED", "C", 1, 0, false), column("SR_RECNO", "N", 15, 0, false)})
        .onRow({codigo, qtd, Value("x"), Value(" "), Value(42)})
        .order(e)
        .build(*wa_);
    return *wa_;
  }
  // Members are destroyed in reverse order, so the area goes before the connection it was built
  // on.
  std::unique_ptr<test::OfflineConnection> connection_;
  std::unique_ptr<SR_WORKAREA> wa_;
};

TEST_F(Predicates, MySqlForwardAndBackwardTemplatesFilled) {
  SR_WORKAREA& wa = area(MySql, Value("K01"), Value(3));
  // The parts go from the full key to its first column. From (K01, 3, 42), the row itself meets
  // the first part, (K01, 4, 7) the second and (K02, 1, 1) the third.
  EXPECT_EQ(wa.WhereMajor(),
            " WHERE ( ( A.`codigo`  >= 'K01' AND A.`qtd`  >= 3 AND A.`sr_recno`  >= 42) "
            "OR ( A.`codigo`  = 'K01'  AND A.`qtd`  > 3 ) OR ( A.`codigo`  > 'K01' )  )");
  // Backward, the nullable columns also admit NULL, because it sorts before every value. SR_RECNO
  // cannot be NULL and is compared plainly.
  EXPECT_EQ(wa.WhereMinor(),
            " WHERE ( ( ( A.`codigo` <= 'K01' OR A.`codigo` IS NULL ) AND ( A.`qtd` <= 3 OR A.`qtd` IS NULL ) "
            "AND A.`sr_recno`  <= 42) OR ( A.`codigo`  = 'K01'  AND ( A.`qtd` < 3 OR A.`qtd` IS NULL ) ) "
            "OR ( ( A.`codigo` < 'K01' OR A.`codigo` IS NULL ) )  )");
  // The templates are kept with the order, the values are not.
  EXPECT_NE(wa.aIndex[0].forwardTemplate.find("@30"), std::string::npos);
  wa.aLocalBuffer[0] = Value("K02");
  EXPECT_NE(wa.WhereMajor().find("'K02'"), std::string::npos);
}

TEST_F(Predicates, MySqlNullKeysBecomeNullTests) {
  // Both key columns are empty in a nullable column: NULL, as they were
  // written. NULL sorts first, a number's too.
  SR_WORKAREA& wa = area(MySql, Value("          "), Value(0));
  // Every row is at or after NULL, so >= turns into 1 = 1, while > turns into IS NOT NULL.
  EXPECT_EQ(wa.WhereMajor(),
            " WHERE ( (  1 = 1  AND  1 = 1  AND A.`sr_recno`  >= 42) "
            "OR ( A.`codigo` IS NULL  AND A.`qtd` IS NOT NULL ) OR ( A.`codigo` IS NOT NULL )  )");
  // Nothing sorts before NULL, so < turns into 1 = 0 and those parts select no rows. What remains
  // is the first part: both keys NULL and a record number up to 42.
  EXPECT_EQ(wa.WhereMinor(),
            " WHERE ( ( A.`codigo`  IS NULL AND A.`qtd`  IS NULL AND A.`sr_recno`  <= 42) "
            "OR ( A.`codigo` IS NULL  AND  1 = 0  ) OR (  1 = 0  )  )");
}

TEST_F(Predicates, EmptyKeysTheRowHoldsAsValuesAreComparedAsValues) {
  // The same empty values read from a row that holds '' and 0: the rows
  // holding NULL lie before it.
  for (const int system : {MySql, PostgreSql}) {
    SCOPED_TRACE(system);
    SR_WORKAREA& wa = area(system, Value("          "), Value(0));
    // One mark for each column, in column order. False says the row held a value, which overrides
    // the reading of a blank or zero key as NULL.
    wa.buffers.storedNull = {false, false, false, false, false};
    if (system == MySql) {
      EXPECT_EQ(wa.WhereMajor(),
                " WHERE ( ( A.`codigo`  >= ' ' AND A.`qtd`  >= 0 AND A.`sr_recno`  >= 42) "
                "OR ( A.`codigo`  = ' '  AND A.`qtd`  > 0 ) OR ( A.`codigo`  > ' ' )  )");
      EXPECT_EQ(wa.WhereMinor(),
                " WHERE ( ( ( A.`codigo` <= ' ' OR A.`codigo` IS NULL ) AND ( A.`qtd` <= 0 OR A.`qtd` IS NULL ) "
                "AND A.`sr_recno`  <= 42) OR ( A.`codigo`  = ' '  AND ( A.`qtd` < 0 OR A.`qtd` IS NULL ) ) "
                "OR ( ( A.`codigo` < ' ' OR A.`codigo` IS NULL ) )  )");
    } else {
      // The blank key is trimmed to E'' here, where MySQL compares with a single blank.
      EXPECT_EQ(wa.WherePgsMajor(),
                (std::vector<std::string>{"A.\"codigo\" >= E''  AND A.\"qtd\" >= 0  AND A.\"sr_recno\" >= 42 ",
                                          "A.\"codigo\" = E''  AND A.\"qtd\" > 0 ", "A.\"codigo\" > E'' "}));
    }
    // Marks of one column only: the other is taken as the area writes it.
    wa.buffers.storedNull = {true};
    if (system == MySql) {
      // CODIGO is NULL by its mark. QTD has no mark, so its 0 in a nullable column counts as NULL,
      // and the text equals that of an unmarked row.
      EXPECT_EQ(wa.WhereMajor(),
                " WHERE ( (  1 = 1  AND  1 = 1  AND A.`sr_recno`  >= 42) "
                "OR ( A.`codigo` IS NULL  AND A.`qtd` IS NOT NULL ) OR ( A.`codigo` IS NOT NULL )  )");
    }
  }
}

TEST_F(Predicates, TemplateMarkersInsideARestrictionAreLeftAlone) {
  SR_WORKAREA& wa = area(MySql, Value("K01"), Value(3));
  // The filter holds text shaped like a template marker. If restrictions were joined before the
  // key values are filled in, it would be replaced by one of them.
  wa.cFilter = "A.nome = '@30'";
  const std::string w = wa.WhereMajor();
  EXPECT_NE(w.find(" AND (A.nome = '@30')"), std::string::npos) << w;
}

TEST_F(Predicates, MySqlRecordListStaysInsideThePageCondition) {
  SR_WORKAREA& wa = area(MySql, Value("K01"), Value(3));
  // Order 0 is record-number order, so the key condition is a single comparison.
  wa.aInfo.INFO_ORDER = 0;
  wa.cFilter = "A.qtd > 0";
  wa.aRecnoFilter = {3, 5};
  EXPECT_EQ(wa.SolveRestrictors(), "(A.qtd > 0) OR  ( SR_RECNO IN ( 3,5 ) ) ");
  // The outer parentheses matter: AND binds tighter than OR, so without them rows 3 and 5 would
  // enter a page that starts at 42.
  EXPECT_EQ(wa.WhereMajor(), " WHERE A.`sr_recno` >= 42 AND ( (A.qtd > 0) OR  ( SR_RECNO IN ( 3,5 ) )  ) ");
  wa.aRecnoFilter.clear();
  EXPECT_EQ(wa.WhereMajor(), " WHERE A.`sr_recno` >= 42 AND (A.qtd > 0)");
}

TEST_F(Predicates, PostgresTermsWithValuesAndNulls) {
  SR_WORKAREA& wa = area(PostgreSql, Value("K01"), Value(3));
  // The same three parts as on MySQL, but as separate texts, so that each can become a SELECT of
  // its own in a UNION.
  EXPECT_EQ(wa.WherePgsMajor(),
            (std::vector<std::string>{"A.\"codigo\" >= E'K01'  AND A.\"qtd\" >= 3  AND A.\"sr_recno\" >= 42 ",
                                      "A.\"codigo\" = E'K01'  AND A.\"qtd\" > 3 ", "A.\"codigo\" > E'K01' "}));
  EXPECT_EQ(wa.WherePgsMinor(),
            (std::vector<std::string>{
                "( A.\"codigo\" <= E'K01' OR A.\"codigo\" IS NULL )  AND ( A.\"qtd\" <= 3 OR A.\"qtd\" IS NULL )  "
                "AND A.\"sr_recno\" <= 42 ",
                "A.\"codigo\" = E'K01'  AND ( A.\"qtd\" < 3 OR A.\"qtd\" IS NULL ) ",
                "( A.\"codigo\" < E'K01' OR A.\"codigo\" IS NULL ) "}));
  // With false as the second argument every key column is compared for equality, which leaves one
  // term that matches just the current row.
  EXPECT_EQ(wa.WherePgsMajor(nullptr, false),
            (std::vector<std::string>{"A.\"codigo\" = E'K01'  AND A.\"qtd\" = 3  AND A.\"sr_recno\" = 42 "}));

  SR_WORKAREA& nul = area(PostgreSql, Value("          "), Value(3));
  nul.cFltUsr = "A.qtd < 9";
  // The >= test on a NULL key is left out altogether, since it holds for every row. The
  // restriction is repeated in each term because each one selects rows on its own.
  EXPECT_EQ(nul.WherePgsMajor(),
            (std::vector<std::string>{"A.\"qtd\" >= 3  AND A.\"sr_recno\" >= 42  AND ( (A.qtd < 9) ) ",
                                      "A.\"codigo\" IS NULL  AND A.\"qtd\" > 3  AND ( (A.qtd < 9) ) ",
                                      "A.\"codigo\" IS NOT NULL  AND ( (A.qtd < 9) ) "}));
  // No row lies before a NULL key, yet the last term stays in the list with a condition that is
  // never true.
  EXPECT_EQ(nul.WherePgsMinor(),
            (std::vector<std::string>{
                "A.\"codigo\" IS NULL  AND ( A.\"qtd\" <= 3 OR A.\"qtd\" IS NULL )  "
                "AND A.\"sr_recno\" <= 42  AND ( (A.qtd < 9) ) ",
                "A.\"codigo\" IS NULL  AND ( A.\"qtd\" < 3 OR A.\"qtd\" IS NULL )  AND ( (A.qtd < 9) ) ",
                " 0 = 1  AND ( (A.qtd < 9) ) "}));
}

TEST(Catsep, NullValues) {
  EXPECT_EQ(CATSEP(" AND ", "A.c", " <= ", "5"), " AND A.c <= 5");
  // The connector is dropped along with the test, so nothing is left dangling in the condition.
  EXPECT_EQ(CATSEP(" AND ", "A.c", " >= ", "NULL"), "");
  EXPECT_EQ(CATSEP(" AND ", "A.c", " > ", "NULL"), " AND A.c IS NOT NULL");
  // NULL counts as the lowest value here: everything else is above it and nothing is below.
  EXPECT_EQ(CATSEP(" AND ", "A.c", " < ", "NULL"), " AND  0 = 1");
  EXPECT_EQ(CATSEP(" AND ", "A.c", " IS ", "NULL"), " AND A.c IS NULL");
}

TEST_F(Predicates, RestrictionsJoinEveryPartInOrder) {
  SR_WORKAREA& wa = area(MySql, Value("K01"), Value(3));
  wa.cFor = "A.qtd > 1";
  wa.cFilter = "A.nome <> 'z'";
  wa.cFltUsr = "A.codigo < 'Z'";
  wa.aIndex[0].scopeRestriction = "A.codigo >= 'K'";
  EXPECT_EQ(wa.SolveRestrictors(), "(A.qtd > 1) AND (A.nome <> 'z') AND (A.codigo < 'Z') AND (A.codigo >= 'K') ");
  // Switching the filters off drops the filter, the user filter and the scope; the cFor condition
  // still applies.
  wa.lDisableFlts = true;
  EXPECT_EQ(wa.SolveRestrictors(), "(A.qtd > 1)");
}

TEST_F(Predicates, OrderByTexts) {
  SR_WORKAREA& wa = area(MySql, Value("K01"), Value(3));
  wa.aIndex[0].ascendingOrderBy = " ORDER BY  A.`codigo`, A.`qtd`, A.`sr_recno` ";
  wa.aIndex[0].descendingOrderBy = " ORDER BY  A.`codigo` DESC, A.`qtd` DESC, A.`sr_recno` DESC ";
  // An explicit 0 asks for record-number order even though an index order is current; no number at
  // all means the current order.
  EXPECT_EQ(wa.OrderBy(0, true), " ORDER BY A.`sr_recno` ");
  EXPECT_EQ(wa.OrderBy(0, false), " ORDER BY A.`sr_recno` DESC ");
  EXPECT_EQ(wa.OrderBy(std::nullopt, false), wa.aIndex[0].descendingOrderBy);
  // The third argument set to false cuts the record number from the end of the list.
  EXPECT_EQ(wa.OrderBy(std::nullopt, true, false), " ORDER BY  A.`codigo`, A.`qtd` ");
  wa.aInfo.INFO_ORDER_DESCEND = true;
  // A descending order swaps the two texts, so a request for the forward direction gets the
  // descending one.
  EXPECT_EQ(wa.OrderBy(std::nullopt, true), wa.aIndex[0].descendingOrderBy);
}

TEST_F(Predicates, SelectListNarrowsToUsedAndKeyColumns) {
  SR_WORKAREA& wa = area(PostgreSql, Value("K01"), Value(3));
  EXPECT_EQ(wa.GetSelectList(), " A.* ") << "collecting: every column";
  EXPECT_EQ(wa.shape.aFields()[2].position, 3);
  wa.lCollectingBehavior = false;
  wa.aInfo.INFO_ORDER = 0;
  // This list counts from zero, so 2 is the third column.
  wa.aSelectList[2] = 1;  // NOME was used
  // The deleted flag and the record number are read without being marked as used.
  EXPECT_EQ(wa.GetSelectList(), " A.\"nome\", A.\"sr_deleted\", A.\"sr_recno\" ");
  // Position 0 says the column is not in the SELECT. The others give its place in the result, so
  // NOME moves from 3 to 1 once the list narrows.
  EXPECT_EQ(wa.shape.aFields()[0].position, 0);
  EXPECT_EQ(wa.shape.aFields()[2].position, 1);
  EXPECT_EQ(wa.shape.aFields()[4].position, 3);
  wa.aInfo.INFO_ORDER = 1;  // the order's key columns join
  // CODIGO and QTD were the only columns still absent, so the list is complete and shrinks back to
  // A.*.
  EXPECT_EQ(wa.GetSelectList(), " A.* ");
  EXPECT_TRUE(wa.lAllColumnsSelected);

  SR_SETUSEXMLFIELD(true);
  sql::ColumnDescription nome = wa.shape.aFields()[2];
  nome.sqlType = sql::sqltype::Xml;
  wa.shape.replaceColumn(2, nome, wa.shape.aEmptyBuffer()[2]);
  // All columns are still read, but the cast on the XML column can only be written in a list that
  // names them.
  EXPECT_EQ(wa.GetSelectList(), " A.\"codigo\", A.\"qtd\", A.\"nome\"::varchar, A.\"sr_deleted\", A.\"sr_recno\" ");
  // This fixture does not reset the settings itself, so the XML switch would stay on for the tests
  // that follow.
  resetAreaSettings();
}

}  // namespace
}  // namespace vorel::sqlarea
