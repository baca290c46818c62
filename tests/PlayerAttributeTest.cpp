// The survivor's value codes, rounding rules, tests and reset.
#include "state/PlayerAttribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "state/Numbers.h"

namespace {
// Reads through at(), which works on a const survivor and throws on a missing key, where
// operator[] would insert a zero and hide the mistake.
int Count(const PlayerAttribute& p, const char* key) { return p.backpack.at(key); }
}  // namespace

// Dirties several kinds of state first, then checks that InitAttribute puts everything back;
// fields never touched here are checked against their starting values too.
TEST(PlayerAttribute, ResetState) {
  PlayerAttribute p;
  // After these three calls there are 13 food, one buff 2001 and an injury of 2, so the later
  // checks cannot pass on untouched values.
  p.ChangeValue(3, 10);
  p.ChangeValue(2001, 1);
  p.ChangeValue(1001, 2);
  p.gameMode = 2;
  p.playerId = 3;
  p.ifAutoEat = false;
  p.InitAttribute();
  EXPECT_EQ(p.gameMode, 1);
  EXPECT_EQ(p.playerId, 6);
  EXPECT_EQ(p.day, 1);
  EXPECT_EQ(p.time, 6);
  // Copying into a vector makes the order count as well as the amounts: the backpack must yield
  // its items in this order, which is not alphabetical.
  std::vector<std::pair<std::string, int>> bag(p.backpack.begin(), p.backpack.end());
  EXPECT_EQ(bag, (std::vector<std::pair<std::string, int>>{{"foodCount", 3},
                                                           {"waterCount", 3},
                                                           {"medicineCount", 0},
                                                           {"materialCount", 0},
                                                           {"bandageCount", 0},
                                                           {"gunCount", 0},
                                                           {"manualCount", 0},
                                                           {"glovesCount", 0},
                                                           {"lanternCount", 0},
                                                           {"manual2Count", 0}}));
  EXPECT_FALSE(p.hasWounded);
  EXPECT_EQ(p.hungry, 0);
  EXPECT_EQ(p.thirsty, 0);
  EXPECT_EQ(p.injured, 0.0f);
  EXPECT_EQ(p.sick, 0.0f);
  EXPECT_FALSE(p.ifTakeMedicine);
  EXPECT_FALSE(p.ifBandageWound);
  EXPECT_TRUE(p.ifAutoEat);
  EXPECT_TRUE(p.ifAutoDrink);
  EXPECT_FALSE(p.isDie);
  EXPECT_TRUE(p.buffs.empty());
  EXPECT_EQ(p.goodAndEvil, 0);
}

// The instance has all ten items without any InitAttribute call in this test. It is shared by the
// whole process, so changes made to it would be seen by other tests; the other tests here use
// survivors of their own.
TEST(PlayerAttribute, SingleInstanceIsCreatedReset) {
  PlayerAttribute& a = PlayerAttribute::getInstance();
  EXPECT_EQ(&a, &PlayerAttribute::getInstance());
  EXPECT_EQ(a.backpack.size(), 10u);
}

