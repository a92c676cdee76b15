// The one rule of an area's position: the phantom record is never marked
// deleted. The moves keep it; a mark set there stops the test build.
#include "source/sqlarea/core/area_position.hpp"

#include <gtest/gtest.h>

namespace vorel::sqlarea {
namespace {

TEST(AreaPosition, ThePhantomIsNeverDeleted) {
  AreaPosition p;
  p.ontoRow(7, true);
  EXPECT_FALSE(p.INFO_EOF());
  p.toPhantom(9);
  EXPECT_TRUE(p.INFO_EOF());
  EXPECT_FALSE(p.INFO_DELETED()) << "the row left behind was deleted, the phantom is not";
  p.ontoRow(7, true);
  p.toBothEnds();
  EXPECT_TRUE(p.atBothEnds());
  EXPECT_FALSE(p.INFO_DELETED());
  EXPECT_EQ(p.INFO_RECNO(), 7) << "the number stays for the caller to give";
#ifndef NDEBUG
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(p.markDeleted(true), "keepsItsRules");
#endif
}

}  // namespace
}  // namespace vorel::sqlarea
