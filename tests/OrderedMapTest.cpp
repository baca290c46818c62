// Insertion order of OrderedMap: the order every weighted draw and table walk relies on.
#include "platform/OrderedMap.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {
template <class M> std::vector<int> Keys(const M& m) {
  std::vector<int> keys;
  for (const auto& [k, v] : m) keys.push_back(k);
  return keys;
}
}  // namespace

TEST(OrderedMap, VisitsInInsertionOrderAndKeepsPlacesOnAssign) {
  OrderedMap<int, int> m;
  m[9] = 1;
  m.insert_or_assign(3, 2);
  m.try_emplace(7, 3);
  m.insert_or_assign(9, 10);                  // assigning keeps 9 first
  EXPECT_FALSE(m.try_emplace(3, 99).second);  // try_emplace never overwrites
  EXPECT_EQ(Keys(m), (std::vector<int>{9, 3, 7}));
  EXPECT_EQ(m.at(9), 10);
  EXPECT_EQ(m.at(3), 2);
  EXPECT_TRUE(m.contains(7));
  EXPECT_FALSE(m.contains(8));
  EXPECT_EQ(m.find(8), m.end());
  EXPECT_THROW(m.at(8), std::out_of_range);
}

TEST(OrderedMap, EraseKeepsTheOrderOfTheRest) {
  OrderedMap<int, int> m;
  for (int k : {5, 1, 4, 2, 3}) m[k] = k * 10;
  EXPECT_EQ(m.erase(4), 1u);
  EXPECT_EQ(m.erase(4), 0u);
  EXPECT_EQ(Keys(m), (std::vector<int>{5, 1, 2, 3}));
  auto next = m.erase(m.find(5));
  EXPECT_EQ(next->first, 1);
  m[4] = 0;  // a key added again goes to the end
  EXPECT_EQ(Keys(m), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(m.size(), 4u);
  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_FALSE(m.contains(1));
}

TEST(OrderedMap, CopiesAreIndependentAndMovesKeepLookups) {
  OrderedMap<std::string, int> a{{"b", 1}, {"a", 2}};
  OrderedMap<std::string, int> b = a;
  b["a"] = 5;
  b.erase("b");
  EXPECT_EQ(a.at("a"), 2);  // the copy's index points into its own entries
  EXPECT_EQ(a.size(), 2u);
  OrderedMap<std::string, int> c = std::move(a);
  EXPECT_EQ(c.at("b"), 1);
  c.erase("b");
  EXPECT_EQ(c.begin()->first, "a");
  a = c;
  EXPECT_TRUE(a == c);
}

TEST(OrderedMap, ManyRemovalsStayConsistent) {
  OrderedMap<int, int> m;
  for (int i = 0; i < 20000; ++i) m[i] = i;
  for (int i = 0; i < 20000; i += 2) m.erase(i);
  EXPECT_EQ(m.size(), 10000u);
  int expected = 1;
  for (const auto& [k, v] : m) {
    ASSERT_EQ(k, expected);
    expected += 2;
  }
}

// A text key is found by a literal, a view or a string alike, also after removals and in a copy.
TEST(OrderedMap, FindsATextKeyByAnyText) {
  OrderedMap<std::string, int> m;
  for (const char* k : {"foodCount", "waterCount", "manual2Count"}) m[k] = static_cast<int>(m.size());
  m.erase("waterCount");
  const OrderedMap<std::string, int> copy = m;
  const std::string food = "foodCount";
  struct Case {
    std::string_view key;
    int expected;  // -1: not there
  } cases[] = {{"foodCount", 0}, {"manual2Count", 2}, {"waterCount", -1}, {"foodCoun", -1}, {"", -1}};
  for (const auto& c : cases) {
    const std::string key(c.key);
    for (const OrderedMap<std::string, int>* map : {static_cast<const OrderedMap<std::string, int>*>(&m), &copy}) {
      auto byView = map->find(c.key), byText = map->find(key.c_str()), byString = map->find(key);
      EXPECT_EQ(byView, byString) << key;
      EXPECT_EQ(byText, byString) << key;
      if (c.expected < 0) {
        EXPECT_EQ(byView, map->end()) << key;
      } else {
        ASSERT_NE(byView, map->end()) << key;
        EXPECT_EQ(byView->second, c.expected) << key;
      }
    }
  }
  EXPECT_EQ(m.find(food)->second, 0);
  m.find("foodCount")->second = 7;  // the entry itself, to change
  EXPECT_EQ(m.at(food), 7);
}
