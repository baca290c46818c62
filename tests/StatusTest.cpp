// The status panel redrawn from the survivor: labels, the indicator tables, signs and the developer keys.
#include <gtest/gtest.h>

#include <set>

#include "ViewTestUtil.h"

using nlohmann::json;
using views::SetSurvivor;

namespace {

// Gathers the names under status.active into a set, so a comparison ignores the order in which the
// panel lists them but still fails on a missing or extra sign.
std::set<std::string> ActiveSigns(TestGame& g) {
  std::set<std::string> out;
  json active = g.State()["status"]["active"];
  for (auto& n : active) out.insert(n.get<std::string>());
  return out;
}

// A survivor with nothing to show: no conditions, no items, no automatic switches.
const json kQuiet = {
    {"hungry", 0},
    {"thirsty", 0},
    {"injured", 0.0},
    {"sick", 0.0},
    {"hasWounded", false},
    {"ifBandageWound", false},
    {"ifTakeMedicine", false},
    {"ifAutoEat", false},
    {"ifAutoDrink", false},
    {"backpack", {{"gunCount", 0}, {"manualCount", 0}, {"glovesCount", 0}, {"lanternCount", 0}, {"manual2Count", 0}}}};

// Steps one frame, in which the panel draws itself from the survivor. Changing survivor fields and
// reading the labels or signs needs this call in between.
void Redraw(TestGame& g) { g.Cmd(R"({"cmd":"frames","n":1})"); }

}  // namespace

TEST(Status, LabelsShowCountsHourAndDay) {
  TestGame g;
  g.Boot();
  SetSurvivor(
      g, {{"day", 12},
          {"time", 18},
          {"backpack",
           {{"foodCount", 7}, {"waterCount", 0}, {"medicineCount", -1}, {"materialCount", 25}, {"bandageCount", 2}}}});
  Redraw(g);
  // The whole label object is compared, so an extra or missing label fails as well as a wrong
  // text. Counts are printed as they are: 0 stays "0" and -1 keeps its sign.
  EXPECT_EQ(g.State()["status"]["labels"], (json{{"FoodCount", "7"},
                                                 {"WaterCount", "0"},
                                                 {"MedicineCount", "-1"},
                                                 {"MaterialCount", "25"},
                                                 {"BandageCount", "2"},
                                                 {"CurrentTime", "18点"},
                                                 {"CurrentDay", "第12天"}}));
  // Single digits get no leading zero: hour 6 reads "6点", not "06点".
  SetSurvivor(g, {{"day", 1}, {"time", 6}});
  Redraw(g);
  EXPECT_EQ(g.State()["status"]["labels"]["CurrentTime"], "6点");
  EXPECT_EQ(g.State()["status"]["labels"]["CurrentDay"], "第1天");
}

