// The garden and the well on the shipped scene: starting, growth and ready marks, yields, wear and breakdowns.
#include <gtest/gtest.h>

#include "FacilityTestUtil.h"

using nlohmann::json;
using namespace shelter;

namespace {

struct Producer {
  const char* name;  // component and tile
  const char* key;   // in the facilities section
  const char* idle;  // labels: idle, growing, ready
  const char* growing;
  const char* broken;  // breakdown toast
  const char* harvestVoice;
  const char* yieldKey;  // backpack count the harvest adds to
};
const Producer kGarden{"Garden", "garden", "播种", "生长中", "菜园损坏了", "TakeVoice", "foodCount"};
const Producer kWell{"Well", "well", "滤水", "滤水中", "水井损坏了", "WaterVoice", "waterCount"};

std::string Panel(const Producer& p, const char* kind) { return std::string("Canvas/GameView/") + p.name + kind; }
json Comp(const Producer& p) { return {{"component", p.name}}; }

// What the day end does to a crop: its day-advance operation, then a refresh.
void DayEnd(TestGame& g, const Producer& p) {
  Call(g, Comp(p), "Grow");
  Call(g, Comp(p), "Refresh");
}

void Start(TestGame& g, const Producer& p) {
  views::MustTap(g, kShelter + p.name + "/State");
  views::MustTap(g, Panel(p, "ExpendPanel") + "/Box/Confirm");
}

}  // namespace

TEST(GardenWell, ExpensePanelsListTheCostsAndStartingPaysThem) {
  for (const Producer* p : {&kGarden, &kWell}) {
    SCOPED_TRACE(p->name);
    TestGame g;
    Boot(g);
    views::SetSurvivor(g, {{"backpack", {{"foodCount", 5}, {"waterCount", 5}, {"materialCount", 5}}}});
    SetLevel(g, p->name, 1);
    EXPECT_EQ(StateLabel(g, p->name), p->idle);
    views::MustTap(g, kShelter + p->name + "/State");
    EXPECT_TRUE(Shown(g, Panel(*p, "ExpendPanel")));
    EXPECT_FALSE(Shown(g, Panel(*p, "HarvestPanel")));
    std::string list = Panel(*p, "ExpendPanel") + "/Box/Content";
    json bp;
    if (p == &kGarden) {  // shipped costs: 1 food, 2 water, 1 material
      EXPECT_EQ(Rows(g, list), (std::vector<std::string>{"*1", "*2", "*1"}));
      EXPECT_EQ(RowIcons(g, list), (std::vector<std::string>{"Sprites/backpack/food", "Sprites/backpack/water",
                                                             "Sprites/backpack/material"}));
      bp = {{"foodCount", 4}, {"waterCount", 3}, {"materialCount", 4}};
    } else {  // 1 material
      EXPECT_EQ(Rows(g, list), (std::vector<std::string>{"*1"}));
      EXPECT_EQ(RowIcons(g, list), (std::vector<std::string>{"Sprites/backpack/material"}));
      bp = {{"foodCount", 5}, {"waterCount", 5}, {"materialCount", 4}};
    }
    views::Sounds();
    views::MustTap(g, Panel(*p, "ExpendPanel") + "/Box/Confirm");
    std::vector<std::string> sounds = views::Sounds();  // before any state call, which drains them
    json s = Survivor(g)["backpack"];
    for (auto& [k, v] : bp.items()) EXPECT_EQ(s[k], v) << k;
    EXPECT_FALSE(Shown(g, Panel(*p, "ExpendPanel")));
    json f = Facilities(g)[p->key];
    EXPECT_EQ(f["growthDay"], 1);
    EXPECT_EQ(f["isUsing"], true);
    EXPECT_EQ(sounds, std::vector<std::string>{"TakeVoice"});
    EXPECT_EQ(StateLabel(g, p->name), p->growing);

    views::MustTap(g, kShelter + p->name + "/State");
    EXPECT_FALSE(Shown(g, Panel(*p, "ExpendPanel"))) << "a growing facility's button does nothing";
    EXPECT_FALSE(Shown(g, Panel(*p, "HarvestPanel")));
  }
}

