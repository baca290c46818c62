// Facility upgrades on the shipped scene: costs, refusals, the covered upgrade, the icon, buff 2002 and breakdowns.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "FacilityTestUtil.h"
#include "events/EventController.h"

using nlohmann::json;
using namespace shelter;

namespace {

const std::string kUpgradeConfirm = kFacilityPanel + "/Box/Confirm";
// The rows under this list come in a fixed order, material first and hours second, and the tests
// compare them by position.
const std::string kNeedContent = kFacilityPanel + "/Box/NeedContent";

// This goes through the icon, so it fails the test when no upgrade is offered. Where the icon is
// hidden, or the panel is already open, the tests call EnterUpgradeFacilityPanel instead.
void OpenUpgrade(TestGame& g, const std::string& name) { views::MustTap(g, kShelter + name + "/Upgrade"); }

// The names are those of the scene objects, the keys those of the state section. Any name other
// than the first three reads the fence.
int Level(TestGame& g, const std::string& name) {
  return Facilities(g)[name == "Garden" ? "garden"
                       : name == "Trap" ? "trap"
                       : name == "Well" ? "well"
                                        : "fence"]["facilityLevel"];
}

}  // namespace

// Survivor 3 pays 0.8 of the material and half of the hours, each cut down to a whole number: 5
// becomes 4 and 3 becomes 1, so 5 - 4 = 1 material is left and the clock goes from 6 to 7. A need
// of 1 and 1 hour both become 0, which must pass with an empty backpack. Survivor 6 pays the plain
// cost.
TEST(FacilityUpgrade, CostsFollowTheSurvivorAndAreAppliedUnderTheFade) {
  struct Case {
    int playerId, need, hours, material;
    const char *shownMaterial, *shownHours;
    int materialLeft, timeAfter;
  } cases[] = {
      {3, 5, 3, 5, "*4", "*1", 1, 7},  // ×0.8 and ×0.5, truncated
      {6, 5, 3, 5, "*5", "*3", 0, 9},
      {3, 1, 1, 0, "*0", "*0", 0, 6},  // nothing to pay: builds with no material at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("survivor " + std::to_string(c.playerId) + ", needs " + std::to_string(c.need));
    TestGame g;
    Boot(g);
    // Setting the costs here keeps the expected numbers independent of those in the scene. Only
    // the first entry of each list counts, as the garden is at level 0.
    Set(g, FacilityOf("Garden"), {{"needs", {c.need, 8}}, {"needTimes", {c.hours, 3}}});
    views::SetSurvivor(g, {{"playerId", c.playerId}, {"time", 6}, {"backpack", {{"materialCount", c.material}}}});

    OpenUpgrade(g, "Garden");
    EXPECT_TRUE(Shown(g, kFacilityPanel));
    EXPECT_EQ(Rows(g, kNeedContent), (std::vector<std::string>{c.shownMaterial, c.shownHours}));
    EXPECT_EQ(RowIcons(g, kNeedContent),
              (std::vector<std::string>{"Sprites/backpack/material", "Sprites/backpack/time"}));
    EXPECT_EQ(Label(g, kFacilityPanel + "/Box/Desc"), "用废木板围出一块地，种点土豆。");
    EXPECT_EQ(Get(g, {{"component", "FacilityPanel"}})["currentFacility"]["path"], kShelter + "Garden");

    // The sound and the block on input come with the tap, but the cost and the new level wait for
    // the fade. The steps below look at it half a second in, when nothing may have changed, at one
    // second, when everything has, and at two, when input is free again.
    views::MustTap(g, kUpgradeConfirm);
    EXPECT_TRUE(views::Played(views::Sounds(), "RepairVoice"));
    EXPECT_EQ(g.State()["transition"]["blocking"], true);
    EXPECT_FALSE(views::Tap(g, kShelter + "Trap/Upgrade")["ok"].get<bool>()) << "input is blocked while covered";
    g.Advance(0.5);
    EXPECT_EQ(Level(g, "Garden"), 0) << "nothing changes before the screen is covered";
    g.Advance(0.5);
    json s = Survivor(g);
    EXPECT_EQ(Level(g, "Garden"), 1);
    EXPECT_EQ(s["backpack"]["materialCount"], c.materialLeft);
    EXPECT_EQ(s["time"], c.timeAfter);
    EXPECT_FALSE(Shown(g, kFacilityPanel));
    EXPECT_TRUE(g.scene().Find(kShelter + "Garden/State")->activeSelf()) << "a built facility offers its use";
    // The change is made while the screen is covered, so input has to stay blocked until it is
    // uncovered.
    EXPECT_EQ(g.State()["transition"]["blocking"], true);
    g.Advance(1.0);
    EXPECT_EQ(g.State()["transition"], (json{{"alpha", 0.0}, {"blocking", false}}));
  }
}

