/*
 * Checks the settings shared by the table areas, and two text helpers that need no server. A
 * setter answers the value it replaces, and the matching getter then shows what was stored. The
 * settings outlive a test, so the fixture resets them after each case; the helper tests change
 * none and do without it.
 */
#include "source/sqlarea/core/module_settings.hpp"

#include <gtest/gtest.h>

#include "platform/serial/binary.hpp"
#include "source/sql/literals.hpp"

namespace vorel::sqlarea {
namespace {

class AreaSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { resetAreaSettings(); }
};

TEST_F(AreaSettingsTest, SettersAnswerThePreviousValueAndTakeOnlyTheirKind) {
  EXPECT_EQ(SR_SETMYSQLMEMODATATYPE(Value("LONGTEXT")).asText(), "MEDIUMBLOB");
  EXPECT_EQ(mysqlMemoDataType(), "LONGTEXT");
  // A number is no type name: the call still answers the current text and leaves it in place.
  EXPECT_EQ(SR_SETMYSQLMEMODATATYPE(Value(5)).asText(), "LONGTEXT");
  EXPECT_EQ(mysqlMemoDataType(), "LONGTEXT");

  EXPECT_EQ(SR_SETMYSQLNUMERICDATATYPE(Value("DECIMAL")).asText(), "REAL");
  EXPECT_FALSE(SR_SETLUSEDBCATALOGS(Value(true)).asLogical());
  // Text is not a logical, so it is ignored; the true answered here was set one line above.
  EXPECT_TRUE(SR_SETLUSEDBCATALOGS(Value("yes")).asLogical());
  EXPECT_TRUE(useDbCatalogs());
  EXPECT_FALSE(SR_SETALLOWRELATIONSININDX().asLogical());

  EXPECT_EQ(minVarcharSize(), 31);
  SR_SETMININUMVARCHAR2SIZE(60);
  EXPECT_EQ(minVarcharSize(), 60);

  EXPECT_TRUE(SR_GETORACLESYNTHETICVIRTUAL());
  EXPECT_FALSE(SR_GETUSEXMLFIELD());
  SR_SETUSEXMLFIELD(true);
  EXPECT_TRUE(SR_GETUSEXMLFIELD());

  EXPECT_TRUE(SR_SETLGOTOPONFIRSTINTERACT(Value(false)).asLogical());
  EXPECT_FALSE(goTopOnFirstInteract());
  EXPECT_EQ(SR_SETNLINECOUNTRESULT(Value(42)).asNumber(), 0);
  EXPECT_EQ(fixedLineCount(), 42);
}

TEST(Serialize1, MarkerLengthAndHexOfTheSerialisation) {
  const Value v = Value::array({Value("x"), Value(2)});
  const std::string s = SR_SERIALIZE1(v);
  const std::string hex = sql::SR_STRTOHEX(platform::serialize(v));
  // The length is right-aligned in ten characters: 48 hex digits would give eight blanks and then
  // 48.
  EXPECT_EQ(s,
            "!#SERIAL#!" + std::string(10 - std::to_string(hex.size()).size(), ' ') + std::to_string(hex.size()) + hex);
}

TEST(OracleMinVersion, MajorNumberOfTheFirstDottedQuad) {
  EXPECT_EQ(ORACLEMINVERSION("Release 10.2.0.1.0 - Production"), 10);
  EXPECT_EQ(ORACLEMINVERSION("version 9.2.0.8"), 9);
  // Three numbers are not a quad, so the answer is 0, as for empty text.
  EXPECT_EQ(ORACLEMINVERSION("no version 1.2.3"), 0);
  EXPECT_EQ(ORACLEMINVERSION(""), 0);
}

}  // namespace
}  // namespace vorel::sqlarea
