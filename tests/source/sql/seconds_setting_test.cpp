// The settings of a connection text that count seconds: which values stand,
// which keep the default, and what is said of them.
#include "source/sql/seconds_setting.hpp"

#include <gtest/gtest.h>

#include "fake_driver.hpp"

namespace vorel::sql::test {
namespace {

TEST(SecondsSetting, OnlyAWholeNumberFromOneToADayStands) {
  const struct {
    const char* value;
    std::optional<int> seconds;
  } cases[] = {
      {"30", 30},
      {" 7 ", 7},
      {"1", 1},
      {"86400", 86400},
      {"0030", 30},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"abc", std::nullopt},
      {"1e9", std::nullopt},
      {"86401", std::nullopt},
      {"12345678901234567890", std::nullopt},
      {"", std::nullopt},
      {"+5", std::nullopt},
      {"3.5", std::nullopt},
      {"30s", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\"");
    EXPECT_EQ(wholeSeconds(c.value), c.seconds);
    EXPECT_EQ(secondsOf(kLockWaitSetting, c.value), c.seconds.value_or(30));
  }
}

TEST(SecondsSetting, EachRefusedValueIsNamedWithTheSecondsUsed) {
  EXPECT_EQ(refusedSecondsSettings("HST=db1;PRT=5433;LOCKWAIT=abc;CONNTIMEOUT=0;lockwait = 12;UID=u"),
            (std::vector<std::string>{
                "LOCKWAIT=abc: usados 30 segundos (o valor deve ser um numero inteiro de 1 a 86400)",
                "CONNTIMEOUT=0: usados 30 segundos (o valor deve ser um numero inteiro de 1 a 86400)",
            }));
  // A long value is shown by its start, so that the seconds used stay in
  // view on a status line.
  EXPECT_EQ(
      refusedSecondsSettings("LOCKWAIT=123456789012345678901234"),
      std::vector<std::string>{
          "LOCKWAIT=12345678901234567890...: usados 30 segundos (o valor deve ser um numero inteiro de 1 a 86400)"});
  EXPECT_TRUE(refusedSecondsSettings("HST=db1;LOCKWAIT=45;CONNTIMEOUT=5").empty());
}

class SecondsOfAConnection : public SqlTest {};

// What the connection waits is what was said: the value that stands, or the
// default.
TEST_F(SecondsOfAConnection, TheConnectionWaitsTheSecondsThatStand) {
  const struct {
    const char* text;
    int lockWait;
    int connectSeconds;
  } cases[] = {
      {"HST=a;UID=u", 30, 30},
      {"HST=a;UID=u;LOCKWAIT=45;CONNTIMEOUT=5", 45, 5},
      {"HST=a;UID=u;LOCKWAIT=1e9;CONNTIMEOUT=-5", 30, 30},
      {"HST=a;UID=u;LOCKWAIT=12345678901234567890;CONNTIMEOUT=abc", 30, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    resetRegistry();
    ASSERT_EQ(SR_ADDCONNECTION(3, c.text), 1);
    SR_CONNECTION* connection = SR_GETCONNECTION();
    EXPECT_EQ(connection->nTableLockWait, c.lockWait);
    EXPECT_EQ(connection->connectSeconds(ConnectArgs{}), c.connectSeconds);
  }
  // A caller's own time-out stands only where the text has no CONNTIMEOUT:
  // one the text has decides, refused or not.
  ConnectArgs withTimeout;
  withTimeout.nTimeout = 5;
  EXPECT_EQ(SR_GETCONNECTION()->connectSeconds(withTimeout), 30);
  resetRegistry();
  ASSERT_EQ(SR_ADDCONNECTION(3, "HST=a;UID=u"), 1);
  EXPECT_EQ(SR_GETCONNECTION()->connectSeconds(withTimeout), 5);
}

}  // namespace
}  // namespace vorel::sql::test