TEST(GardenWell, ReadyMarks) {
  struct Case {
    const Producer* p;
    int harvestDay, manual2;
    std::vector<std::string> labels;  // on the starting day, then after each day end
  } cases[] = {
      {&kGarden, 3, 0, {"生长中", "生长中", "收获", "收获"}},
      {&kGarden, 3, 1, {"收获"}},  // a second manual takes 2 days off
      {&kGarden, 4, 1, {"生长中", "收获"}},
      {&kWell, 3, 0, {"滤水中", "滤水中", "收获"}},
      {&kWell, 3, 1, {"滤水中", "滤水中", "收获"}},  // the well ignores the manual
      {&kWell, 1, 0, {"收获"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.p->name) + " harvestDay " + std::to_string(c.harvestDay) + " manual2 " +
                 std::to_string(c.manual2));
    TestGame g;
    Boot(g);
    views::SetSurvivor(g, {{"backpack", {{"manual2Count", c.manual2}, {"materialCount", 3}}}});
    Set(g, Comp(*c.p), {{"harvestDay", c.harvestDay}});
    SetLevel(g, c.p->name, 1);
    Start(g, *c.p);
    for (size_t i = 0; i < c.labels.size(); ++i) {
      if (i > 0) DayEnd(g, *c.p);
      EXPECT_EQ(StateLabel(g, c.p->name), c.labels[i]) << "day " << i;
    }
    views::MustTap(g, kShelter + c.p->name + "/State");
    EXPECT_TRUE(Shown(g, Panel(*c.p, "HarvestPanel"))) << "ready: the button opens the harvest";
    EXPECT_FALSE(Shown(g, Panel(*c.p, "ExpendPanel")));
  }
}

TEST(GardenWell, TheGardenLabelFollowsAManualAtTheNextRefreshButTheButtonAtOnce) {
  TestGame g;
  Boot(g);
  Set(g, Comp(kGarden), {{"harvestDay", 3}, {"growthDay", 1}});
  SetLevel(g, "Garden", 1);
  EXPECT_EQ(StateLabel(g, "Garden"), "生长中");
  views::SetSurvivor(g, {{"backpack", {{"manual2Count", 1}}}});
  EXPECT_EQ(StateLabel(g, "Garden"), "生长中");
  views::MustTap(g, kShelter + "Garden/State");
  EXPECT_TRUE(Shown(g, Panel(kGarden, "HarvestPanel")));
}

TEST(GardenWell, Yields) {
  struct Case {
    const Producer* p;
    std::vector<int> harvests;
    int level, playerId, buff2001, expected;
  } cases[] = {
      {&kGarden, {3, 5}, 2, 5, 0, 7},                                  // survivor 5: 2 more food
      {&kGarden, {3, 5}, 2, 6, 0, 5}, {&kGarden, {3, 5}, 1, 5, 1, 5},  // buff 2001 is the well's only
      {&kWell, {4}, 1, 6, 1, 6},                                       // buff 2001: 2 more water
      {&kWell, {4}, 1, 6, 0, 4},      {&kWell, {4, 9}, 2, 5, 0, 9},    // survivor 5 is the garden's only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.p->name) + " level " + std::to_string(c.level) + " survivor " +
                 std::to_string(c.playerId) + " buff " + std::to_string(c.buff2001));
    TestGame g;
    Boot(g);
    views::SetSurvivor(g, {{"playerId", c.playerId},
                           {"buffs", c.buff2001 ? json::array({2001}) : json::array()},
                           {"backpack", {{"foodCount", 0}, {"waterCount", 0}}}});
    Set(g, FacilityOf(c.p->name), {{"needs", json(std::vector<int>(c.harvests.size(), 1))}, {"useCountMAX", 10}});
    Set(g, Comp(*c.p), {{"harvests", c.harvests}, {"harvestDay", 3}, {"growthDay", 3}});
    SetLevel(g, c.p->name, c.level);
    views::MustTap(g, kShelter + c.p->name + "/State");
    std::string list = Panel(*c.p, "HarvestPanel") + "/Box/Content";
    EXPECT_EQ(Rows(g, list), std::vector<std::string>{"*" + std::to_string(c.expected)});
    EXPECT_EQ(RowIcons(g, list),
              std::vector<std::string>{c.p == &kGarden ? "Sprites/backpack/food" : "Sprites/backpack/water"});
    views::Sounds();
    views::MustTap(g, Panel(*c.p, "HarvestPanel") + "/Box/Confirm");
    std::vector<std::string> sounds = views::Sounds();
    EXPECT_EQ(Survivor(g)["backpack"][c.p->yieldKey], c.expected);
    EXPECT_FALSE(Shown(g, Panel(*c.p, "HarvestPanel")));
    json f = Facilities(g)[c.p->key];
    EXPECT_EQ(f["growthDay"], 0);
    EXPECT_EQ(f["isUsing"], false);
    EXPECT_EQ(f["useCount"], 1);
    EXPECT_EQ(f["facilityLevel"], c.level);
    EXPECT_EQ(sounds, std::vector<std::string>{c.p->harvestVoice});
    EXPECT_EQ(StateLabel(g, c.p->name), c.p->idle);
  }
}