// Runs one ChangeValue call per row on a new survivor. Codes 1 and 2 add to day and hour, 3 to 12
// add to an item, 103 to 107 change items 3 to 7 by a percentage, and the codes from 1000 up reach
// health, buffs and the moral score.
TEST(PlayerAttribute, ChangeValueByCode) {
  using Setup = std::function<void(PlayerAttribute&)>;
  using Check = std::function<void(const PlayerAttribute&)>;
  struct Case {
    const char* name;
    Setup setup;
    int code, value;
    Check check;
  };
  // For rows that start from the reset state: day 1, hour 6, 3 food, 3 water and none of the other
  // items.
  const Setup none = [](PlayerAttribute&) {};
  // The same value means different things by code. Death (1000) is set by 5 and cleared by 0;
  // hunger and thirst (1004, 1005) become the larger of the old and given values; a buff is added
  // by 1, while 0 and even 7 take the removal path. Only food, water, injury and sickness are
  // shown to stop at 0; medicine goes from 3 to -2.
  const std::vector<Case> cases = {
      {"day", none, 1, 2, [](auto& p) { EXPECT_EQ(p.day, 3); }},
      {"hours", none, 2, 5, [](auto& p) { EXPECT_EQ(p.time, 11); }},
      {"food floors at 0", none, 3, -5, [](auto& p) { EXPECT_EQ(Count(p, "foodCount"), 0); }},
      {"water floors at 0", none, 4, -4, [](auto& p) { EXPECT_EQ(Count(p, "waterCount"), 0); }},
      {"food adds", none, 3, 2, [](auto& p) { EXPECT_EQ(Count(p, "foodCount"), 5); }},
      {"medicine has no floor", [](auto& p) { p.backpack["medicineCount"] = 3; }, 5, -5,
       [](auto& p) { EXPECT_EQ(Count(p, "medicineCount"), -2); }},
      {"material has no floor", none, 6, -1, [](auto& p) { EXPECT_EQ(Count(p, "materialCount"), -1); }},
      {"bandage", none, 7, 2, [](auto& p) { EXPECT_EQ(Count(p, "bandageCount"), 2); }},
      {"gun", none, 8, 1, [](auto& p) { EXPECT_EQ(Count(p, "gunCount"), 1); }},
      {"manual", none, 9, -1, [](auto& p) { EXPECT_EQ(Count(p, "manualCount"), -1); }},
      {"gloves", none, 10, 1, [](auto& p) { EXPECT_EQ(Count(p, "glovesCount"), 1); }},
      {"lantern", none, 11, 1, [](auto& p) { EXPECT_EQ(Count(p, "lanternCount"), 1); }},
      {"manual2", none, 12, 1, [](auto& p) { EXPECT_EQ(Count(p, "manual2Count"), 1); }},
      {"+50% of 3 food: 4.5 rounds to 4", none, 103, 50, [](auto& p) { EXPECT_EQ(Count(p, "foodCount"), 4); }},
      {"+50% of 5 food: 7.5 rounds to 8", [](auto& p) { p.backpack["foodCount"] = 5; }, 103, 50,
       [](auto& p) { EXPECT_EQ(Count(p, "foodCount"), 8); }},
      {"-50% of 5 material: 2.5 rounds to 2", [](auto& p) { p.backpack["materialCount"] = 5; }, 106, -50,
       [](auto& p) { EXPECT_EQ(Count(p, "materialCount"), 2); }},
      // 0.7f x 5 is 3.5 in single precision (4 after rounding) but 3.49999994 in double.
      {"-30% of 5 water in single precision", [](auto& p) { p.backpack["waterCount"] = 5; }, 104, -30,
       [](auto& p) { EXPECT_EQ(Count(p, "waterCount"), 4); }},
      {"+100% of 2 medicine", [](auto& p) { p.backpack["medicineCount"] = 2; }, 105, 100,
       [](auto& p) { EXPECT_EQ(Count(p, "medicineCount"), 4); }},
      {"-100% of 3 bandages", [](auto& p) { p.backpack["bandageCount"] = 3; }, 107, -100,
       [](auto& p) { EXPECT_EQ(Count(p, "bandageCount"), 0); }},
      {"death set", none, 1000, 5, [](auto& p) { EXPECT_TRUE(p.isDie); }},
      {"death cleared by 0", [](auto& p) { p.isDie = true; }, 1000, 0, [](auto& p) { EXPECT_FALSE(p.isDie); }},
      {"injury floors at 0", [](auto& p) { p.injured = 1.4f; }, 1001, -2, [](auto& p) { EXPECT_EQ(p.injured, 0.0f); }},
      {"injury adds to the fraction", [](auto& p) { p.injured = 1.4f; }, 1001, 1,
       [](auto& p) { EXPECT_FLOAT_EQ(p.injured, 2.4f); }},
      {"sickness floors at 0", [](auto& p) { p.sick = 0.5f; }, 1002, -1, [](auto& p) { EXPECT_EQ(p.sick, 0.0f); }},
      {"sickness adds", none, 1002, 2, [](auto& p) { EXPECT_EQ(p.sick, 2.0f); }},
      {"wound set", none, 1003, 1, [](auto& p) { EXPECT_TRUE(p.hasWounded); }},
      {"wound cleared", [](auto& p) { p.hasWounded = true; }, 1003, 0, [](auto& p) { EXPECT_FALSE(p.hasWounded); }},
      {"hunger raised to the value", [](auto& p) { p.hungry = -2; }, 1004, 0, [](auto& p) { EXPECT_EQ(p.hungry, 0); }},
      {"hunger never lowered", [](auto& p) { p.hungry = 1; }, 1004, 0, [](auto& p) { EXPECT_EQ(p.hungry, 1); }},
      {"thirst raised", [](auto& p) { p.thirsty = -3; }, 1005, -1, [](auto& p) { EXPECT_EQ(p.thirsty, -1); }},
      {"thirst never lowered", [](auto& p) { p.thirsty = 0; }, 1005, -1, [](auto& p) { EXPECT_EQ(p.thirsty, 0); }},
      {"buff 2001 appended even when present", [](auto& p) { p.buffs = {2001}; }, 2001, 1,
       [](auto& p) {
         // Buffs form a list, not a set: adding one twice keeps two entries, and each needs its
         // own removal.
         EXPECT_EQ(p.buffs, (std::vector<int>{2001, 2001}));
       }},
      {"buff 2001 removes one occurrence",
       [](auto& p) {
         // Two copies behind another buff tell removing one entry from removing all of them, and
         // from dropping whatever comes first.
         p.buffs = {2003, 2001, 2001};
       },
       2001, 0,
       [](auto& p) {
         EXPECT_EQ(p.buffs, (std::vector<int>{2003, 2001}));
       }},
      {"buff 2003 removal of an absent buff", [](auto& p) { p.buffs = {2001}; }, 2003, 7,
       [](auto& p) { EXPECT_EQ(p.buffs, (std::vector<int>{2001})); }},
      {"buff 2003 appended", none, 2003, 1, [](auto& p) { EXPECT_EQ(p.buffs, (std::vector<int>{2003})); }},
      {"buff 2002 is not a value code", none, 2002, 1, [](auto& p) { EXPECT_TRUE(p.buffs.empty()); }},
      {"moral score", [](auto& p) { p.goodAndEvil = 2; }, 9001, -5, [](auto& p) { EXPECT_EQ(p.goodAndEvil, -3); }},
      {"huge day amount wraps, never traps", [](auto& p) { p.day = std::numeric_limits<int>::max(); }, 1, 1,
       [](auto& p) { EXPECT_EQ(p.day, std::numeric_limits<int>::min()); }},
  };
  // A new survivor for every row keeps rows independent, so they can be added or reordered freely.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerAttribute p;
    c.setup(p);
    p.ChangeValue(c.code, c.value);
    c.check(p);
    // Guards against a misspelt item key: operator[] on the backpack would quietly add an eleventh
    // entry.
    EXPECT_EQ(p.backpack.size(), 10u);
  }
}

