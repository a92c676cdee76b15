// Which keys an index over columns can order and which need a synthetic key
// column, without a server.
#include "source/sqlarea/orders/key_analysis.hpp"

#include <gtest/gtest.h>

#include <map>

namespace vorel::sqlarea {
namespace {

using Names = std::vector<std::string>;

// CODIGO, SERIE, NOME, A, B, C characters; NUMERO, PRECO, QTD, N1, N2
// numbers; DATA a date.
char typeOf(const std::string& name) {
  // Built once, on the first call. The names are upper case and the lookup is exact, so "codigo"
  // would be unknown here; the analysis has to fold case before it asks.
  static const std::map<std::string, char> types = {
      {"CODIGO", 'C'}, {"SERIE", 'C'}, {"NOME", 'C'},     {"A", 'C'},         {"B", 'C'},  {"C", 'C'},
      {"NUMERO", 'N'}, {"PRECO", 'N'}, {"QTD", 'N'},      {"N1", 'N'},        {"N2", 'N'}, {"DATA", 'D'},
      {"C001", 'C'},   {"N002", 'N'},  {"SR_RECNO", 'N'}, {"SR_DELETED", 'C'}};
  auto it = types.find(name);
  // 0 stands for a name that is no column of the table.
  return it == types.end() ? 0 : it->second;
}

// A fresh set on each call, so a test can change one setting without touching the others. The
// column lists expected below need relationsInIndexes and allSynthetic to be off by default.
KeyAnalysisRules rules() {
  KeyAnalysisRules r;
  r.deletedName = "SR_DELETED";
  r.columnType = typeOf;
  return r;
}

// Widths and DTOS drop out of a column list, and DELETED() becomes the deleted-flag column.
// RECNO() adds nothing here, since indexColumns appends the record number itself: "CODIGO+RECNO()"
// gives CODIGO alone.
TEST(KeyAnalysis, ColumnListsAndValues) {
  const struct {
    const char* key;
    Names columns;  // empty: synthetic
  } cases[] = {
      {"CODIGO", {"CODIGO"}},
      {"codigo+dtos(data)", {"CODIGO", "DATA"}},
      {"STR(NUMERO,5)+SERIE", {"NUMERO", "SERIE"}},
      {"Str( Numero, 5, 2 ) + Serie", {"NUMERO", "SERIE"}},
      {"CODIGO + NOME", {"CODIGO", "NOME"}},
      {"SR_RECNO", {"SR_RECNO"}},
      {"CODIGO+STR(RECNO())", {}},  // a call inside a call
      {"CODIGO+RECNO()", {"CODIGO"}},
      {"DELETED()+CODIGO", {"SR_DELETED", "CODIGO"}},
      {"M001->CODIGO", {"CODIGO"}},
      {"DTOS(M001->DATA)+M001->CODIGO", {"DATA", "CODIGO"}},
      {"A+B+C", {"A", "B", "C"}},
      {"NUMERO", {"NUMERO"}},  // one bare number orders as its index does
      // values, not column lists
      {"STRZERO(NUMERO,5)", {}},
      {"UPPER(NOME)", {}},
      {"DESCEND(DTOS(DATA))", {}},
      {"LEFT(CODIGO,3)", {}},
      {"PRECO*QTD", {}},
      {"N1+N2", {}},
      {"CODIGO+N1", {}},
      {"DATA+CODIGO", {}},
      {"CODIGO-NOME", {}},
      {"CODIGO/NOME", {}},
      {"CODIGO;NOME", {}},
      {"CODIGO|NOME", {}},
      {"STR(N1+N2,5)", {}},
      {"CODIGO+'X'", {}},
      {"5", {}},
      {"STR(5)", {}},
      {"(CODIGO)", {}},
      {"+CODIGO", {}},
      {"CODIGO++NOME", {}},
      {"STR(NUMERO", {}},
  };
  for (const auto& c : cases) {
    const KeyAnalysis got = analyseKey(c.key, rules());
    // The empty list doubles as the expected flag, so a synthetic result must also come back
    // without columns.
    EXPECT_EQ(got.synthetic, c.columns.empty()) << c.key;
    EXPECT_EQ(got.columns, c.columns) << c.key;
  }
}

TEST(KeyAnalysis, SettingsThatForceASyntheticKey) {
  KeyAnalysisRules r = rules();
  // The same key gives the column CODIGO in the test above; a key without an alias is not
  // affected.
  r.relationsInIndexes = true;
  EXPECT_TRUE(analyseKey("M001->CODIGO", r).synthetic);
  EXPECT_FALSE(analyseKey("CODIGO", r).synthetic);

  // Start again from the defaults, or relationsInIndexes would still be on.
  r = rules();
  r.allSynthetic = true;
  EXPECT_TRUE(analyseKey("CODIGO", r).synthetic);

  r = rules();
  r.deletedName.clear();
  EXPECT_TRUE(analyseKey("DELETED()+CODIGO", r).synthetic) << "no deleted-flag column to index";
}

TEST(KeyAnalysis, IndexColumnsAddHistoryAndRecordNumber) {
  const struct {
    Names key;
    bool historic;
    // Acts as the largest number of columns allowed, record number included: A and B make 2 + 1 =
    // 3 and fit in 3, while A, B and C make 4 and turn synthetic.
    int minimum;
    Names columns;  // empty: synthetic
  } cases[] = {
      {{"CODIGO"}, false, 10, {"CODIGO", "SR_RECNO"}},
      {{"SR_RECNO"}, false, 10, {"SR_RECNO"}},
      {{"CODIGO"}, true, 10, {"CODIGO", "DT__HIST", "SR_RECNO"}},
      {{"SR_RECNO"}, true, 10, {"SR_RECNO", "DT__HIST"}},
      // three columns and the record number: over the PostgreSQL default
      {{"A", "B", "C"}, false, 3, {}},
      {{"A", "B"}, false, 3, {"A", "B", "SR_RECNO"}},
      {{"A", "B", "C"}, false, 10, {"A", "B", "C", "SR_RECNO"}},
  };
  for (const auto& c : cases) {
    KeyAnalysis key;
    key.columns = c.key;
    // The name goes in as lower case and must come out as SR_RECNO, without a second copy when the
    // key already holds it.
    const KeyAnalysis got = indexColumns(key, c.historic, "sr_recno", c.minimum);
    EXPECT_EQ(got.synthetic, c.columns.empty()) << c.key.front();
    EXPECT_EQ(got.columns, c.columns) << c.key.front();
  }
  // A key already synthetic stays without columns, even where history and the record number would
  // otherwise be added.
  KeyAnalysis synthetic;
  synthetic.synthetic = true;
  EXPECT_TRUE(indexColumns(synthetic, true, "SR_RECNO", 10).columns.empty());
}

}  // namespace
}  // namespace vorel::sqlarea
