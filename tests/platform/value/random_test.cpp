/*
 * Draws whole numbers between two bounds, both of which can come up, and accepts the bounds in
 * either order.
 */
#include "platform/value/random.hpp"

#include <gtest/gtest.h>

using namespace vorel::platform;

TEST(Random, StaysInItsRange) {
  // Missing one given end in 2000 even draws from nine values has a chance of (8/9)^2000,
  // practically none.
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    long long n = randomInt(1, 9);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 9);
    sawLow = sawLow || n == 1;
    sawHigh = sawHigh || n == 9;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(randomInt(5, 5), 5);
  long long r = randomInt(10, 1);
  EXPECT_TRUE(r >= 1 && r <= 10);
}
