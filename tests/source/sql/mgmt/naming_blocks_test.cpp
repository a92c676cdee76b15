/*
 * Checks the replaceable blocks that describe tables and indexes and number records, along with
 * the join keywords and opcode names kept beside them. SR_STARTSQL installs the defaults, the
 * setters replace them, and evalTableInfo and evalIndexInfo answer even before start-up. Blocks,
 * owner and settings are shared by the whole process, so the fixture resets them around its tests.
 */
#include "source/sql/mgmt/naming_blocks.hpp"

#include <gtest/gtest.h>

#include <string>

#include "source/sql/sql_settings.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

class NamingBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    resetNamingBlocks();
    resetSqlSettings();
  }
  void TearDown() override {
    resetNamingBlocks();
    resetSqlSettings();
  }
};

TEST_F(NamingBlocks, DefaultTableInfo) {
  SR_STARTSQL();
  Value info = SR_GETTABLEINFOBLOCK()(Value("M001.DBF"));
  // Entry 1 carries the name in upper case, while entry 15 is the quoted, lower-case name for use
  // in statements.
  ASSERT_EQ(info.len(), 15u);
  EXPECT_EQ(info.at(1).asText(), "M001_DBF");
  EXPECT_TRUE(info.at(2).isArray());
  EXPECT_EQ(info.at(2).len(), 0u);
  EXPECT_EQ(info.at(3).asText(), "");
  EXPECT_EQ(info.at(4).asInt(), 2);
  EXPECT_EQ(info.at(5).asText(), "");
  EXPECT_TRUE(info.at(6).isNil());
  EXPECT_EQ(info.at(7).asText(), "");
  EXPECT_TRUE(info.at(8).asLogical() && info.at(9).asLogical() && info.at(10).asLogical());
  EXPECT_FALSE(info.at(11).asLogical());
  EXPECT_TRUE(info.at(12).isNil() && info.at(13).isNil() && info.at(14).isNil());
  EXPECT_EQ(info.at(15).asText(), "\"m001_dbf\"");
  // The second argument picks the system and with it the quote: 12 gives backticks, 13 double
  // quotes.
  EXPECT_EQ(SR_GETTABLEINFOBLOCK()(Value("m001.dbf"), Value(12)).at(15).asText(), "`m001_dbf`");
  EXPECT_EQ(SR_GETTABLEINFOBLOCK()(Value("m001.dbf"), Value(13)).at(15).asText(), "\"m001_dbf\"");
  // Each call answers a new array.
  EXPECT_FALSE(SR_TABLEATTR(Value("a")).sameAs(SR_TABLEATTR(Value("a"))));
}

TEST_F(NamingBlocks, OwnerPrefixOfTheQualifiedName) {
  SR_SETGLOBALOWNER(Value("erp"));
  EXPECT_EQ(SR_TABLEATTR(Value("m001.dbf"), Value(12)).at(15).asText(), "erp.`m001_dbf`");
  EXPECT_EQ(SR_TABLEATTR(Value("m001.dbf")).at(5).asText(), "erp");
  // An owner may be given with or without its dot; the prefix has exactly one either way.
  SR_SETGLOBALOWNER(Value("erp."));
  EXPECT_EQ(SR_TABLEATTR(Value("m001.dbf"), Value(13)).at(15).asText(), "erp.\"m001_dbf\"");
  // A quote in a file name cannot end the quoted name.
  EXPECT_EQ(SR_TABLEATTR(Value("a`b\"c.dbf"), Value(12)).at(15).asText(), "erp.`a``b\"c_dbf`");
}

TEST_F(NamingBlocks, DefaultIndexInfo) {
  SR_STARTSQL();
  Value info = SR_GETINDEXINFOBLOCK()(Value("M001.NTX"));
  ASSERT_EQ(info.len(), 13u);
  EXPECT_EQ(info.at(1).asText(), "M001");
  EXPECT_EQ(info.at(6).asLogical(), false);
  EXPECT_EQ(info.at(4).asInt(), 2);
}

