/*
 * Checks without a server that the names tempDbName() makes are short, distinct and accepted by
 * isTempDbName(), which must refuse near misses.
 */
#include "tests/support/temp_database.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

namespace {

TEST(TempDbName, ShortDistinctAndRecognised) {
  std::set<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    const std::string n = vorel::test::tempDbName();
    // vorel.ini keeps 20 columns for the database.
    EXPECT_LE(n.size(), 20u) << n;
    EXPECT_EQ(n.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << n;
    long pid = 0;
    ASSERT_TRUE(vorel::test::isTempDbName(n, pid)) << n;
    EXPECT_EQ(pid, static_cast<long>(::getpid()));
    names.insert(n);
  }
  // The set drops duplicates, so a repeated name would make it smaller.
  EXPECT_EQ(names.size(), 2000u);
}

// The leftover sweep drops what this recognises: nothing else may pass.
TEST(TempDbName, OtherNamesAreNotOurs) {
  // One entry starts with a valid name, so the whole text must match.
  for (const char* name : {"vorel_test", "vt", "vt_", "vt_abc", "vt_abc_", "vt_abc_12", "vt_ab-c_12345", "vt_ABC_12345",
                           "vt__12345", "xvt_abc_12345", "vt_1234567_12345", "vt_abc_1234_5",
                           "vt_abc_12345; DROP DATABASE x", "mgmt_123_abcdef_0", "i_123_abcdef_0"}) {
    long pid = 0;
    EXPECT_FALSE(vorel::test::isTempDbName(name, pid)) << name;
  }
  long pid = 0;
  // Base 36: 2*36^4 + 17*36^3 + 32*36^2 + 12*36 + 16 = 4194304.
  EXPECT_TRUE(vorel::test::isTempDbName("vt_2hwcg_zzzz0", pid));
  EXPECT_EQ(pid, 4194304L);
}

}  // namespace
