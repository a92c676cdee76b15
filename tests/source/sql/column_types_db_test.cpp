// How both drivers describe server types and read their values, on the real
// servers: a column without a field type stops the open and is named, the
// number fields of floating columns hold what the server sends, and a value
// the field would hold changed is refused with its column named.
#include <gtest/gtest.h>

#include <functional>

#include "platform/error/error.hpp"
#include "platform/value/decimal_digits.hpp"
#include "source/sql/mysql/sr_mysql.hpp"
#include "source/sql/pgsql/sr_pgs.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

class ColumnTypes : public ::testing::Test {
 protected:
  // The requirement macro comes before c_ is set, so when it leaves this function early c_ stays
  // null. That is why each test checks c_ right after the call. The ASSERT at the end returns only
  // from this helper, not from the calling test.
  void connect(test::DbKind kind) {
    VOREL_REQUIRE_OWN_DB(db_, kind);
    const test::DbServer& s = db_.server();
    if (kind == test::DbKind::MariaDB)
      c_ = std::make_shared<SR_MYSQL>();
    else
      c_ = std::make_shared<SR_PGS>();
    ConnectArgs a;
    a.cConnect = "HST=" + s.host + ";PRT=" + std::to_string(s.port) + ";DTB=" + s.database + ";UID=" + s.user +
                 ";PWD=" + s.password;
    a.nTimeout = 5;
    c_->Connect(a);
    ASSERT_NE(c_->nSystemID, sysid::Unknown);
  }
  void TearDown() override {
    // c_ is null after a skipped connect and after a case loop has reset it, and nSystemID stays
    // Unknown when Connect failed. End is called in neither case.
    if (c_ && c_->nSystemID != sysid::Unknown) c_->End();
  }
  // A table t (id, c) with one row whose c is `value`.
  void makeTable(const std::string& type, const std::string& value) {
    // With false as second argument Exec returns the result code instead of raising, so the
    // assertion can print the type that was refused.
    ASSERT_EQ(c_->Exec("CREATE TABLE t (id INT, c " + type + ")", false), 0) << type;
    // An empty value leaves the table without rows, which is enough for tests that only ask for
    // the column description.
    if (!value.empty()) {
      ASSERT_EQ(c_->Exec("INSERT INTO t VALUES (1, " + value + ")", false), 0) << value;
    }
    // On PostgreSQL a CREATE TABLE belongs to the transaction, so a rollback before this commit
    // would take the table away together with its row.
    c_->Commit();
  }
  // Describes t by its name, the way an open does, so a column type without a field type raises
  // here. Describing with reselect off, as readC does, works on a result that is already there and
  // does not raise for such a type.
  std::optional<Fields> describe() {
    IniFieldsArgs a;
    a.table = "t";
    return c_->IniFields(a);
  }
  // The value of c in the one row, read as the work area reads a page.
  Value readC() {
    // The order matters: the statement must be executed before IniFields, because with reselect
    // off it describes that result, and getline converts the row by the fields found there. The
    // line is indexed from 0, so [1] is c. Without a line the result is an empty Value.
    Statement st = c_->ExecuteStatement("SELECT id, c FROM t");
    IniFieldsArgs a;
    a.reselect = false;
    EXPECT_TRUE(c_->IniFields(a));
    EXPECT_EQ(st.fetch(), rc::Ok);
    auto line = st.getline(c_->aFields);
    return line ? (*line)[1] : Value();
  }

  test::TempCwd cwd_;
  test::TempDatabase db_;
  std::shared_ptr<SR_CONNECTION> c_;
};

// The type as declared and the name in the message can differ: BIT(3) is reported without its
// length and POINT on MariaDB as GEOMETRY, while integer[] keeps its brackets.
struct Unmapped {
  test::DbKind kind;
  const char* type;        // in CREATE TABLE
  const char* serverName;  // in the message
};