TEST(Status, IndicatorsFollowTheirTables) {
  TestGame g;
  g.Boot();
  // One row of the tables: the fields laid over kQuiet and the full set of signs expected, so
  // every other sign must be off. Injury and sickness count by whole steps with the fraction
  // dropped: injured 0.6 shows nothing, 1.8 is still Injured_small and 2.0 turns to Injured. A
  // bandage or medicine picks the cure sign of the same step, but at injured 4.0 Dying shows in
  // spite of the bandage.
  struct Case {
    json fields;
    std::set<std::string> active;
  } cases[] = {
      {{{"hungry", 1}}, {"Hungry_full"}},
      {{{"hungry", 2}}, {"Hungry_full"}},
      {{{"hungry", 0}}, {}},
      {{{"hungry", -1}}, {"Hungry"}},
      {{{"hungry", -2}}, {"Hungry_bad"}},
      {{{"thirsty", -1}}, {"Thirsty"}},
      {{{"thirsty", -2}}, {"Thirsty_bad"}},
      {{{"injured", 0.6}}, {}},
      {{{"injured", 1.8}}, {"Injured_small"}},
      {{{"injured", 1.0}, {"ifBandageWound", true}}, {"Injured_samll_cure"}},
      {{{"injured", 2.0}}, {"Injured"}},
      {{{"injured", 2.4}, {"ifBandageWound", true}}, {"Injured_cure"}},
      {{{"injured", 3.0}}, {"Injured_big"}},
      {{{"injured", 3.8}, {"ifBandageWound", true}}, {"Injured_Big_cure"}},
      {{{"injured", 4.0}, {"ifBandageWound", true}}, {"Dying"}},
      {{{"injured", 5.0}}, {"Dying"}},
      {{{"sick", 0.6}, {"ifTakeMedicine", true}}, {}},
      {{{"sick", 1.0}}, {"Sick_small"}},
      {{{"sick", 1.2}, {"ifTakeMedicine", true}}, {"Sick_samll_cure"}},
      {{{"sick", 2.2}}, {"Sick"}},
      {{{"sick", 2.2}, {"ifTakeMedicine", true}}, {"Sick_cure"}},
      {{{"sick", 3.4}}, {"Sick_big"}},
      {{{"sick", 3.4}, {"ifTakeMedicine", true}}, {"Sick_Big_cure"}},
      {{{"sick", 4.0}}, {"Dying"}},
      {{{"sick", 3.8}, {"injured", 1.2}, {"hasWounded", true}}, {"Sick_big", "Injured_small", "Wounded"}},
      {{{"backpack", {{"gunCount", 1}}}}, {"Gun"}},
      {{{"backpack", {{"manualCount", 2}}}}, {"Manual"}},
      {{{"backpack", {{"glovesCount", 1}}}}, {"Gloves"}},
      {{{"backpack", {{"lanternCount", 1}}}}, {"Lantern"}},
      {{{"backpack", {{"lanternCount", -1}}}}, {}},
      {{{"backpack", {{"manual2Count", 1}}}}, {"Manual2"}},
      {{{"ifAutoEat", true}}, {"AutoEatSign"}},
      {{{"ifAutoDrink", true}}, {"AutoDrinkSign"}},
  };
  for (const auto& c : cases) {
    // Each case starts from a drawn quiet state. Without that frame, signs of the case before
    // could be mistaken for this one's.
    SetSurvivor(g, kQuiet);
    Redraw(g);
    // Stops the test at once, since a sign left over here would spoil the comparison below.
    ASSERT_TRUE(ActiveSigns(g).empty());
    SetSurvivor(g, c.fields);
    Redraw(g);
    EXPECT_EQ(ActiveSigns(g), c.active) << c.fields.dump();
  }
}

// 3 (after the fatal meal) and values below -2 are outside the tables: what showed stays.
TEST(Status, ValuesOutsideTheTablesKeepWhatWasShown) {
  TestGame g;
  g.Boot();
  // The survivor drawn first, the change to a value the tables lack, and the signs that must
  // survive it. With hungry 0 before and 3 after, nothing showed, so nothing may appear.
  struct Case {
    json before, after;
    std::set<std::string> active;
  } cases[] = {
      {{{"hungry", -1}}, {{"hungry", 3}}, {"Hungry"}},
      {{{"hungry", 1}}, {{"hungry", -3}}, {"Hungry_full"}},
      {{{"hungry", 0}}, {{"hungry", 3}}, {}},
      {{{"thirsty", -2}}, {{"thirsty", 1}}, {"Thirsty_bad"}},
      {{{"thirsty", -1}}, {{"thirsty", -3}}, {"Thirsty"}},
  };
  for (const auto& c : cases) {
    // Clears the fields of the previous case; the frame after the before values then draws both
    // changes together.
    SetSurvivor(g, kQuiet);
    SetSurvivor(g, c.before);
    Redraw(g);
    SetSurvivor(g, c.after);
    Redraw(g);
    // A second frame shows that the sign stays, not merely that it goes out late.
    Redraw(g);
    EXPECT_EQ(ActiveSigns(g), c.active) << c.before.dump() << " then " << c.after.dump();
  }
}