// The day ends at hour 18, or at 22 with a lantern, and an upgrade may end exactly on that hour:
// 16 + 2 passes and 16 + 3 does not. Material is checked first, so a survivor short of both is
// told only about the material.
TEST(FacilityUpgrade, RefusesShortMaterialBeforeShortHoursAndChangesNothing) {
  struct Case {
    int time, lantern, material, hours;
    const char* toast;  // "" = the upgrade goes through
  } cases[] = {
      {16, 0, 9, 2, ""},                                     // 16 + 2 = 18
      {16, 0, 9, 3, "时间不足"},                             // 19 is past 18
      {20, 1, 9, 2, ""},                                     // a lantern stretches the day to 22
      {20, 1, 9, 3, "时间不足"}, {16, 0, 4, 3, "资源不足"},  // both short: only the material is told
      {6, 0, 4, 2, "资源不足"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("hour " + std::to_string(c.time) + " + " + std::to_string(c.hours) + ", material " +
                 std::to_string(c.material));
    TestGame g;
    Boot(g);
    Set(g, FacilityOf("Garden"), {{"needs", {5, 8}}, {"needTimes", {c.hours, 3}}});
    views::SetSurvivor(g,
                       {{"time", c.time}, {"backpack", {{"materialCount", c.material}, {"lanternCount", c.lantern}}}});
    OpenUpgrade(g, "Garden");
    // Taken after the panel is open, so a difference later on can only come from the confirm tap.
    json before = Survivor(g);
    json garden = g.State()["facilities"]["garden"];
    EXPECT_EQ(garden["upgradeMaterial"], 5);
    EXPECT_EQ(garden["upgradeHours"], c.hours);
    // An empty toast text means the upgrade goes through, so the expected flag is true exactly
    // when the first character is the terminator.
    EXPECT_EQ(garden["canUpgrade"], !*c.toast) << "the section says what the panel will do";
    views::MustTap(g, kUpgradeConfirm);
    if (*c.toast) {
      EXPECT_FALSE(views::Played(views::Sounds(), "RepairVoice"));
      EXPECT_EQ(Toast(g), c.toast);
      // Two seconds is as long as an accepted upgrade takes from tap to free input. Checking
      // sooner could miss a change that is applied late, under the fade.
      g.Advance(2.0);
      EXPECT_EQ(Survivor(g), before);
      EXPECT_EQ(Level(g, "Garden"), 0);
      EXPECT_TRUE(Shown(g, kFacilityPanel)) << "the panel stays open";
      EXPECT_EQ(g.State()["transition"]["blocking"], false);
    } else {
      g.Advance(2.0);
      EXPECT_EQ(Level(g, "Garden"), 1);
      EXPECT_EQ(Survivor(g)["time"], c.time + c.hours) << "no limit applies to the hours added";
      EXPECT_EQ(Survivor(g)["backpack"]["materialCount"], c.material - 5);
    }
  }
}

// The snapshot is taken with the panel open, and the wait is as long as a full fade, so an upgrade
// started by mistake would have been applied by the time of the second snapshot.
TEST(FacilityUpgrade, CancelChangesNothing) {
  TestGame g;
  Boot(g);
  views::SetSurvivor(g, {{"backpack", {{"materialCount", 20}}}});
  OpenUpgrade(g, "Well");
  json before = g.State();
  views::MustTap(g, kFacilityPanel + "/Box/Cancel");
  g.Advance(2.0);
  EXPECT_FALSE(Shown(g, kFacilityPanel));
  json after = g.State();
  EXPECT_EQ(after["survivor"], before["survivor"]);
  EXPECT_EQ(after["facilities"], before["facilities"]);
  EXPECT_EQ(after["transition"]["blocking"], false);
}

// All three fence levels are bought in one game, because the buff must come with the first and not
// be repeated by the later ones.
TEST(FacilityUpgrade, IconDisappearsAtTheTopLevelAndTheFenceGrantsBuff2002Once) {
  TestGame g;
  Boot(g);
  // 50 material covers the three costs, 8 + 12 + 16 = 36, and leaves 14. The lantern moves the
  // last hour to 22, which gives the three upgrades more time within one day.
  views::SetSurvivor(g, {{"backpack", {{"materialCount", 50}, {"lanternCount", 1}}}});
  // These pointers are used throughout the test, so it relies on Refresh switching the objects on
  // and off instead of replacing them.
  plat::GameObject* icon = g.scene().Find(kShelter + "Fence/Upgrade");
  plat::GameObject* sign = g.scene().Find(kShelter + "Fence/State");
  EXPECT_TRUE(icon->activeSelf());
  EXPECT_EQ(icon->GetComponent<plat::Image>()->sprite(), "Sprites/repair");
  EXPECT_FALSE(sign->activeSelf());
  EXPECT_EQ(Survivor(g)["buffs"], json::array()) << "an unbuilt fence gives nothing";

  // The fence's three levels (needs 8, 12, 16 on the shipped scene).
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("fence level " + std::to_string(level));
    OpenUpgrade(g, "Fence");
    views::MustTap(g, kUpgradeConfirm);
    g.Advance(2.0);
    EXPECT_EQ(Level(g, "Fence"), level);
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_EQ(icon->activeSelf(), level < 3);
    if (level < 3) { EXPECT_EQ(icon->GetComponent<plat::Image>()->sprite(), "Sprites/repair"); }
    // The whole list is compared, so a second 2002 would fail here as well as a missing one.
    EXPECT_EQ(Survivor(g)["buffs"], json::array({2002}));
  }
  EXPECT_EQ(Survivor(g)["backpack"]["materialCount"], 50 - 8 - 12 - 16);
  EXPECT_FALSE(views::Tap(g, kShelter + "Fence/Upgrade")["ok"].get<bool>()) << "no upgrade offered at the top";
  // The hidden icon only stops taps. The method needs its own check, since at the top level there
  // is no next cost to show.
  Call(g, FacilityOf("Fence"), "EnterUpgradeFacilityPanel");
  EXPECT_FALSE(Shown(g, kFacilityPanel)) << "nor by calling it: there is no level to offer";

  Call(g, FacilityOf("Fence"), "Refresh");
  EXPECT_EQ(Survivor(g)["buffs"], json::array({2002})) << "refreshing does not add it again";
  // Back at level 0 the sign goes away but the buff stays, so the fence's Refresh can add 2002 and
  // must not be relied on to take it back.
  SetLevel(g, "Fence", 0);
  EXPECT_FALSE(sign->activeSelf());
  EXPECT_EQ(Survivor(g)["buffs"], json::array({2002})) << "refresh never removes the buff";
}

