/*
 * Looks up the registered SQL area driver by name and checks a few of its answers with no table
 * open.
 */
#include <gtest/gtest.h>

#include "platform/table/driver.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

namespace vorel::sqlarea {
namespace {

TEST(SqlAreaDriver, IsRegisteredBeforeTheProgramRuns) {
  platform::Driver* driver = platform::lookupDriver("sqlarea");
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->name(), "SQLAREA");
  EXPECT_EQ(registerSqlAreaDriver(), 1);

  // Holds text first, so a nil afterwards shows that the call wrote to it.
  Value holder("x");
  EXPECT_TRUE(driver->rddInfo(7, holder, 0));
  EXPECT_TRUE(holder.isNil());
  EXPECT_TRUE(driver->rddInfo(21, holder, 0));
  EXPECT_TRUE(holder.asLogical());
  EXPECT_FALSE(driver->exists("", "", 0));
}

}  // namespace
}  // namespace vorel::sqlarea
