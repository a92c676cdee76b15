// The two questions a write and an unlock ask of an area: may it commit on
// its own, and does a re-read row replace the current one.
#include <gtest/gtest.h>

#include "platform/value/date.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "tests/source/sqlarea/area_builder.hpp"
#include "tests/source/sqlarea/offline_connection.hpp"

namespace vorel::sqlarea {
namespace {

// Checks how a work area judges whether it may commit, takes in re-read rows, picks its key column
// and builds the historic condition. Before each test the fixture builds a three-column area over
// an offline connection, with record 7 as the current row. Tests then set the area's public state
// directly, call one method and compare buffers or SQL text.
class RowArea : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AreaBuilder(connection_)
        .columns({test::column("CODE", "C", 4), test::column("NAME", "C", 6), test::column("SR_RECNO", "N", 15)})
        .onRow({Value("A1  "), Value("old   "), Value(7)})
        .build(wa_);
  }
  // Wraps each row in its own array inside an outer array, the shape UpdateCache reads; an empty
  // list gives an empty array.
  static Value rows(std::initializer_list<Row> list) {
    Value out = Value::array();
    for (const Row& r : list) out.push(Value(std::make_shared<platform::ArrayData>(r)));
    return out;
  }

  // Declared before wa_, so it is constructed first and destroyed last, outliving the area built
  // on it.
  test::OfflineConnection connection_{sql::sysid::PostgreSql};
  SR_WORKAREA wa_;
};

TEST_F(RowArea, CommitsOnItsOwnOnlyWhenSharedUnlockedAndOutsideATransaction) {
  // The first case passes; each later one changes a single condition, so a refusal points to that
  // condition.
  struct Case {
    bool shared;
    int transactions;
    bool locked;
    bool may;
  } cases[] = {{true, 0, false, true}, {false, 0, false, false}, {true, 1, false, false}, {true, 0, true, false}};
  for (const Case& c : cases) {
    wa_.aInfo.INFO_SHARED = c.shared;
    connection_.nTransacCount = c.transactions;
    wa_.aLocked.clear();
    if (c.locked) wa_.aLocked.push_back(7);
    EXPECT_EQ(wa_.lCanICommitNow(), c.may) << c.shared << c.transactions << c.locked;
  }
  wa_.oSql = nullptr;
  EXPECT_FALSE(wa_.lCanICommitNow());
}

TEST_F(RowArea, AReReadCurrentRowReplacesBothBuffers) {
  // An unsaved edit makes the two buffers differ, so the checks show that both were overwritten.
  // Record 8 follows the match and must not win.
  wa_.aLocalBuffer[1] = Value("edit  ");
  wa_.UpdateCache(rows({{Value("A1  "), Value("new   "), Value(7)}, {Value("B2  "), Value("other "), Value(8)}}));
  EXPECT_EQ(wa_.aLocalBuffer[1].asText(), "new   ");
  EXPECT_EQ(wa_.aOldBuffer[1].asText(), "new   ");
}

TEST_F(RowArea, ARowOfAnotherRecordOrNoRowChangesNothing) {
  wa_.UpdateCache(rows({{Value("B2  "), Value("other "), Value(8)}}));
  wa_.UpdateCache(rows({}));
  wa_.UpdateCache(Value());
  EXPECT_EQ(wa_.aLocalBuffer[1].asText(), "old   ");
  EXPECT_EQ(wa_.aOldBuffer[1].asText(), "old   ");
}

TEST_F(RowArea, AMultiLanguageValueGivesItsBaseLanguageTextPadded) {
  sql::SR_SETMULTILANG(Value(true));
  Value texts = Value::hash();
  (*texts.asHash())[Value(sql::SR_GETBASELANG())] = Value("pt");
  wa_.UpdateCache(rows({{Value("A1  "), texts, Value(7)}}));
  // The switch is not part of the area, so it is turned off again for later tests.
  sql::SR_SETMULTILANG(Value(false));
  // NAME is 6 wide, so "pt" gains four spaces.
  EXPECT_EQ(wa_.aLocalBuffer[1].asText(), "pt    ");
}

TEST_F(RowArea, TheKeyColumnIsSetOnlyWhenItExists) {
  EXPECT_EQ(wa_.SetColPK("name"), "NAME");
  // Positions count from 1, while buffer indexes count from 0: NAME is position 2 but
  // aLocalBuffer[1].
  EXPECT_EQ(wa_.shape.nPosColPK(), 2);
  EXPECT_EQ(wa_.SetColPK("missing"), "NAME");
  EXPECT_EQ(wa_.shape.nPosColPK(), 2);
}

TEST_F(RowArea, TheHistoricConditionPicksTheVersionOfTheActiveDate) {
  EXPECT_EQ(wa_.HistExpression(), "") << "not a historic table";
  wa_.lHistoric = true;
  wa_.cQualifiedTableName = "\"t\"";
  wa_.cColPK = "CODE";
  const platform::Date day = platform::makeDate(2024, 6, 1);
  sql::SR_SETACTIVEDT(Value(day));
  // The alias counter is static, so it is reset to make the expected names independent of earlier
  // calls.
  SR_WORKAREA::nCnt = 0;
  const std::string date = sql::SR_CDBVALUE(Value(day), wa_.systemId());
  EXPECT_EQ(wa_.HistExpression(),
            "(A.DT__HIST = (SELECT MAX(W001.DT__HIST) FROM \"t\" W001 WHERE A.CODE=W001.CODE AND W001.DT__HIST <= " +
                date + "))");
  EXPECT_EQ(SR_WORKAREA::nCnt, 2) << "two names taken, the first used";
  // Version 3 takes MIN with no date limit, and its alias continues from 2 to W003.
  EXPECT_EQ(wa_.HistExpression(3, "B"),
            "(B.DT__HIST = (SELECT MIN(W003.DT__HIST) FROM \"t\" W003 WHERE B.CODE=W003.CODE))");
  // Near the top the counter wraps: from 997 the next alias is W002, not W998.
  SR_WORKAREA::nCnt = 997;
  EXPECT_EQ(wa_.HistExpression(1).substr(0, 36), "(A.DT__HIST = (SELECT MAX(W002.DT__H");
  wa_.DisableHistoric();
  EXPECT_EQ(wa_.HistExpression(), "");
  wa_.EnableHistoric();
  EXPECT_NE(wa_.HistExpression(), "");
  SR_WORKAREA::nCnt = 0;
}

}  // namespace
}  // namespace vorel::sqlarea