TEST_F(ColumnTypes, AnUnmappedTypeStopsTheOpenNamingTableColumnAndType) {
  const Unmapped cases[] = {
      {test::DbKind::MariaDB, "BIT(3)", "BIT"},           {test::DbKind::MariaDB, "YEAR", "YEAR"},
      {test::DbKind::MariaDB, "POINT", "GEOMETRY"},       {test::DbKind::PostgreSQL, "uuid", "uuid"},
      {test::DbKind::PostgreSQL, "json", "json"},         {test::DbKind::PostgreSQL, "jsonb", "jsonb"},
      {test::DbKind::PostgreSQL, "interval", "interval"}, {test::DbKind::PostgreSQL, "integer[]", "integer[]"},
      {test::DbKind::PostgreSQL, "bit(3)", "bit"},        {test::DbKind::PostgreSQL, "point", "point"},
  };
  for (const Unmapped& u : cases) {
    SCOPED_TRACE(u.type);
    connect(u.kind);
    if (!c_) return;
    makeTable(u.type, "");
    try {
      // describe has to throw. If it returns, ADD_FAILURE records the failure without leaving the
      // test, so the clean-up at the end of the loop still runs and the next type is tried.
      describe();
      ADD_FAILURE() << "opened";
    } catch (const platform::Error& e) {
      // The column was created as c but is named C, since field names are upper case. The table
      // name appears as it was passed.
      EXPECT_EQ(e.description,
                std::string("Server type ") + u.serverName + " of column C of table t has no field type");
      EXPECT_EQ(e.subSystem, c_->className());
    }
    {
      // What Exec reads for itself keeps describing the column without a type.
      Statement st = c_->ExecuteStatement("SELECT id, c FROM t");
      IniFieldsArgs a;
      a.reselect = false;
      const auto fields = c_->IniFields(a);
      ASSERT_TRUE(fields);
      EXPECT_FALSE((*fields)[1].known());
    }
    // The connection ends before its database is replaced. The reset makes c_ null again, so the
    // check after the next connect is meaningful, and the new database lets the next case create
    // its own table t.
    c_->End();
    c_.reset();
    db_ = test::TempDatabase();
  }
}

TEST_F(ColumnTypes, MariaDbFloatingColumnsWithoutFixedDecimalsGetANumberFieldThatHoldsThem) {
  connect(test::DbKind::MariaDB);
  if (!c_) return;
  ASSERT_EQ(c_->Exec("CREATE TABLE t (d DOUBLE, f FLOAT, dm DOUBLE(10,3), n DECIMAL(12,2))", false), 0);
  ASSERT_EQ(c_->Exec("INSERT INTO t VALUES (-123456789.125, 2.5, 1234567.125, 9999999999.99)", false), 0);
  const auto fields = describe();
  ASSERT_TRUE(fields);
  struct Want {
    const char* name;
    // The widths leave room for sign and point. -123456789.125 with six decimals takes 1 + 9 + 1 +
    // 6 = 17 of the 18 characters of D, and the longest DECIMAL(12,2), -9999999999.99, takes
    // exactly 14. DOUBLE(10,3) states its own width and keeps it.
    int length, decimals;
  } want[] = {{"D", 18, 6}, {"F", 18, 2}, {"DM", 10, 3}, {"N", 14, 2}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ((*fields)[i].name, want[i].name);
    EXPECT_EQ((*fields)[i].type, "N");
    EXPECT_EQ((*fields)[i].length, want[i].length);
    EXPECT_EQ((*fields)[i].decimals, want[i].decimals);
    EXPECT_EQ((*fields)[i].sqlType, sqltype::Numeric);
  }
  Statement st = c_->ExecuteStatement("SELECT d, f FROM t");
  IniFieldsArgs a;
  a.reselect = false;
  ASSERT_TRUE(c_->IniFields(a));
  ASSERT_EQ(st.fetch(), rc::Ok);
  // The fractions .125 and .5 are exact in binary, so comparing doubles for equality is sound
  // here. fieldGet counts columns from 1, unlike the fields vector.
  EXPECT_EQ(st.fieldGet(1, c_->aFields).asNumber(), -123456789.125);
  EXPECT_EQ(st.fieldGet(2, c_->aFields).asNumber(), 2.5);
}

TEST_F(ColumnTypes, PostgreSqlXmlIsAMemoOfTheMemoFieldsWidth) {
  connect(test::DbKind::PostgreSQL);
  if (!c_) return;
  makeTable("xml", "'<a>1</a>'");
  const auto fields = describe();
  ASSERT_TRUE(fields);
  EXPECT_EQ((*fields)[1].type, "M");
  // An xml column declares no length, and the stored text has 8 characters, so 10 is the width of
  // the field and not of the data.
  EXPECT_EQ((*fields)[1].length, 10);
  EXPECT_EQ((*fields)[1].sqlType, sqltype::Xml);
}

struct Read {
  test::DbKind kind;
  const char* type;
  const char* value;           // SQL literal
  const char* refused;         // the end of the message, or nullptr when the value reads
  double number = 0;           // what a number that reads is
  const char* text = nullptr;  // every digit of it, where a double would round them
};

