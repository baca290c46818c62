// The trap on the shipped scene: setting it, the daily draw and its four ranges, the catch, wear and breakdown.
#include <gtest/gtest.h>

#include "FacilityTestUtil.h"

using nlohmann::json;
using namespace shelter;

namespace {

// Selects the Trap component itself. Level, wear limit and needs are set through
// FacilityOf("Trap") instead, and the two hold separate copies of the level.
const json kTrap = {{"component", "Trap"}};
const std::string kExpend = "Canvas/GameView/TrapExpendPanel";
const std::string kHarvest = "Canvas/GameView/TrapHarvestPanel";

// Queues one value for the next random draw. It is used only if it lies inside that draw's range;
// otherwise it is dropped and logged.
void Force(TestGame& g, int v) { g.Cmd(json{{"cmd", "rng"}, {"values", {v}}}); }
// The trap's level, wear and work, without what its next level would cost (the upgrade tests hold that).
json TrapState(TestGame& g) {
  json t = Facilities(g)["trap"];
  // With these gone, five fields remain: facilityLevel, useCount, isUsing, state and probability.
  // Tests compare the whole object, so a new field in the trap's state has to be added there or
  // erased here.
  for (const char* k : {"upgradeMaterial", "upgradeHours", "canUpgrade"}) t.erase(k);
  return t;
}

// A built trap at `level`, set, with chance `probability` so far.
void SetTrap(TestGame& g, int level, std::vector<int> daily, int probability) {
  // Gives each level in daily a need of 1, so both lists have the same length. State 1 is a set
  // trap; 0 is idle and 3 holds a catch.
  Set(g, FacilityOf("Trap"), {{"needs", json(std::vector<int>(daily.size(), 1))}});
  Set(g, kTrap, {{"successPercentDaily", daily}, {"state", 1}, {"probability", probability}});
  // The level comes last, once the lists that are read by level have an entry for it.
  SetLevel(g, "Trap", level);
}

}  // namespace

TEST(Trap, SettingPaysBaitAndMaterialAndLeavesTheChance) {
  TestGame g;
  Boot(g);
  views::SetSurvivor(g, {{"backpack", {{"foodCount", 3}, {"materialCount", 3}}}});
  // A chance left from earlier is put in first, so that the 35 expected below shows setting the
  // trap does not reset it.
  Set(g, kTrap, {{"probability", 35}});
  SetLevel(g, "Trap", 1);
  EXPECT_EQ(StateLabel(g, "Trap"), "布置");
  views::MustTap(g, kShelter + "Trap/State");
  EXPECT_TRUE(Shown(g, kExpend));
  EXPECT_EQ(Rows(g, kExpend + "/Box/Content"), (std::vector<std::string>{"*1", "*1"}));
  EXPECT_EQ(RowIcons(g, kExpend + "/Box/Content"),
            (std::vector<std::string>{"Sprites/backpack/food", "Sprites/backpack/material"}));
  views::Sounds();  // the tap that opened the panel
  views::MustTap(g, kExpend + "/Box/Confirm");
  std::vector<std::string> sounds = views::Sounds();  // before any state call, which drains them
  EXPECT_EQ(Survivor(g)["backpack"]["foodCount"], 2);
  EXPECT_EQ(Survivor(g)["backpack"]["materialCount"], 2);
  EXPECT_FALSE(Shown(g, kExpend));
  EXPECT_EQ(TrapState(g),
            (json{{"facilityLevel", 1}, {"useCount", 0}, {"isUsing", true}, {"state", 1}, {"probability", 35}}));
  // Equality with a single entry also rules out a second sound for the same tap.
  EXPECT_EQ(sounds, std::vector<std::string>{"TakeVoice"});
  EXPECT_EQ(StateLabel(g, "Trap"), "捕捉中");

  views::MustTap(g, kShelter + "Trap/State");
  EXPECT_FALSE(Shown(g, kExpend)) << "a set trap's button does nothing";
  EXPECT_FALSE(Shown(g, kHarvest));
}

TEST(Trap, ShortOfBaitOrMaterialPaysNothing) {
  // One of the two is missing each time while the other is plentiful, so a payment that took the
  // available half before refusing would show.
  for (auto [food, material] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}}) {
    TestGame g;
    Boot(g);
    views::SetSurvivor(g, {{"backpack", {{"foodCount", food}, {"materialCount", material}}}});
    SetLevel(g, "Trap", 1);
    views::MustTap(g, kShelter + "Trap/State");
    // The whole survivor is kept for comparison, so a change to anything besides food and material
    // is caught too.
    json before = Survivor(g);
    views::MustTap(g, kExpend + "/Box/Confirm");
    EXPECT_EQ(Toast(g), "资源不足");
    EXPECT_EQ(Survivor(g), before);
    EXPECT_TRUE(Shown(g, kExpend));
    EXPECT_EQ(TrapState(g)["state"], 0);
  }
}