TEST(GardenWell, YieldsUseTheLevelCopyOfTheLastRefresh) {
  TestGame g;
  Boot(g);
  views::SetSurvivor(g, {{"backpack", {{"foodCount", 0}}}});
  Set(g, Comp(kGarden), {{"harvests", {3, 5}}, {"harvestDay", 3}, {"growthDay", 3}});
  SetLevel(g, "Garden", 1);
  Set(g, FacilityOf("Garden"), {{"facilityLevel", 2}});  // upgraded today: the garden is not refreshed
  Call(g, Comp(kGarden), "ClickState");
  Call(g, Comp(kGarden), "ConfirmHarvest");
  EXPECT_EQ(Survivor(g)["backpack"]["foodCount"], 3);
}

TEST(GardenWell, TheHarvestThatReachesUseCountMaxBreaksTheFacility) {
  for (const Producer* p : {&kGarden, &kWell}) {
    SCOPED_TRACE(p->name);
    TestGame g;
    Boot(g);
    views::SetSurvivor(g, {{"backpack", {{"foodCount", 0}, {"waterCount", 0}}}});
    Set(g, Comp(*p), {{"harvests", {4, 6}}, {"harvestDay", 3}, {"growthDay", 5}});
    Set(g, FacilityOf(p->name), {{"useCount", 2}, {"useCountMAX", 3}});
    SetLevel(g, p->name, 1);
    views::MustTap(g, kShelter + p->name + "/State");
    views::MustTap(g, Panel(*p, "HarvestPanel") + "/Box/Confirm");
    std::vector<std::string> sounds = views::Sounds();
    EXPECT_EQ(Survivor(g)["backpack"][p->yieldKey], 4) << "the yield is still added";
    json f = Facilities(g)[p->key];
    EXPECT_EQ(f["facilityLevel"], 0);
    EXPECT_EQ(f["useCount"], 0);
    EXPECT_EQ(f["growthDay"], 0);
    EXPECT_EQ(Toast(g), p->broken);
    EXPECT_TRUE(views::Played(sounds, "DamageVoice"));
    EXPECT_TRUE(views::Played(sounds, p->harvestVoice));
    EXPECT_EQ(StateLabel(g, p->name), p->idle);
    EXPECT_FALSE(g.scene().Find(kShelter + p->name + "/State")->activeSelf());
    EXPECT_TRUE(g.scene().Find(kShelter + p->name + "/Upgrade")->activeSelf());
  }
}

TEST(GardenWell, ShortOfAnyCostPaysNothing) {
  struct Case {
    const Producer* p;
    int food, water, material;
  } cases[] = {
      {&kGarden, 5, 1, 5},  // short of water only
      {&kGarden, 0, 5, 5},
      {&kGarden, 5, 5, 0},
      {&kWell, 5, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.p->name) + " " + std::to_string(c.food) + "/" + std::to_string(c.water) + "/" +
                 std::to_string(c.material));
    TestGame g;
    Boot(g);
    views::SetSurvivor(g,
                       {{"backpack", {{"foodCount", c.food}, {"waterCount", c.water}, {"materialCount", c.material}}}});
    SetLevel(g, c.p->name, 1);
    views::MustTap(g, kShelter + c.p->name + "/State");
    json before = Survivor(g);
    views::Sounds();
    views::MustTap(g, Panel(*c.p, "ExpendPanel") + "/Box/Confirm");
    EXPECT_EQ(views::Sounds(), std::vector<std::string>{"RefuseVoice"}) << "only the refusal is heard";
    EXPECT_EQ(Toast(g), "资源不足");
    EXPECT_EQ(Survivor(g), before);
    EXPECT_TRUE(Shown(g, Panel(*c.p, "ExpendPanel"))) << "the panel stays open";
    EXPECT_EQ(Facilities(g)[c.p->key]["growthDay"], 0);

    views::MustTap(g, Panel(*c.p, "ExpendPanel") + "/Box/Cancel");
    EXPECT_FALSE(Shown(g, Panel(*c.p, "ExpendPanel")));
    EXPECT_EQ(Survivor(g), before);
  }
}

TEST(GardenWell, TheDayEndAdvancesTheShelter) {
  TestGame g;
  Boot(g);
  views::SetSurvivor(g, {{"backpack", {{"foodCount", 9}, {"waterCount", 9}, {"materialCount", 9}}}});
  for (const char* name : {"Garden", "Well", "Trap"}) SetLevel(g, name, 1);
  Start(g, kGarden);
  views::MustTap(g, kShelter + std::string("Trap/State"));
  views::MustTap(g, "Canvas/GameView/TrapExpendPanel/Box/Confirm");
  Call(g, {{"component", "OverDay"}}, "OverThisDay");
  g.Advance(5.0);
  json f = Facilities(g);
  EXPECT_EQ(f["garden"]["growthDay"], 2);
  EXPECT_EQ(f["well"]["growthDay"], 0) << "an idle well does not grow";
  EXPECT_EQ(f["trap"]["probability"], 15) << "the shipped level-1 trap gains 15 a day";
  EXPECT_EQ(StateLabel(g, "Garden"), "生长中");
}