TEST_F(ColumnTypes, AValueTheFieldWouldHoldChangedIsRefusedNamingTheColumn) {
  constexpr const char* digits = "more digits than a number field keeps exactly";
  constexpr const char* infinite = "which is not a finite number";
  constexpr const char* day = "a time outside one day";
  // The limit is on the digits of the value, not on the declared type: numeric(30,10) reads
  // 12345678.1234567891 with its 18 digits and refuses the value with 30. 9007199254740993 is 2^53
  // + 1, which a double rounds to ...992, so only the text comparison can show that the last digit
  // was kept. For TIME, 23:59:59 is the last value accepted and 24:00:00 is already refused.
  const Read cases[] = {
      // Up to 20 digits a number keeps them all; beyond, it would change.
      {test::DbKind::MariaDB, "BIGINT", "9223372036854775807", nullptr, 9223372036854775807.0, "9223372036854775807"},
      {test::DbKind::MariaDB, "BIGINT", "9007199254740993", nullptr, 9007199254740992.0, "9007199254740993"},
      {test::DbKind::MariaDB, "BIGINT", "-9007199254740993", nullptr, -9007199254740992.0, "-9007199254740993"},
      {test::DbKind::MariaDB, "BIGINT", "9007199254740992", nullptr, 9007199254740992.0},
      {test::DbKind::MariaDB, "BIGINT UNSIGNED", "18446744073709551615", nullptr, 18446744073709551615.0,
       "18446744073709551615"},
      {test::DbKind::MariaDB, "DECIMAL(20,2)", "123456789012345678.91", nullptr, 123456789012345678.91,
       "123456789012345678.91"},
      {test::DbKind::MariaDB, "DECIMAL(30,2)", "1234567890123456789012.34", digits},
      {test::DbKind::MariaDB, "DECIMAL(20,2)", "1234567890123.50", nullptr, 1234567890123.5},
      {test::DbKind::MariaDB, "TIME", "'838:59:59'", day},
      {test::DbKind::MariaDB, "TIME", "'24:00:00'", day},
      {test::DbKind::MariaDB, "TIME", "'-00:00:01'", day},
      {test::DbKind::MariaDB, "TIME", "'23:59:59'", nullptr},
      {test::DbKind::PostgreSQL, "double precision", "'NaN'", infinite},
      {test::DbKind::PostgreSQL, "double precision", "'Infinity'", infinite},
      {test::DbKind::PostgreSQL, "real", "'-Infinity'", infinite},
      {test::DbKind::PostgreSQL, "numeric", "'NaN'", infinite},
      {test::DbKind::PostgreSQL, "double precision", "1e300", nullptr, 1e300},
      {test::DbKind::PostgreSQL, "bigint", "9223372036854775807", nullptr, 9223372036854775807.0,
       "9223372036854775807"},
      {test::DbKind::PostgreSQL, "bigint", "-9007199254740992", nullptr, -9007199254740992.0},
      {test::DbKind::PostgreSQL, "numeric(30,10)", "12345678.1234567891", nullptr, 12345678.1234567891,
       "12345678.1234567891"},
      {test::DbKind::PostgreSQL, "numeric(30,10)", "12345678901234567890.1234567891", digits},
  };
  for (const Read& r : cases) {
    SCOPED_TRACE(std::string(r.type) + " " + r.value);
    connect(r.kind);
    if (!c_) return;
    makeTable(r.type, r.value);
    try {
      const Value v = readC();
      if (r.refused) {
        ADD_FAILURE() << "read as " << ::testing::PrintToString(v);
      } else if (v.isNumber()) {
        EXPECT_EQ(v.asNumber(), r.number);
        if (r.text) {
          EXPECT_EQ(platform::fullText(v.asNumberFull()), r.text);
        }
      }
    } catch (const platform::Error& e) {
      if (!r.refused) {
        ADD_FAILURE() << e.description;
      } else {
        // rfind with position 0 matches only at the start, so the message must begin with the
        // column, while the reason may stand anywhere after it.
        EXPECT_EQ(e.description.rfind("Column C holds ", 0), 0u) << e.description;
        EXPECT_NE(e.description.find(r.refused), std::string::npos) << e.description;
        EXPECT_EQ(e.genCode, platform::gen::DataType);
      }
    }
    // The statement was local to readC, so it is gone by now, also when a refusal was thrown
    // through it.
    c_->End();
    c_.reset();
    db_ = test::TempDatabase();
  }
}

}  // namespace
}  // namespace vorel::sql
