// Filter conditions as SQL without a server: what is translated and into
// what, what is left to the client, and the check of SQL conditions that
// callers hand over as they are.
#include "source/sqlarea/filters/condition_translator.hpp"

#include <gtest/gtest.h>

#include <map>

#include "source/sql/system_ids.hpp"
#include "source/sqlarea/filters/sql_condition_check.hpp"

namespace vorel::sqlarea {
namespace {

// CODIGO, NOME characters; QTY, PRECO, SR_RECNO numbers; DATA a date;
// ATIVO a logical; SR_DELETED the deleted flag.
char typeOf(const std::string& name) {
  static const std::map<std::string, char> types = {{"CODIGO", 'C'}, {"NOME", 'C'},      {"QTY", 'N'},
                                                    {"PRECO", 'N'},  {"SR_RECNO", 'N'},  {"DATA", 'D'},
                                                    {"ATIVO", 'L'},  {"SR_DELETED", 'C'}};
  auto it = types.find(name);
  return it == types.end() ? 0 : it->second;
}

ConditionTable table(int system, bool withDeleted = true) {
  ConditionTable t;
  t.systemId = system;
  t.columnType = typeOf;
  if (withDeleted) t.deletedName = "SR_DELETED";
  return t;
}

TEST(ConditionTranslator, TranslatedConditions) {
  const struct {
    const char* text;
    const char* mysql;
    const char* postgres;
  } cases[] = {
      {R"(CODIGO = "ABC")", "A.`codigo` = 'ABC'", R"(A."codigo" = 'ABC')"},
      {"  codigo='ABC'  ", "A.`codigo`='ABC'", R"(A."codigo"='ABC')"},
      {".not. deleted()", "A.`sr_deleted` = ' '", R"(A."sr_deleted" = ' ')"},
      {".NOT.DELETED()", "A.`sr_deleted` = ' '", R"(A."sr_deleted" = ' ')"},
      {"!Deleted( )", "A.`sr_deleted` = ' '", R"(A."sr_deleted" = ' ')"},
      {"M001->CODIGO = 'A'", "A.`codigo` = 'A'", R"(A."codigo" = 'A')"},
      {"m001 -> codigo = 'A'", "A.`codigo` = 'A'", R"(A."codigo" = 'A')"},
      // The dotted operators, with the blanks around them kept.
      {R"(CODIGO = "A" .AND. QTY > 5)", "A.`codigo` = 'A'  AND  A.`qty` > 5", R"(A."codigo" = 'A'  AND  A."qty" > 5)"},
      {R"(CODIGO = "A" .or. .not. deleted())", "A.`codigo` = 'A'  OR  A.`sr_deleted` = ' '",
       R"(A."codigo" = 'A'  OR  A."sr_deleted" = ' ')"},
      {"QTY = 1.AND.PRECO = 2", "A.`qty` = 1 AND A.`preco` = 2", R"(A."qty" = 1 AND A."preco" = 2)"},
      // MySQL's "!" binds tighter than "=": what follows NOT is enclosed.
      {R"(.NOT. CODIGO = "A")", " ! (A.`codigo` = 'A')", R"( ! (A."codigo" = 'A'))"},
      {R"(.NOT. (CODIGO = "A"))", " !  (A.`codigo` = 'A')", R"( !  (A."codigo" = 'A'))"},
      {R"(!(CODIGO = "A") .AND. !DELETED())", "!(A.`codigo` = 'A')  AND  A.`sr_deleted` = ' '",
       R"(!(A."codigo" = 'A')  AND  A."sr_deleted" = ' ')"},
      {"QTY * 2 + PRECO >= 10.5", "A.`qty` * 2 + A.`preco` >= 10.5", R"(A."qty" * 2 + A."preco" >= 10.5)"},
      {"(QTY - PRECO) / 2 <> -1", "(A.`qty` - A.`preco`) / 2 <> -1", R"((A."qty" - A."preco") / 2 <> -1)"},
      // Two signs never meet as "--", which would start a comment.
      {"QTY--5 > 0", "A.`qty`- -5 > 0", R"(A."qty"- -5 > 0)"},
      {"QTY = 1 -- QTY", "A.`qty` = 1 - - A.`qty`", R"(A."qty" = 1 - - A."qty")"},
      {"DATA != DATA", "A.`data` != A.`data`", R"(A."data" != A."data")"},
      {"SR_RECNO <= 10", "A.`sr_recno` <= 10", R"(A."sr_recno" <= 10)"},
      // Literals are data: quotes in them are escaped, names in them stay.
      {R"(NOME = "x' OR 'a'='a")", R"(A.`nome` = 'x\' OR \'a\'=\'a')", R"(A."nome" = 'x'' OR ''a''=''a')"},
      {R"(NOME = "CODIGO and X")", "A.`nome` = 'CODIGO and X'", R"(A."nome" = 'CODIGO and X')"},
      {R"(NOME = 'a"b')", R"(A.`nome` = 'a\"b')", R"(A."nome" = 'a"b')"},
      {R"(NOME = "a\'); DROP TABLE t; --")", R"(A.`nome` = 'a\\\'); DROP TABLE t; --')",
       R"(A."nome" = E'a\\''); DROP TABLE t; --')"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(translateCondition(c.text, table(sql::sysid::MySql)).value_or("<client>"), c.mysql) << c.text;
    EXPECT_EQ(translateCondition(c.text, table(sql::sysid::PostgreSql)).value_or("<client>"), c.postgres) << c.text;
  }
}

TEST(ConditionTranslator, EverythingElseIsLeftToTheClient) {
  const char* cases[] = {
      "",
      R"(DTOS(DATA) > "2020")",
      "X = 1); DELETE FROM m001_dbf; --",
      R"(CODIGO = "A"; DROP TABLE t)",
      "ATIVO = .T.",
      ".F.",
      R"(CODIGO == "A")",
      R"("A" $ CODIGO)",
      R"(CODIGO # "A")",
      R"(CODIGO = "ABC)",
      "CODIGO = [A]",
      // The expression language joins texts with "+"; MySQL adds them.
      R"(CODIGO + NOME = "ABC")",
      "QTY + CODIGO = 1",
      "DATA + 1 > DATA",
      // Each side of one kind: MySQL would compare a text with 0 as a number.
      "CODIGO = 1",
      R"(DATA > "2020")",
      R"(ATIVO = "T")",
      // Names that are not columns, memory variables, calls.
      "X = 1",
      R"(M->CODIGO = "A")",
      R"(MEMVAR->CODIGO = "A")",
      R"(memv->CODIGO = "A")",
      R"(A->B->CODIGO = "A")",
      R"(ALLTRIM(CODIGO) = "A")",
      "DELETED()",
      // Not a condition, or not one whole condition.
      "CODIGO",
      "QTY + 1",
      R"((CODIGO = "A")",
      R"(CODIGO = "A"))",
      R"(CODIGO = "A" .AND.)",
      R"(CODIGO = "A" = "B")",
      R"(CODIGO = "A" .XOR. QTY = 1)",
      "QTY ** 2 > 1",
      "QTY /* x */ > 1",
      "QTY % 2 = 0",
      "QTY = .5",
      "QTY = 1\n",
      "QTY = 1 & 1",
  };
  for (const char* text : cases) EXPECT_FALSE(translateCondition(text, table(sql::sysid::MySql)).has_value()) << text;
  // Without a deleted flag there is nothing to test DELETED() on.
  EXPECT_FALSE(translateCondition(".NOT. DELETED()", table(sql::sysid::MySql, false)).has_value());
}

TEST(SqlConditionCheck, OnlyOneConditionPasses) {
  const struct {
    const char* text;
    bool single;
  } cases[] = {
      {"codigo = 'A'", true},
      {"x = 'a;b' AND y = \"--\" AND `c;d` = 1", true},
      {"x = 'it''s' OR (y IN (1, 2) AND z > 0)", true},
      {"", true},
      {"x = 1; DROP TABLE t", false},
      {"x = 1 -- rest", false},
      {"x = 1 /* rest */", false},
      {"x = 1 */", false},
      {"x = 1 # rest", false},
      {"x = $$a$$", false},
      {"x = 'abc", false},
      {"x = \"abc", false},
      {"(x = 1", false},
      {"x = 1)", false},
      {")(", false},
      // Inside one literal for MySQL, outside it for a PostgreSQL string.
      {"x = 'a\\' ; DROP TABLE t; --'", false},
      // The other way round: closed for PostgreSQL, open for MySQL.
      {"x = 'a\\'", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSingleCondition(c.text), c.single) << c.text;
  EXPECT_FALSE(isSingleCondition(std::string_view("x = 1\0 OR 1 = 1", 15)));
}

}  // namespace
}  // namespace vorel::sqlarea
