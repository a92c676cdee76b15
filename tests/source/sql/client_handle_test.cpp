#include "source/sql/client_handle.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorel::sql {
namespace {

// Every handle given back, in order: a handle released twice or never shows here.
std::vector<int*> released;
void releaseInt(int* h) { released.push_back(h); }
using Owner = ClientHandle<int, &releaseInt>;

class ClientHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { released.clear(); }
  int a = 1, b = 2;
};

TEST_F(ClientHandleTest, EachHandleGoesBackOnceWhateverPathItsOwnerTakes) {
  {
    Owner first(&a);
    Owner moved(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(moved.get(), &a);
    Owner other(&b);
    other = std::move(moved);  // b goes back now, a travels on
    EXPECT_EQ(released, std::vector<int*>{&b});
    other = std::move(other);  // self-assignment keeps it
    EXPECT_EQ(other.get(), &a);
  }
  EXPECT_EQ(released, (std::vector<int*>{&b, &a}));
}

TEST_F(ClientHandleTest, ResetGivesBackAtOnceAndAnEmptyOwnerGivesBackNothing) {
  Owner owner(&a);
  owner.reset();
  owner.reset();
  EXPECT_FALSE(owner);
  { Owner none; }
  EXPECT_EQ(released, std::vector<int*>{&a});
}

}  // namespace
}  // namespace vorel::sql
