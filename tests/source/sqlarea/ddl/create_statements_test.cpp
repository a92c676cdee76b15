// The texts of a new table: column definitions per system and the layout of
// the CREATE TABLE statement with its blanks.

#include "source/sqlarea/ddl/create_statements.hpp"

#include <gtest/gtest.h>

#include "source/sql/field_types.hpp"
#include "source/sqlarea/core/module_settings.hpp"

namespace vorel::sqlarea {
namespace {

// Compares the SQL texts for new tables with exact strings, blanks and line ends included, and
// needs no server. The tests go from the storage clause through single column definitions to the
// whole CREATE TABLE statement, which joins the two. The type settings are state shared by the
// whole module, so the tests that depend on them reset them first, and the one that changes them
// resets them again at its end.
constexpr int kMySql = 12, kPgs = 13, kMaria = 19;

TEST(CreateStatements, StorageClauseFollowsTheSystemAndTheServerVersion) {
  // The change of keyword lies between 50499 and 50500. Version 100611 checks that versions are
  // compared as numbers, since as text it would sort before 50500. MariaDB gets the newer keyword
  // even with a low version.
  const struct {
    int sys;
    const char* version;
    const char* clause;
  } cases[] = {
      {kMySql, "50095", " Type=InnoDb "},
      {kMySql, "50499", " Type=InnoDb "},
      {kMySql, "50500", " Engine=InnoDb "},
      {kMySql, "50562", " Engine=InnoDb "},
      {kMySql, "100611", " Engine=InnoDb "},
      {kMaria, "50095", " Engine=InnoDb "},
      {kPgs, "50095", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sys) + " " + c.version);
    EXPECT_EQ(storageClause(c.sys, c.version), c.clause);
  }
}

TEST(CreateStatements, DefinitionsPerTypeAndSystem) {
  resetAreaSettings();
  using R = NewColumn::Role;
  // The lengths sit on the limits: PostgreSQL turns to VARCHAR at 31 by default, MySQL at 256. The
  // NOT NULL flag shows only for texts and numbers; dates, logicals, memos and times ignore it.
  // Length 4 turns a memo into XML on PostgreSQL and a T column into a time without a date.
  const struct {
    NewColumn column;
    const char* mysql;
    const char* pgs;
  } cases[] = {
      {{"A", "C", 30, 0, false, R::Plain}, "CHAR (30) ", "CHAR (30) "},
      {{"A", "C", 31, 0, true, R::Plain}, "CHAR (31)  NOT NULL", "VARCHAR (31)  NOT NULL"},
      {{"A", "C", 256, 0, false, R::Plain}, "VARCHAR (256) ", "VARCHAR (256) "},
      {{"A", "N", 12, 2, false, R::Plain}, "REAL (12,2) ", "NUMERIC (12,2)  default 0 "},
      {{"A", "N", 5, 0, true, R::Plain}, "REAL (5,0)  NOT NULL ", "NUMERIC (5,0)  default 0  NOT NULL "},
      {{"A", "D", 8, 0, true, R::Plain}, "DATE", "DATE"},
      {{"A", "L", 1, 0, true, R::Plain}, "TINYINT", "BOOLEAN"},
      {{"A", "M", 10, 0, true, R::Plain}, "MEDIUMBLOB", "TEXT"},
      {{"A", "M", 4, 0, false, R::Plain}, "MEDIUMBLOB", "XML"},
      {{"A", "T", 8, 0, true, R::Plain}, "DATETIME ", "timestamp  without time zone "},
      {{"A", "T", 4, 0, false, R::Plain}, "time ", "time  without time zone "},
      {{"A", "V", 4, 0, false, R::Plain}, "", ""},
      {{"SR_DELETED", "C", 1, 0, true, R::Deleted}, "CHAR (1)  NOT NULL", "CHAR (1)  NOT NULL default ' '"},
      {{"SR_RECNO", "N", 15, 0, true, R::Recno},
       "BIGINT (15) NOT NULL UNIQUE AUTO_INCREMENT ",
       "NUMERIC (15,0) default (nextval('t_sq')) NOT NULL UNIQUE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column.type + std::to_string(c.column.length));
    // The sequence name is passed already quoted, ready to stand inside nextval(). MySQL numbers
    // the rows with AUTO_INCREMENT and does not use it.
    EXPECT_EQ(columnDefinition(c.column, kMySql, "'t_sq'"), c.mysql);
    EXPECT_EQ(columnDefinition(c.column, kPgs, "'t_sq'"), c.pgs);
  }
  // The settings choose MySQL's types and PostgreSQL's VARCHAR length.
  SR_SETMYSQLNUMERICDATATYPE(Value("DECIMAL"));
  SR_SETMYSQLMEMODATATYPE(Value("LONGTEXT"));
  // With the minimum at 11, a text of 11 becomes VARCHAR and one of 10 stays CHAR.
  SR_SETMININUMVARCHAR2SIZE(11);
  EXPECT_EQ(columnDefinition({"A", "N", 5, 1, false, R::Plain}, kMySql), "DECIMAL (5,1) ");
  EXPECT_EQ(columnDefinition({"A", "M", 10, 0, false, R::Plain}, kMaria), "LONGTEXT");
  EXPECT_EQ(columnDefinition({"A", "C", 11, 0, false, R::Plain}, kPgs), "VARCHAR (11) ");
  EXPECT_EQ(columnDefinition({"A", "C", 10, 0, false, R::Plain}, kPgs), "CHAR (10) ");
  resetAreaSettings();
}

TEST(CreateStatements, EveryTypeOfTheFieldTableAndNoOtherGetsADefinition) {
  resetAreaSettings();
  using R = NewColumn::Role;
  // Walking the field table itself means that a type added there is checked here without a new
  // case.
  for (const sql::FieldTypeRow& row : sql::kFieldTypeRows) {
    const std::string letter = sql::letterText(row.type);
    SCOPED_TRACE(letter);
    for (const int sys : {kMaria, kPgs}) {
      const NewColumn column{"A", letter, 8, 0, false, R::Plain};
      const std::string definition = columnDefinition(column, sys);
      // Holds both ways: a type marked as a table column must get a text, and any other must get
      // an empty one.
      EXPECT_EQ(!definition.empty(), row.tableColumn);
      // The definition is the table's column type and what the creation
      // adds after it.
      EXPECT_TRUE(definition.starts_with(sql::columnType(row.type, sql::serverFamily(sys), 8, 0))) << definition;
    }
  }
}

TEST(CreateStatements, TheTableTextQuotesEveryColumnAndEndsEachLine) {
  using R = NewColumn::Role;
  // A reserved word, a name holding MySQL's own quote character, and the record number column with
  // its longer definition.
  const std::vector<NewColumn> columns{{"ORDER", "C", 2, 0, false, R::Plain},
                                       {"A`B", "D", 8, 0, false, R::Plain},
                                       {"SR_RECNO", "N", 15, 0, true, R::Recno}};
  // The table name comes in already quoted, while column names are lowered and quoted here, so A`B
  // becomes `a``b`. A comma follows each column but the last.
  EXPECT_EQ(createTableText("`t`", columns, kMaria, "100611"),
            "CREATE TABLE `t` (    `order` CHAR (2) , \r\n   `a``b` DATE, \r\n"
            "   `sr_recno` BIGINT (15) NOT NULL UNIQUE AUTO_INCREMENT \r\n ) Engine=InnoDb "
            "DEFAULT CHARACTER SET latin1 COLLATE latin1_bin ");
  EXPECT_EQ(createTableText("\"t\"", {columns[0]}, kPgs, ""), "CREATE TABLE \"t\" (    \"order\" CHAR (2) \r\n )");
}

}  // namespace
}  // namespace vorel::sqlarea