// The grant depends on the facilityId field and not on the object's name. The three others are
// built first, to show that being built is not enough; then the well, still at level 1, is given
// id 4, and its next Refresh adds the buff.
TEST(FacilityUpgrade, OnlyFacilityIdFourGrantsTheBuff) {
  TestGame g;
  Boot(g);
  for (const char* name : {"Garden", "Trap", "Well"}) SetLevel(g, name, 1);
  EXPECT_EQ(Survivor(g)["buffs"], json::array());
  Set(g, FacilityOf("Well"), {{"facilityId", 4}});
  Call(g, FacilityOf("Well"), "Refresh");
  EXPECT_EQ(Survivor(g)["buffs"], json::array({2002}));
}

// With 3 of 4 uses spent, one more harvest is the last. It puts both the level and the use count
// back to 0, so the garden offers its first upgrade again.
TEST(FacilityUpgrade, ABrokenFacilityIsBuiltAgainFromItsFirstCost) {
  TestGame g;
  Boot(g);
  views::SetSurvivor(g, {{"backpack", {{"materialCount", 20}}}});
  SetLevel(g, "Garden", 2);
  Set(g, FacilityOf("Garden"), {{"useCount", 3}, {"useCountMAX", 4}});
  // growthDay has reached harvestDay, so the crop is ready and a tap on the sign leads to the
  // harvest panel.
  Set(g, {{"component", "Garden"}}, {{"growthDay", 4}, {"harvestDay", 4}});
  Call(g, {{"component", "Garden"}}, "Refresh");
  EXPECT_FALSE(g.scene().Find(kShelter + "Garden/Upgrade")->activeSelf()) << "level 2 is the garden's top";

  views::MustTap(g, kShelter + "Garden/State");
  views::MustTap(g, "Canvas/GameView/GardenHarvestPanel/Box/Confirm");
  json garden = Facilities(g)["garden"];
  EXPECT_EQ(garden["facilityLevel"], 0);
  EXPECT_EQ(garden["useCount"], 0);
  EXPECT_FALSE(g.scene().Find(kShelter + "Garden/State")->activeSelf());
  plat::GameObject* icon = g.scene().Find(kShelter + "Garden/Upgrade");
  EXPECT_TRUE(icon->activeSelf());
  EXPECT_EQ(icon->GetComponent<plat::Image>()->sprite(), "Sprites/repair");

  OpenUpgrade(g, "Garden");
  EXPECT_EQ(Rows(g, kNeedContent), (std::vector<std::string>{"*5", "*2"})) << "needs[0] and needTimes[0] again";
  views::MustTap(g, kUpgradeConfirm);
  g.Advance(2.0);
  EXPECT_EQ(Level(g, "Garden"), 1);
  // The rebuild costs the full 5 again: 20 - 5 = 15.
  EXPECT_EQ(Survivor(g)["backpack"]["materialCount"], 15);
}

