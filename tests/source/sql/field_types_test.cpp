// The table of DBF field types: each letter's row, and the column each
// server family makes of a field, at the widths where the type changes.

#include "source/sql/field_types.hpp"

#include <gtest/gtest.h>

#include "source/sql/column_description.hpp"
#include "source/sql/system_ids.hpp"

namespace vorel::sql {
namespace {

using F = FieldType;

TEST(FieldTypes, LettersParseToTheirTypesAndNothingElseDoes) {
  for (const char* letter : {"C", "N", "F", "D", "L", "M", "T", "V"}) {
    SCOPED_TRACE(letter);
    const FieldType type = fieldType(letter);
    EXPECT_NE(type, F::Unknown);
    EXPECT_EQ(letterText(type), letter);
    EXPECT_EQ(fieldType(letter[0]), type);
  }
  for (const char* other : {"", "n", "c", "NN", " N", "X", "I", "@"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(fieldType(other), F::Unknown);
  }
  EXPECT_EQ(fieldType('\0'), F::Unknown);
  EXPECT_EQ(letterText(F::Unknown), "");
}

TEST(FieldTypes, EachRowSaysWhatTheLayerDoesWithTheType) {
  const struct {
    FieldType type;
    bool tableColumn, number, text, resizable;
    int fixedWidth;
    int sqlType;  // of a width-8 field
  } rows[] = {
      {F::Character, true, false, true, true, 0, sqltype::Char},
      {F::Numeric, true, true, false, true, 0, sqltype::Numeric},
      // F reads as a number, but no table is made with it: the export
      // refuses the file before its table is dropped.
      {F::Float, false, true, false, false, 0, sqltype::Unknown},
      {F::Date, true, false, false, false, 8, sqltype::Date},
      {F::Logical, true, false, false, false, 1, sqltype::Bit},
      {F::Memo, true, false, true, false, 10, sqltype::Memo},
      {F::Timestamp, true, false, false, false, 0, sqltype::Timestamp},
      {F::Binary, false, false, false, false, 0, sqltype::Unknown},
      {F::Unknown, false, false, false, false, 0, sqltype::Unknown},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(letterText(r.type));
    const FieldTypeRow& row = fieldTypeRow(r.type);
    EXPECT_EQ(row.type, r.type);
    EXPECT_EQ(row.tableColumn, r.tableColumn);
    EXPECT_EQ(tableColumn(r.type), r.tableColumn);
    EXPECT_EQ(numberField(r.type), r.number);
    EXPECT_EQ(textField(r.type), r.text);
    EXPECT_EQ(row.resizable, r.resizable);
    EXPECT_EQ(row.fixedWidth, r.fixedWidth);
    EXPECT_EQ(describedSqlType(r.type, 8), r.sqlType);
    // Only PostgreSQL's texts drop a NUL byte.
    EXPECT_TRUE(keepsNulByte(r.type, ServerFamily::MariaDb));
    EXPECT_EQ(keepsNulByte(r.type, ServerFamily::PostgreSql), !r.text);
  }
  EXPECT_EQ(describedSqlType(F::Timestamp, 4), sqltype::Time);
  // A description's own letter reads the same.
  ColumnDescription c;
  c.type = "N";
  EXPECT_EQ(c.fieldType(), F::Numeric);
  c.type.clear();
  EXPECT_EQ(c.fieldType(), F::Unknown);
}

TEST(FieldTypes, FamiliesOfTheSystems) {
  EXPECT_EQ(serverFamily(sysid::MariaDb), ServerFamily::MariaDb);
  EXPECT_EQ(serverFamily(sysid::MySql), ServerFamily::MariaDb);
  EXPECT_EQ(serverFamily(sysid::PostgreSql), ServerFamily::PostgreSql);
  // The systems without texts of their own take PostgreSQL's columns.
  EXPECT_EQ(serverFamily(sysid::Oracle), ServerFamily::PostgreSql);
  EXPECT_EQ(serverFamily(sysid::Unknown), ServerFamily::PostgreSql);
}

TEST(FieldTypes, TheColumnEachServerMakesOfAField) {
  const struct {
    FieldType type;
    int length, decimals;
    const char* mariaDb;
    const char* postgres;
  } cases[] = {
      {F::Character, 1, 0, "CHAR (1)", "CHAR (1)"},
      {F::Character, 30, 0, "CHAR (30)", "CHAR (30)"},
      {F::Character, 31, 0, "CHAR (31)", "VARCHAR (31)"},
      {F::Character, 255, 0, "CHAR (255)", "VARCHAR (255)"},
      {F::Character, 256, 0, "VARCHAR (256)", "VARCHAR (256)"},
      {F::Numeric, 12, 2, "REAL (12,2)", "NUMERIC (12,2)"},
      // Up to 15 digits held (the point is no digit) a double keeps them.
      {F::Numeric, 16, 1, "REAL (16,1)", "NUMERIC (16,1)"},
      {F::Numeric, 15, 0, "REAL (15,0)", "NUMERIC (15,0)"},
      {F::Numeric, 17, 1, "DECIMAL (16,1)", "NUMERIC (17,1)"},
      {F::Numeric, 16, 0, "DECIMAL (16,0)", "NUMERIC (16,0)"},
      {F::Numeric, 18, 6, "DECIMAL (17,6)", "NUMERIC (18,6)"},
      {F::Numeric, 20, 18, "DECIMAL (19,18)", "NUMERIC (20,18)"},
      {F::Date, 8, 0, "DATE", "DATE"},
      {F::Logical, 1, 0, "TINYINT", "BOOLEAN"},
      {F::Memo, 10, 0, "MEDIUMBLOB", "TEXT"},
      {F::Memo, 4, 0, "MEDIUMBLOB", "XML"},
      {F::Timestamp, 8, 0, "DATETIME", "timestamp  without time zone"},
      {F::Timestamp, 4, 0, "time", "time  without time zone"},
      {F::Float, 10, 2, "", ""},
      {F::Binary, 10, 0, "", ""},
      {F::Unknown, 10, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(letterText(c.type) + " " + std::to_string(c.length) + "," + std::to_string(c.decimals));
    EXPECT_EQ(columnType(c.type, ServerFamily::MariaDb, c.length, c.decimals), c.mariaDb);
    EXPECT_EQ(columnType(c.type, ServerFamily::PostgreSql, c.length, c.decimals), c.postgres);
  }
  // The settings name MariaDB's number and memo types and PostgreSQL's
  // first VARCHAR length; the exact DECIMAL of a wide number stays.
  const ColumnTypeSettings settings{"DOUBLE", "LONGTEXT", 11};
  EXPECT_EQ(columnType(F::Numeric, ServerFamily::MariaDb, 12, 2, settings), "DOUBLE (12,2)");
  EXPECT_EQ(columnType(F::Numeric, ServerFamily::MariaDb, 18, 6, settings), "DECIMAL (17,6)");
  EXPECT_EQ(columnType(F::Memo, ServerFamily::MariaDb, 10, 0, settings), "LONGTEXT");
  EXPECT_EQ(columnType(F::Character, ServerFamily::PostgreSql, 10, 0, settings), "CHAR (10)");
  EXPECT_EQ(columnType(F::Character, ServerFamily::PostgreSql, 11, 0, settings), "VARCHAR (11)");
  EXPECT_EQ(columnType(F::Character, ServerFamily::MariaDb, 11, 0, settings), "CHAR (11)");
}

}  // namespace
}  // namespace vorel::sql