// A code outside the known ones must be harmless in all four methods that take one: neither change
// method acts, the resource test passes and no treatment is needed.
TEST(PlayerAttribute, UnknownCodesChangeNothing) {
  // Most of these sit just outside a valid range: 13 after the items, 102 and 108 around the
  // percentages, 999 and 1006 around the health codes, 2002 between the two buffs.
  for (int code : {0, 13, 102, 108, 999, 1006, 2000, 2002, 9000, -1}) {
    SCOPED_TRACE(code);
    PlayerAttribute p, fresh;
    p.ChangeValue(code, 5);
    p.ChangeValueTo(code, 5);
    EXPECT_TRUE(p.backpack == fresh.backpack);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.time, 6);
    EXPECT_FALSE(p.isDie);
    EXPECT_TRUE(p.buffs.empty());
    EXPECT_EQ(p.goodAndEvil, 0);
    // An unknown code counts as no requirement, so even 1000 of it is enough.
    EXPECT_TRUE(p.IfEnoughResource(code, 1000));
    EXPECT_FALSE(p.needTreatment(code));
  }
}

// ChangeValueTo overwrites where ChangeValue adds: day goes from 1 to 9, not to 10.
TEST(PlayerAttribute, ChangeValueToCodesOneToSeven) {
  PlayerAttribute p;
  p.ChangeValueTo(1, 9);
  p.ChangeValueTo(2, 20);
  p.ChangeValueTo(3, -1);  // no floor when set
  p.ChangeValueTo(7, 4);
  p.ChangeValueTo(8, 4);  // special items are not set
  p.ChangeValueTo(103, 4);
  EXPECT_EQ(p.day, 9);
  EXPECT_EQ(p.time, 20);
  // Also shows that 103 was ignored, since setting food through it would have left 4.
  EXPECT_EQ(Count(p, "foodCount"), -1);
  EXPECT_EQ(Count(p, "bandageCount"), 4);
  EXPECT_EQ(Count(p, "gunCount"), 0);
  EXPECT_EQ(Count(p, "waterCount"), 3);
}