// The costs are checked against the facility's own methods and then removed, so that changing the
// numbers in the scene doesn't break the test. What remains is compared as a whole object, so a
// key added to a section must be added here too.
TEST(FacilityUpgrade, StateSectionListsTheFourFacilities) {
  TestGame g;
  Boot(g);
  json f = Facilities(g);
  // The next level's cost is the facility's own, and nothing can be built with the empty backpack of a new game.
  for (const char* name : {"Fence", "Garden", "Well", "Trap"}) {
    SCOPED_TRACE(name);
    std::string key(name);
    // The state keys are the object names with a small first letter, so "Fence" is found under
    // "fence".
    key[0] = static_cast<char>(std::tolower(key[0]));
    json& one = f[key];
    EXPECT_EQ(one["upgradeMaterial"], Call(g, FacilityOf(name), "MaterialCost"));
    EXPECT_EQ(one["upgradeHours"], Call(g, FacilityOf(name), "HoursCost"));
    EXPECT_GT(one["upgradeMaterial"].get<int>(), 0);
    EXPECT_EQ(one["canUpgrade"], false);
    // one is a reference into f, so erasing here also shortens the sections compared below.
    for (const char* k : {"upgradeMaterial", "upgradeHours", "canUpgrade"}) one.erase(k);
  }
  json common = {{"facilityLevel", 0}, {"useCount", 0}, {"isUsing", false}};
  EXPECT_EQ(f["fence"], common);
  json garden = common, well = common, trap = common;
  garden["growthDay"] = 0;
  well["growthDay"] = 0;
  trap["state"] = 0;
  trap["probability"] = 0;
  EXPECT_EQ(f["garden"], garden);
  EXPECT_EQ(f["well"], well);
  EXPECT_EQ(f["trap"], trap);
}

// The cards are put out of step with their state by hand, since an upgrade doesn't alter them
// otherwise. Alpha back at 1 and a visible done mark on each card then show that the redraw
// reached them all.
TEST(FacilityUpgrade, TheUpgradeRedrawsEveryEventCard) {
  TestGame g;
  Boot(g);
  // Cards have to be on the board before the upgrade, or the loops below would have nothing to
  // check.
  Call(g, {{"component", "Events"}}, "GenEvents");
  plat::GameObject* board = g.scene().Find("Canvas/GameView/Board/Events");
  ASSERT_FALSE(board->children().empty()) << "the shipped day-1 board draws at least one card";
  // Cards whose view lags their state: the redraw after the upgrade must bring each in line.
  for (plat::GameObject* card : board->children()) {
    card->GetComponent<plat::CanvasGroup>()->SetAlpha(0.f);
    // Only the field is set and nothing is refreshed, so the done mark is still out of date until
    // the upgrade redraws the card.
    card->GetComponent<EventController>()->isDone = true;
  }
  views::SetSurvivor(g, {{"backpack", {{"materialCount", 10}}}});
  OpenUpgrade(g, "Trap");
  views::MustTap(g, kUpgradeConfirm);
  // One second is enough, because the change is applied once the screen is covered; the fade out
  // again doesn't matter here.
  g.Advance(1.0);
  for (plat::GameObject* card : board->children()) {
    SCOPED_TRACE(card->name);
    EXPECT_EQ(card->GetComponent<plat::CanvasGroup>()->alpha(), 1.f);
    auto* ec = card->GetComponent<EventController>();
    ASSERT_NE(ec->Done, nullptr);
    EXPECT_TRUE(ec->Done->activeSelf());
  }
}

