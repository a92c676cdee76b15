#include <gtest/gtest.h>

#include "source/sql/pgsql/pgs_session.hpp"
#include "tests/support/driver_test_helpers.hpp"

namespace vorel::sql {
namespace {

TEST(PgServerVersion, ReadsTheServersOwnNumber) {
  struct Case {
    const char* text;
    int major, minor;
    bool supported, atLeast83, exactly83;
  } cases[] = {
      {"PostgreSQL 7.2.4 on i686-pc-linux-gnu, compiled by GCC 2.96", 7, 2, false, false, false},
      {"PostgreSQL 7.3.0 on i686-pc-linux-gnu, compiled by GCC 3.2", 7, 3, true, false, false},
      {"PostgreSQL 8.3.1 on x86_64", 8, 3, true, true, true},
      {"PostgreSQL 8.4.2 on x86_64", 8, 4, true, true, false},
      // Two-part numbers: the compiler's three-part version must not decide.
      {"PostgreSQL 15.20 (Debian 15.20-0+deb12u1) on x86_64-pc-linux-gnu, compiled by gcc (Debian 12.2.0-14) "
       "12.2.0, 64-bit",
       15, 20, true, true, false},
      {"PostgreSQL 16.1 on x86_64, compiled by gcc 4.2.1", 16, 1, true, true, false},
      {"PostgreSQL 17devel on x86_64", 17, 0, true, true, false},
      // Without the name: the first three-part number, else the text split at its points.
      {"EnterpriseDB 9.6.3 server", 9, 6, true, true, false},
      {"10.4 compiled by cc", 10, 4, true, true, false},
      {"", 0, 0, false, false, false},
  };
  for (const auto& c : cases) {
    const PgServerVersion v = parsePgServerVersion(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
    EXPECT_EQ(v.supported(), c.supported);
    EXPECT_EQ(v.atLeast83(), c.atLeast83);
    EXPECT_EQ(v.exactly83(), c.exactly83);
  }
}

TEST(PgsColumnDescription, ModifiersGiveLengthsAndUnknownTypesAreNoted) {
  test::TempCwd cwd;
  const auto vc = pgsColumnDescription("name", 1043, 34, false);
  EXPECT_EQ(vc.name, "NAME");
  EXPECT_EQ(vc.type, "C");
  EXPECT_EQ(vc.length, 30);
  const auto num = pgsColumnDescription("n", 1700, ((12 << 16) | 3) + 4, true);
  EXPECT_EQ(num.length, 12);
  EXPECT_EQ(num.decimals, 3);
  const auto bare = pgsColumnDescription("n", 1700, -1, true);
  EXPECT_EQ(bare.length, 18);
  EXPECT_EQ(bare.decimals, 6);
  // A character type without a modifier has no length: it reads as long text.
  const auto inet = pgsColumnDescription("ip", 869, -1, true);
  EXPECT_EQ(inet.type, "M");
  EXPECT_EQ(inet.sqlType, sqltype::Memo);
  // time is known to the catalogue description only; 705 to the result one only.
  EXPECT_EQ(pgsColumnDescription("t", 1083, -1, true).sqlType, sqltype::Time);
  EXPECT_FALSE(pgsColumnDescription("t", 1083, -1, false).known());
  EXPECT_EQ(pgsColumnDescription("u", 705, -1, false, 7).length, 7);
  EXPECT_FALSE(pgsColumnDescription("u", 705, -1, true).known());
  EXPECT_EQ(cwd.read("pgs.log"), "Strange data type returned in query: 1083\nStrange data type returned: 705\n");
}

}  // namespace
}  // namespace vorel::sql