TEST(Status, DeveloperKeysChangeTheSurvivor) {
  TestGame g;
  g.Boot();
  // A key, the survivor it acts on and the value it must leave. K and J add 1, and the zero floor
  // comes after the addition: injured -3.0 becomes -2.0 and ends at 0, while sick -0.5 becomes
  // 0.5. Key 6 adds 10 at once, so 5 becomes 15.
  struct Case {
    const char* key;
    json before;
    const char* field;  // survivor field or backpack key
    json expected;
  } cases[] = {
      {"K", {{"injured", -3.0}}, "injured", 0.0},
      {"K", {{"injured", 1.5}}, "injured", 2.5},
      {"J", {{"sick", -0.5}}, "sick", 0.5},
      {"J", {{"sick", 2.0}}, "sick", 3.0},
      {"L", {{"hasWounded", false}}, "hasWounded", true},
      {"1", {{"day", 4}}, "day", 5},
      {"2", {{"time", 9}}, "time", 10},
      {"3", {{"backpack", {{"foodCount", 2}}}}, "foodCount", 3},
      {"4", {{"backpack", {{"waterCount", 2}}}}, "waterCount", 3},
      {"5", {{"backpack", {{"medicineCount", 0}}}}, "medicineCount", 1},
      {"6", {{"backpack", {{"materialCount", 5}}}}, "materialCount", 15},
      {"7", {{"backpack", {{"bandageCount", 0}}}}, "bandageCount", 1},
      {"8", {{"backpack", {{"gunCount", 0}}}}, "gunCount", 1},
      {"9", {{"backpack", {{"manualCount", 0}}}}, "manualCount", 1},
      {"0", {{"backpack", {{"manual2Count", 0}}}}, "manual2Count", 1},
  };
  // Survivor values carry over between these cases; that does no harm, as each sets the one field
  // it reads back.
  for (const auto& c : cases) {
    SetSurvivor(g, c.before);
    g.Cmd(json{{"cmd", "key"}, {"key", c.key}});
    g.Cmd(R"({"cmd":"frames","n":1})");
    json s = g.State()["survivor"];
    // Looks in the backpack first, then among the survivor's own fields, so a row needs only the
    // bare name: foodCount is found in the first, day in the second.
    json got = s["backpack"].contains(c.field) ? s["backpack"][c.field] : s[c.field];
    EXPECT_EQ(got, c.expected) << "key " << c.key;
  }
  // The effect shows in the next frame's redraw.
  SetSurvivor(g, {{"day", 7}});
  // The frame that handles the key still shows day 7, because the labels are drawn from the
  // survivor as it was before the press; day 8 appears one frame later.
  g.Cmd(R"({"cmd":"key","key":"1"})");
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(g.State()["status"]["labels"]["CurrentDay"], "第7天");
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(g.State()["status"]["labels"]["CurrentDay"], "第8天");

  SetSurvivor(g, {{"goodAndEvil", -12}});
  g.Cmd(R"({"cmd":"log"})");
  g.Cmd(R"({"cmd":"key","key":"G"})");
  g.Cmd(R"({"cmd":"frames","n":1})");
  json lines = g.Cmd(R"({"cmd":"log"})")["lines"];
  // Compares whole log lines, so G must write the value -12 as a line of its own, not inside a
  // longer message.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "-12"), lines.end()) << lines.dump();
}

// D is the day end's death key as well; here only the panel's share counts: one day more.
TEST(Status, DeveloperKeyDAddsADay) {
  TestGame g;
  g.Boot();
  SetSurvivor(g, {{"day", 3}});
  g.Cmd(R"({"cmd":"key","key":"D"})");
  // One frame is enough for the survivor's day to change, though the label would still lag behind.
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(g.State()["survivor"]["day"], 4);
}

TEST(Status, DeveloperKeysNeedDeveloperMode) {
  TestGame g;
  g.Boot();
  plat::Input::SetDevKeys(false);
  SetSurvivor(g, {{"day", 3}, {"time", 8}});
  g.Cmd(R"({"cmd":"key","key":"1"})");
  g.Cmd(R"({"cmd":"key","key":"2"})");
  g.Cmd(R"({"cmd":"frames","n":1})");
  // The switch is not set through this test's game, so it is turned on again here for the tests
  // that press developer keys. Had the keys worked, day would be 4 and time 9.
  plat::Input::SetDevKeys(true);
  EXPECT_EQ(g.State()["survivor"]["day"], 3);
  EXPECT_EQ(g.State()["survivor"]["time"], 8);
}