// The rows are rebuilt only when their texts would differ, whichever facility is shown. The garden
// and the well get equal costs so that switching between them must keep the rows.
TEST(FacilityUpgrade, ThePanelKeepsItsRowsWhileTheyShowTheSameAndBuildsThemAgainWhenNot) {
  TestGame g;
  Boot(g);
  Set(g, FacilityOf("Garden"), {{"needs", {5, 8}}, {"needTimes", {3, 3}}});
  Set(g, FacilityOf("Well"), {{"needs", {5, 8}}, {"needTimes", {3, 3}}});
  // 2 material against a cost of 5 makes the first step's confirm a refusal, which leaves the
  // panel open.
  views::SetSurvivor(g, {{"backpack", {{"materialCount", 2}}}});
  plat::GameObject* list = g.scene().Find(kNeedContent);
  ASSERT_NE(list, nullptr);
  OpenUpgrade(g, "Garden");
  // A copy of the row pointers and not a reference, as the list itself changes when rows are
  // rebuilt.
  const std::vector<plat::GameObject*> first = list->children();
  ASSERT_EQ(first.size(), 2u);

  // The steps run in order on one game, and each starts from the panel and the costs the one
  // before it left.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> rows;
    bool kept;  // the same row objects as the first opening's
  } steps[] = {
      {"a refused upgrade", [&] { views::MustTap(g, kUpgradeConfirm); }, {"*5", "*3"}, true},
      {"closed and opened again",
       [&] {
         views::MustTap(g, kFacilityPanel + "/Box/Cancel");
         OpenUpgrade(g, "Garden");
       },
       {"*5", "*3"},
       true},
      {"another facility of the same cost",
       [&] { Call(g, FacilityOf("Well"), "EnterUpgradeFacilityPanel"); },
       {"*5", "*3"},
       true},
      {"a dearer level",
       [&] {
         // Only needs changes, so the hours row reads the same as before, yet both texts together
         // decide and the rows are built again.
         Set(g, FacilityOf("Garden"), {{"needs", {7, 8}}});
         Call(g, FacilityOf("Garden"), "EnterUpgradeFacilityPanel");
       },
       {"*7", "*3"},
       false},
      {"the cheap builder's halved hours",
       [&] {
         // The garden still needs 7 material and 3 hours from the step before. Survivor 3 pays 5.6
         // and 1.5, cut down to 5 and 1.
         views::SetSurvivor(g, {{"playerId", 3}});
         Call(g, FacilityOf("Garden"), "EnterUpgradeFacilityPanel");
       },
       {"*5", "*1"},
       false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    g.Advance(0.1);
    EXPECT_EQ(Rows(g, kNeedContent), s.rows);
    // Comparing the pointers tells kept rows from new ones with the same text.
    EXPECT_EQ(list->children() == first, s.kept);
    // In that step the panel belongs to the well, so the garden's section is not what it shows.
    if (std::string(s.what) != "another facility of the same cost") {
      json garden = g.State()["facilities"]["garden"];
      EXPECT_EQ("*" + garden["upgradeMaterial"].dump(), s.rows[0]) << "the section's cost is the panel's";
      EXPECT_EQ("*" + garden["upgradeHours"].dump(), s.rows[1]);
    }
    // This must stop the test on a wrong count, because the first row is used below without a null
    // check.
    ASSERT_EQ(list->childCount(), 2u);
    // Without its leading "*" the text is the bare number, so for "*5" the row's description has
    // to end in "5".
    const std::string count = s.rows[0].substr(1);
    EXPECT_EQ(list->GetChild(0)->describe.substr(list->GetChild(0)->describe.size() - count.size()), count)
        << "the row is read with the count it shows";
  }
}