TEST_F(NamingBlocks, SettersTakeBlocksOnly) {
  SR_STARTSQL();
  Value before = SR_GETTABLEINFOBLOCK();
  EXPECT_FALSE(SR_SETTABLEINFOBLOCK(Value("not a block")));
  EXPECT_TRUE(SR_GETTABLEINFOBLOCK().sameAs(before));
  // The block answers 15 entries, yet the reader below returns 16, the last one nil, so callers
  // can index entry 16 whatever the block supplied.
  Value mine = Value::block([](std::span<const Value>) {
    Value info = Value::array(15);
    info.at(1) = "CUSTOM";
    return info;
  });
  EXPECT_TRUE(SR_SETTABLEINFOBLOCK(mine));
  Value read = evalTableInfo(Value("m001.dbf"));
  EXPECT_EQ(read.at(1).asText(), "CUSTOM");
  EXPECT_EQ(read.len(), 16u);
  EXPECT_TRUE(read.at(16).isNil());
  EXPECT_FALSE(SR_SETINDEXINFOBLOCK(Value(3)));
  EXPECT_FALSE(SR_SETNEXTRECORDBLOCK(Value()));
}

TEST_F(NamingBlocks, ReadersWorkBeforeStartUp) {
  // No block is installed yet; the readers fall back on the default description instead of calling
  // nil.
  EXPECT_TRUE(SR_GETTABLEINFOBLOCK().isNil());
  EXPECT_EQ(evalTableInfo(Value("M001.DBF")).at(1).asText(), "M001_DBF");
  EXPECT_EQ(evalIndexInfo(Value("m001.ntx")).at(1).asText(), "M001");
}

TEST_F(NamingBlocks, NextRecordCountsAcrossStartUps) {
  SR_STARTSQL();
  Value next = SR_GETNEXTRECORDBLOCK();
  EXPECT_EQ(next(Value("any area")).asInt(), 1);
  EXPECT_EQ(next(Value()).asInt(), 2);
  // A second start-up keeps the running count, so the next answer is 3 and not 1. The argument
  // plays no part in it.
  SR_STARTSQL();
  EXPECT_EQ(SR_GETNEXTRECORDBLOCK()(Value()).asInt(), 3);
}

TEST_F(NamingBlocks, JoinKeywords) {
  // The keyword table is empty until SR_STARTSQL fills it.
  EXPECT_EQ(joinKeyword(13, 1), "");
  SR_STARTSQL();
  for (int sys : {1, 12, 13, 17}) {
    EXPECT_EQ(joinKeyword(sys, 1), " LEFT OUTER JOIN ");
    EXPECT_EQ(joinKeyword(sys, 2), " RIGHT OUTER JOIN ");
    EXPECT_EQ(joinKeyword(sys, 3), " LEFT JOIN ");
    EXPECT_EQ(joinKeyword(sys, 4), " RIGHT JOIN ");
    EXPECT_EQ(joinKeyword(sys, 5), " JOIN ");
  }
  // An unknown system and an unknown keyword number both give empty text, not an error.
  EXPECT_EQ(joinKeyword(18, 1), "");
  EXPECT_EQ(joinKeyword(12, 6), "");
  EXPECT_EQ(SR_PARSERVERSION(), 1);
}

// Names from 207 on are padded to 34 characters in these cases, while 0 and 206 come bare.
// "SQL_PCODE_OPERATOR_EQ" has 21 characters and so gets 13 blanks; the name for 1102 has 35 and is
// not cut.
TEST(OpcodeNames, PaddedFromPowerOnAndUnknownsComeBack) {
  struct Case {
    double number;
    std::string name;
  };
  const Case cases[] = {
      {1008, "SQL_PCODE_OPERATOR_EQ" + std::string(13, ' ')},
      {1102, "SQL_PCODE_OPERATOR_RIGHT_OUTER_JOIN"},
      {206, "SQL_PCODE_FUNC_MIN"},
      {207, "SQL_PCODE_FUNC_POWER" + std::string(14, ' ')},
      {0, "SQL_PCODE_SELECT"},
  };
  for (const Case& c : cases) {
    const Value name = SR_PCODEDESCR(Value(c.number));
    ASSERT_TRUE(name.isText()) << c.number;
    EXPECT_EQ(name.asText(), c.name) << c.number;
  }
  EXPECT_EQ(SR_PCODEDESCR(Value(1008)).asText().size(), 34u);
  // A number without a name, a fraction, a negative number, text and nil all come back as they
  // were given.
  for (const Value& unchanged : {Value(24), Value(1008.5), Value(-1), Value("SQL_PCODE_SELECT"), Value()})
    EXPECT_EQ(SR_PCODEDESCR(unchanged), unchanged);
}

}  // namespace
}  // namespace vorel::sql
