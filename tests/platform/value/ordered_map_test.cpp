#include "platform/value/ordered_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel::platform {
namespace {

// Erasing any one entry of a small map leaves the others in their order and
// each still found under its key (the index is renumbered behind the gap).
TEST(OrderedMap, EraseAtEveryPositionKeepsOrderAndIndex) {
  const std::vector<std::string> keys = {"a", "b", "c", "d", "e"};
  for (std::size_t gone = 0; gone < keys.size(); ++gone) {
    OrderedMap<std::string, int> map;
    for (std::size_t i = 0; i < keys.size(); ++i) map.slot(keys[i], keys[i]) = static_cast<int>(i);
    ASSERT_TRUE(map.erase(keys[gone]));
    EXPECT_FALSE(map.erase(keys[gone]));
    std::vector<std::string> order;
    for (const auto& [k, v] : map.items()) order.push_back(k);
    std::vector<std::string> expected = keys;
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(gone));
    EXPECT_EQ(order, expected) << "erased " << keys[gone];
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const int* v = map.find(keys[i]);
      if (i == gone) {
        EXPECT_EQ(v, nullptr);
      } else {
        ASSERT_NE(v, nullptr) << keys[i] << " after erasing " << keys[gone];
        EXPECT_EQ(*v, static_cast<int>(i));
      }
    }
  }
}

TEST(OrderedMap, SlotOfAKnownKeyKeepsItsPlaceAndItsFirstKey) {
  OrderedMap<std::string, int> map;
  map.slot("x", "first") = 1;
  map.slot("y", "y") = 2;
  map.slot("x", "second") = 3;
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.items()[0].first, "first");
  EXPECT_EQ(map.items()[0].second, 3);
  map.clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_FALSE(map.contains("x"));
}

}  // namespace
}  // namespace vorel::platform