TEST(Trap, DrawRangesByManualAndSurvivor) {
  // The top of the draw starts at 100; the manual takes off 30 and survivor 4 takes off 40, and
  // both together leave 30.
  struct Case {
    int manual, playerId, bound;
  } cases[] = {{0, 6, 100}, {1, 6, 70}, {0, 4, 60}, {1, 4, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE("manual " + std::to_string(c.manual) + " survivor " + std::to_string(c.playerId));
    TestGame g;
    Boot(g);
    views::SetSurvivor(g, {{"playerId", c.playerId}, {"backpack", {{"manualCount", c.manual}}}});
    // A daily chance of 1 lets the test walk up to the top one step at a time.
    SetTrap(g, 1, {1}, 0);
    // A value one past the top is outside the draw and is dropped with the range in the log.
    Force(g, c.bound + 1);
    plat::ClearLog();
    Call(g, kTrap, "GenHarvest");
    json lines = g.Cmd(R"({"cmd":"log"})")["lines"];
    // The log gives the range with its upper end excluded, so a top of 100 is printed as [1, 101).
    std::string expected =
        "rng: queued value " + std::to_string(c.bound + 1) + " outside [1, " + std::to_string(c.bound + 1) + ")";
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << lines.dump();

    // The top itself is a valid draw: it catches only once the chance reaches it.
    Set(g, kTrap, {{"state", 1}, {"probability", c.bound - 2}});
    // The daily chance is added before the draw is compared. With a top of 100 the chance goes
    // from 98 to 99, which a draw of 100 beats; the second call makes it 100, and equality is
    // enough for the catch.
    Force(g, c.bound);
    Call(g, kTrap, "GenHarvest");
    EXPECT_EQ(TrapState(g)["probability"], c.bound - 1);
    EXPECT_EQ(TrapState(g)["state"], 1);
    EXPECT_TRUE(g.State()["rng"].empty()) << "the forced top was used";
    Force(g, c.bound);
    Call(g, kTrap, "GenHarvest");
    EXPECT_EQ(TrapState(g)["probability"], c.bound);
    EXPECT_EQ(TrapState(g)["state"], 3);
  }
}

TEST(Trap, ChanceAccumulatesUntilTheCatchIsCertain) {
  struct Case {
    int manual, playerId, probability, daily, dayEnds;  // day ends until the certain catch
  } cases[] = {
      {0, 6, 0, 20, 5},   // 100 after five
      {1, 6, 0, 20, 4},   // 80 >= 70 after four
      {1, 4, 10, 20, 1},  // 30 against 1..30: every draw succeeds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("manual " + std::to_string(c.manual) + " survivor " + std::to_string(c.playerId));
    TestGame g;
    Boot(g);
    views::SetSurvivor(g, {{"playerId", c.playerId}, {"backpack", {{"manualCount", c.manual}}}});
    // Level 1 reads the first entry. The 50 behind it belongs to level 2 and would throw off the
    // sums below if the wrong entry were used.
    SetTrap(g, 1, {c.daily, 50}, c.probability);
    // Asks the game for the top of the range, so the forced value stays the highest valid draw in
    // each case.
    int top = Call(g, kTrap, "DrawBound").get<int>();
    for (int day = 1; day <= c.dayEnds; ++day) {
      Force(g, top);  // the worst draw there is
      Call(g, kTrap, "GenHarvest");
      Call(g, kTrap, "Refresh");
      EXPECT_EQ(TrapState(g)["probability"], c.probability + day * c.daily);
      EXPECT_EQ(TrapState(g)["state"], day < c.dayEnds ? 1 : 3) << "day end " << day;
    }
    EXPECT_EQ(StateLabel(g, "Trap"), "收获");
  }
}

TEST(Trap, AnIdleOrCaughtTrapDrawsNothing) {
  for (int state : {0, 3}) {
    TestGame g;
    Boot(g);
    // SetTrap leaves the trap in state 1, so the state under test has to be written after it.
    SetTrap(g, 1, {20}, 40);
    Set(g, kTrap, {{"state", state}});
    // A draw of 1 would catch at a chance of 40, so if the trap drew at all, its state would
    // change. The value still waiting in the queue confirms it did not.
    Force(g, 1);
    Call(g, kTrap, "GenHarvest");
    EXPECT_EQ(TrapState(g)["state"], state);
    EXPECT_EQ(TrapState(g)["probability"], 40);
    EXPECT_EQ(g.State()["rng"], json::array({1})) << "no draw was made";
  }
}

TEST(Trap, TheDailyChanceIsReadByTheLevelCopy) {
  TestGame g;
  Boot(g);
  // The facility's level rises to 2 at once, but the trap goes by its own copy until Refresh. The
  // first day therefore adds 15, and the day after Refresh adds 25, giving 40.
  SetTrap(g, 1, {15, 25}, 0);
  Set(g, FacilityOf("Trap"), {{"facilityLevel", 2}});  // upgraded today, not yet refreshed
  Force(g, 100);
  Call(g, kTrap, "GenHarvest");
  EXPECT_EQ(TrapState(g)["probability"], 15);
  Call(g, kTrap, "Refresh");
  Force(g, 100);
  Call(g, kTrap, "GenHarvest");
  EXPECT_EQ(TrapState(g)["probability"], 40);
}

TEST(Trap, EmptyingAddsTheCatchAtAnyLevelAndWears) {
  for (int level : {1, 2}) {
    TestGame g;
    Boot(g);
    views::SetSurvivor(g, {{"backpack", {{"foodCount", 0}}}});
    SetTrap(g, level, {20, 30}, 60);
    Set(g, kTrap, {{"state", 3}, {"harvest", 3}});
    // One emptying brings the use count to 1 of 4, so wear is seen here without the breakdown.
    Set(g, FacilityOf("Trap"), {{"useCountMAX", 4}});
    Call(g, kTrap, "Refresh");
    views::MustTap(g, kShelter + "Trap/State");
    EXPECT_TRUE(Shown(g, kHarvest));
    EXPECT_EQ(Rows(g, kHarvest + "/Box/Content"), std::vector<std::string>{"*3"});
    views::Sounds();  // the tap that opened the panel
    views::MustTap(g, kHarvest + "/Box/Confirm");
    std::vector<std::string> sounds = views::Sounds();
    EXPECT_EQ(Survivor(g)["backpack"]["foodCount"], 3);
    EXPECT_FALSE(Shown(g, kHarvest));
    EXPECT_EQ(TrapState(g),
              (json{{"facilityLevel", level}, {"useCount", 1}, {"isUsing", false}, {"state", 0}, {"probability", 0}}));
    EXPECT_EQ(sounds, std::vector<std::string>{"TakeVoice"});
    EXPECT_EQ(StateLabel(g, "Trap"), "布置");
  }
}

TEST(Trap, TheEmptyingThatReachesUseCountMaxBreaksTheTrap) {
  TestGame g;
  Boot(g);
  views::SetSurvivor(g, {{"backpack", {{"foodCount", 0}}}});
  SetTrap(g, 2, {20, 30}, 60);
  // No harvest is given here, so the 4 food expected below is the trap's own default amount.
  Set(g, kTrap, {{"state", 3}});
  // This emptying is the fourth use, and reaching the maximum is enough to break the trap; it need
  // not be exceeded.
  Set(g, FacilityOf("Trap"), {{"useCount", 3}, {"useCountMAX", 4}});
  Call(g, kTrap, "Refresh");
  views::MustTap(g, kShelter + "Trap/State");
  views::MustTap(g, kHarvest + "/Box/Confirm");
  std::vector<std::string> sounds = views::Sounds();
  EXPECT_EQ(Survivor(g)["backpack"]["foodCount"], 4) << "the shipped catch is still added";
  // A breakdown takes even a level 2 trap straight to level 0 and clears its wear and chance, so
  // the next one starts from nothing.
  EXPECT_EQ(TrapState(g),
            (json{{"facilityLevel", 0}, {"useCount", 0}, {"isUsing", false}, {"state", 0}, {"probability", 0}}));
  EXPECT_EQ(Toast(g), "陷阱损坏了");
  EXPECT_TRUE(views::Played(sounds, "DamageVoice"));
  EXPECT_TRUE(views::Played(sounds, "TakeVoice"));
  EXPECT_EQ(StateLabel(g, "Trap"), "布置");
  // At level 0 the State button is switched off, though its label still reads 布置, and only Upgrade
  // is offered.
  EXPECT_FALSE(g.scene().Find(kShelter + "Trap/State")->activeSelf());
  EXPECT_TRUE(g.scene().Find(kShelter + "Trap/Upgrade")->activeSelf());
}