// The amount held must be at least the amount asked: 3 food covers 3 but not 4, and having no
// medicine still covers a need of 0.
TEST(PlayerAttribute, IfEnoughResource) {
  PlayerAttribute p;
  EXPECT_TRUE(p.IfEnoughResource(3, 3));
  EXPECT_FALSE(p.IfEnoughResource(3, 4));
  EXPECT_FALSE(p.IfEnoughResource(5, 1));
  EXPECT_TRUE(p.IfEnoughResource(5, 0));
  p.backpack["bandageCount"] = 2;
  EXPECT_TRUE(p.IfEnoughResource(7, 2));
  EXPECT_FALSE(p.IfEnoughResource(7, 3));
  EXPECT_TRUE(p.IfEnoughResource(8, 50));  // special items always pass
  EXPECT_TRUE(p.IfEnoughResource(103, 50));
}

// The present hour plus the hours needed may reach 18, or 22 with a lantern: 14 + 4 = 18 passes
// and 15 + 4 = 19 fails; with the lantern 18 + 4 = 22 passes and 19 + 4 = 23 fails.
TEST(PlayerAttribute, IfEnoughTimeWithAndWithoutLantern) {
  PlayerAttribute p;
  p.time = 14;
  EXPECT_TRUE(p.IfEnoughTime(4));
  p.time = 15;
  EXPECT_FALSE(p.IfEnoughTime(4));
  p.backpack["lanternCount"] = 1;
  p.time = 18;
  EXPECT_TRUE(p.IfEnoughTime(4));
  p.time = 19;
  EXPECT_FALSE(p.IfEnoughTime(4));
  // A plain int sum would overflow here, and a wrapped negative result would pass as early enough.
  EXPECT_FALSE(p.IfEnoughTime(std::numeric_limits<int>::max()));
  EXPECT_TRUE(p.IfEnoughTime(-5));
}

// Treatment is needed from exactly 1.0 upward; 0.99 is not rounded up. Each code looks at its own
// value, 1001 at injury and 1002 at sickness.
TEST(PlayerAttribute, NeedTreatment) {
  PlayerAttribute p;
  p.injured = 0.99f;
  p.sick = 1.0f;
  EXPECT_FALSE(p.needTreatment(1001));
  EXPECT_TRUE(p.needTreatment(1002));
  p.injured = 1.0f;
  EXPECT_TRUE(p.needTreatment(1001));
}

// RoundHalfEven sends ties to the even neighbour (2.5 to 2, 3.5 to 4), while TruncToInt drops the
// fraction toward zero.
TEST(Numbers, RoundHalfEvenAndTrunc) {
  struct Case {
    float in;
    int round, trunc;
  };
  // Values too large for int stop at its limits instead of wrapping, and NaN gives 0. The row
  // 0.49999997 catches rounding done by adding 0.5, because that sum becomes 1.0 in single
  // precision.
  const Case cases[] = {
      {2.5f, 2, 2},
      {3.5f, 4, 3},
      {-2.5f, -2, -2},
      {4.5f, 4, 4},
      {7.5f, 8, 7},
      {0.5f, 0, 0},
      {-0.5f, 0, 0},
      {3.2f, 3, 3},
      {-2.4f, -2, -2},
      {-3.6f, -4, -3},
      {1.7f, 2, 1},
      {-1.7f, -2, -1},
      {0.49999997f, 0, 0},
      {1e10f, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
      {-1e10f, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
      {NAN, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RoundHalfEven(c.in), c.round);
    EXPECT_EQ(TruncToInt(c.in), c.trunc);
  }
  // The injury factor of level 1 in single precision: 0.8f x 4 = 3.2 -> 3, 0.8f x -3 -> -2.
  EXPECT_EQ(RoundHalfEven((1.0f + 1 * -0.2f) * 4.0f), 3);
  EXPECT_EQ(RoundHalfEven((1.0f + 1 * -0.2f) * -3.0f), -2);
  // 4.5 and -4.5 both move toward zero; rounding down would give -5 for the second.
  EXPECT_EQ(TruncToInt(3 * 1.5f), 4);
  EXPECT_EQ(TruncToInt(-3 * 1.5f), -4);
}
