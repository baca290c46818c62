// Entering events, the choice and finish panels, and resolving choices, on the event fixture tables.
#include <gtest/gtest.h>

#include "EventsTestUtil.h"
#include "Sim.h"
#include "data/LoadChoiceData.h"

using evtest::EvGame;
using nlohmann::json;

// ---- entering an event -------------------------------------------------------

namespace {

// One way into an event: card picks EnterCard, otherwise Enter is used and cardName stays empty.
// The survivor is set before the event is entered, since its id and injury shape the amounts.
struct EntryCase {
  const char* name;
  bool card;
  json survivor;
  int event;
  const char* cardName;
  // The key "time" is read from the survivor itself, the other keys from its backpack.
  json counts;  // backpack keys and time after entering
  // An empty array skips the panel check altogether; it does not claim that the panel has no rows.
  json items;   // finish panel rows
};

}  // namespace

TEST(EnterEvent, CardAndFirstEventPathsAdjustAndApplyDifferently) {
  // The survivor starts with 3 food and 3 water. Event 301 draws food -3, water +5 and material
  // +3. For survivor 2 at injury level 2 the card path gives material 3 x 1.5 = 4.5 -> 4, then 4 x
  // 0.6 = 2.4 -> 2; water 5 x 0.6 = 3, so 6 held; food 3 x 0.6 = 1.8 -> 2 lost, so 1 held.
  // Rounding comes after each step: 4.5 x 0.6 in one go would give 3 material.
  const EntryCase cases[] = {
      {"card, survivor 2, type 2: material 3 x 1.5 = 4",
       true,
       {{"playerId", 2}},
       301,
       "废车场",
       {{"materialCount", 4}, {"waterCount", 8}, {"foodCount", 0}, {"time", 8}},
       json::parse(R"([{"icon":"Sprites/backpack/food","count":"*3","change":"loss"},
                       {"icon":"Sprites/backpack/water","count":"*5","change":"gain"},
                       {"icon":"Sprites/backpack/material","count":"*4","change":"gain"}])")},
      {"card, injury level 2 scales all but hours",
       true,
       {{"playerId", 2}, {"injured", 2.3}},
       301,
       "废车场",
       {{"materialCount", 2}, {"waterCount", 6}, {"foodCount", 1}, {"time", 8}},
       json::parse(R"([{"icon":"Sprites/backpack/food","count":"*2","change":"loss"},
                       {"icon":"Sprites/backpack/water","count":"*3","change":"gain"},
                       {"icon":"Sprites/backpack/material","count":"*2","change":"gain"}])")},
      {"first event: no survivor adjustment, no injury scaling",
       false,
       {{"playerId", 2}, {"injured", 2.3}},
       301,
       "",
       {{"materialCount", 3}, {"waterCount", 8}, {"foodCount", 0}, {"time", 8}},
       json::parse(R"([{"icon":"Sprites/backpack/food","count":"*3","change":"loss"},
                       {"icon":"Sprites/backpack/water","count":"*5","change":"gain"},
                       {"icon":"Sprites/backpack/material","count":"*3","change":"gain"}])")},
      {"card, survivor 1, type 1: one more of all but hours",
       true,
       {{"playerId", 1}},
       302,
       "垃圾堆",
       {{"foodCount", 2}, {"time", 8}},
       json::array()},
      {"first event, survivor 1: as drawn",
       false,
       {{"playerId", 1}},
       302,
       "",
       {{"foodCount", 1}, {"time", 8}},
       json::array()},
      {"first event honours displayOnly",
       false,
       json::object(),
       303,
       "",
       {{"foodCount", 3}},
       json::parse(R"([{"icon":"Sprites/backpack/food","count":"*4","change":"gain"}])")},
      {"a card applies a displayOnly row anyway",
       true,
       json::object(),
       303,
       "橱窗",
       {{"foodCount", 7}},
       json::parse(R"([{"icon":"Sprites/backpack/food","count":"*4","change":"gain"}])")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, so that amounts from one entry do not add to the next.
    EvGame e;
    e.SetSurvivor(c.survivor);
    if (c.card)
      e.EnterCard(c.event, c.cardName);
    else
      e.Enter(c.event);
    json s = e.Survivor();
    for (auto& [k, v] : c.counts.items()) EXPECT_EQ(k == "time" ? s["time"] : s["backpack"][k], v) << k;
    json p = e.Panel();
    if (!c.items.empty()) {
      EXPECT_EQ(p["view"], "finish");
      EXPECT_EQ(p["items"], c.items);
    }
  }
}

// A card applies each amount as it is drawn, so an injury earlier in the row scales the
// amounts after it; a button draws the whole row at the injury of the tap.
TEST(EnterEvent, ACardsEarlierInjuryScalesItsLaterAmounts) {
  auto& rows = LoadChoiceData::getInstance().dbDictionary;
  // Rewrites a row of the shared choice table to hurt first and feed second. The row is copied,
  // changed and put back under its own id, and this has to happen before the row is applied.
  auto hurtThenFood = [&](int id) {
    auto row = rows.at(id);
    row.dataChangeType = "1001|3";
    // Equal ends leave nothing to chance: code 1001 adds exactly 2 to the injury and code 3 adds 5
    // food before scaling.
    row.dataChangeValue = "2~2|5~5";
    rows.insert_or_assign(id, row);
  };
  {
    EvGame e;
    hurtThenFood(3010);  // type 2, entered from the card of event 301
    e.EnterCard(301, "废车场");
    EXPECT_EQ(e.Survivor()["injured"], 2.0);
    EXPECT_EQ(e.Count("foodCount"), 6) << "3 + 5 x 0.6 (injury level 2 once the first amount is in)";
  }
  {
    EvGame e;
    hurtThenFood(4014);  // type 2, reached by the button "拾荒" of event 401
    e.Enter(401);
    e.MustTap("拾荒");
    EXPECT_EQ(e.Survivor()["injured"], 2.0);
    EXPECT_EQ(e.Count("foodCount"), 8) << "3 + 5: the row was drawn at injury level 0";
  }
}

// A condition changes where a button leads, not its label. The gun moves the left button from 3043
// to 3041 on both paths, while buff 2003 moves the right one from 3044 to 3042 only when the event
// is entered by its card.
TEST(EnterEvent, ButtonConditionsDependOnThePath) {
  struct Case {
    const char* name;
    bool card;
    json survivor;
    // Each entry is the button's label, a colon and the choice row it leads to.
    std::vector<std::string> buttons;
  } cases[] = {
      {"no condition holds", true, json::object(), {"左边的路:3043", "右边的路:3044"}},
      {"a gun switches on the card path", true, {{"backpack", {{"gunCount", 1}}}}, {"左边的路:3041", "右边的路:3044"}},
      {"and on the first-event path", false, {{"backpack", {{"gunCount", 1}}}}, {"左边的路:3041", "右边的路:3044"}},
      {"buff 2003 switches on the card path", true, {{"buffs", {2003}}}, {"左边的路:3043", "右边的路:3042"}},
      {"but not for a first event", false, {{"buffs", {2003}}}, {"左边的路:3043", "右边的路:3044"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EvGame e;
    e.SetSurvivor(c.survivor);
    if (c.card)
      e.EnterCard(304, "岔路口");
    else
      e.Enter(304);
    EXPECT_EQ(e.Panel()["view"], "choice");
    EXPECT_EQ(e.Buttons(), c.buttons);
  }
}

TEST(EnterEvent, TheEnteredCardVanishesStaysTappableAndIsMarkedDone) {
  EvGame e;
  // Two cards of the same event are laid out, so the test can tell marking one card from marking
  // every card with that event id.
  e.Board("GenOneEvent", {305});
  e.Board("GenOneEvent", {305});
  e.g.Cmd(R"({"cmd":"frames","n":1})");
  json before = e.Survivor();
  e.MustTap("小巷");
  json p = e.Panel();
  EXPECT_EQ(p["view"], "choice");
  EXPECT_EQ(p["title"], "小巷");
  EXPECT_EQ(p["description"], "小巷里很安静。");
  EXPECT_EQ(p["items"], json::array());
  EXPECT_EQ(e.Survivor(), before) << "a first code of 0 changes nothing";
  EXPECT_EQ(e.Journal(), std::vector<std::string>{"今天什么也没有发生。"});
  json cards = e.BoardState()["cards"];
  // The tapped card is hidden by its alpha alone. The redraw further down brings it back to 1, now
  // with its Done mark.
  EXPECT_EQ(cards[0]["alpha"], 0.0);
  EXPECT_TRUE(cards[0]["isDone"].get<bool>()) << "overEvent marks the first card of that event";
  EXPECT_FALSE(cards[1]["isDone"].get<bool>());
  json card = e.g.Cmd(R"({"cmd":"get","target":{"component":"EventController"}})")["fields"];
  EXPECT_FALSE(card["Done"]["active"].get<bool>()) << "not redrawn until the board is";
  // The background closes the panels and redraws the board (the panel covers the screen's centre,
  // where the driver would tap, so its tap operation is called).
  e.Call({{"path", "Canvas/GameView/PanelBG"}}, "Click");
  p = e.Panel();
  EXPECT_TRUE(p["view"].is_null());
  cards = e.BoardState()["cards"];
  EXPECT_EQ(cards[0]["alpha"], 1.0);
  card = e.g.Cmd(R"({"cmd":"get","target":{"component":"EventController"}})")["fields"];
  EXPECT_TRUE(card["Done"]["active"].get<bool>());
  // The data said done earlier; here the drawn board is asked, where the children stand in the
  // order of the cards.
  json board = e.g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/Board/Events"}})")["object"];
  EXPECT_FALSE(board["children"][0]["takesInput"].get<bool>()) << "a done card takes no taps";
  EXPECT_TRUE(board["children"][1]["takesInput"].get<bool>());
}

TEST(EnterEvent, DanglingIdsAreLoggedAndOpenNothing) {
  EvGame e;
  e.Enter(9999);
  EXPECT_TRUE(e.Panel()["view"].is_null());
  // A card for an event the table lost, and an event naming a lost choice row.
  e.Board("GenOneEvent", {9999});
  // The new row is a copy of a working event with only its id, name and openEvent changed, so the
  // lost choice 8888 is the one thing that can stop it.
  auto& events = LoadEventData::getInstance().dbDictionary;
  auto row = events.at(101);
  row.id = 777;
  row.name = "断线";
  row.openEvent = 8888;
  events.insert_or_assign(777, row);
  // Both ways in are tried, because the card and the first event reach the choice row by different
  // paths.
  e.EnterCard(777, "断线");
  e.Enter(777);
  EXPECT_TRUE(e.Panel()["view"].is_null());
  EXPECT_TRUE(e.LoggedContaining("opens choice 8888, which does not exist"));
  EXPECT_TRUE(e.LoggedContaining("card for event 9999"));
}

// ---- the panels ----------------------------------------------------------------

namespace {

using Texts = std::vector<std::string>;
// Opens a panel directly, without an event. Type 1 is the choice panel, 2 the finish panel, 3
// leaves the views and 0 closes them. Labels pair with targets by position, change holds pairs of
// code and amount, and row names the choice row whose journal text and overEvent take effect.
json TurnInterface(EvGame& e, const std::string& title, int type, const Texts& labels, const json& change,
                   const Texts& targets, int row) {
  return e.Call({{"tag", "Canvas"}, {"component", "ChoiceController"}}, "TurnInterface",
                {title, type, "描述", labels, change, targets, row});
}

}  // namespace

TEST(ChoicePanel, FinishPanelRowsInTheirFixedOrder) {
  EvGame e;
  e.SetSurvivor({{"backpack", {{"foodCount", 15}, {"waterCount", 5}, {"bandageCount", 0}}}});
  // The pairs are out of order, yet the rows come out in the panel's own order, with the shares
  // last. Code 103 is a percentage of what code 3 counts, and 104 and 107 relate to 4 and 7
  // likewise. Codes 1, 2, 1001, 9001 and 42 give no row.
  json change = json::parse(
      "[[12,1],[6,2],[7,-3],[3,-4],[4,5],[5,6],[8,1],[9,1],[10,1],[11,1],[107,50],[104,50],[103,50],[1,1],[2,3],"
      "[1001,1],[9001,2],[42,7]]");
  TurnInterface(e, "结算", 2, {"好"}, change, {"2"}, 2);
  json p = e.Panel();
  EXPECT_EQ(p["view"], "finish");
  EXPECT_EQ(p["title"], "结算");
  std::vector<std::string> rows;
  // The 17 characters cut off are the common prefix "Sprites/backpack/", which leaves entries such
  // as "food*4".
  for (auto& r : p["items"]) rows.push_back(r["icon"].get<std::string>().substr(17) + r["count"].get<std::string>());
  EXPECT_EQ(rows, (std::vector<std::string>{"food*4", "water*5", "medicine*6", "bandage*3", "material*2", "gun*1",
                                            "manual*1", "gloves*1", "lantern*1", "manual2*1", "food*8", "water*2"}))
      << "50% of 15 food is 7.5 -> 8, of 5 water 2.5 -> 2, of 0 bandages no row";
  EXPECT_EQ(e.Buttons(), std::vector<std::string>{"好:2"});

  // An amount of 0 and the code 9001 give no row, and the rows of the panel before are gone.
  TurnInterface(e, "结算", 2, {"好"}, json::parse("[[3,-2],[6,0],[9001,5]]"), {"2"}, 2);
  EXPECT_EQ(e.Panel()["items"], json::parse(R"([{"icon":"Sprites/backpack/food","count":"*2","change":"loss"}])"));
}

// A count never carries its sign ("*1" either way): the row's red minus or green plus says which it is.
TEST(ChoicePanel, FinishPanelRowsMarkLossesApartFromGains) {
  EvGame e;
  // Half of these amounts is a whole number: -50 on code 103 takes 5 of 10 food, and 50 on code
  // 104 adds 2 to 4 water.
  e.SetSurvivor({{"backpack", {{"foodCount", 10}, {"waterCount", 4}}}});
  // "求她匀一盒药给我（食物-1）": one food given, one medicine received; then shares of what is held.
  TurnInterface(e, "药店", 2, {"好"}, json::parse("[[3,-1],[5,1],[103,-50],[104,50]]"), {"2"}, 2);
  std::vector<std::string> rows;
  // The named copy outlives the loop; a reference into a temporary JSON value in the loop's range
  // would not.
  json panel = e.Panel();
  for (auto& r : panel["items"]) rows.push_back(r["count"].get<std::string>() + " " + r["change"].get<std::string>());
  EXPECT_EQ(rows, (std::vector<std::string>{"*1 loss", "*1 gain", "*5 loss", "*2 gain"}));

  // The panel's change text is only a report, so the row objects themselves are checked for the
  // mark a player sees.
  json items = e.g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/FinishPanel/Items"}})")["object"]["children"];
  // An assertion that stops the test, because the rows are indexed below.
  ASSERT_EQ(items.size(), 4u);
  // Looks among the row's direct children for one whose path ends in the name. A child that is not
  // there reads as inactive, so each check also asks for the opposite mark to be on.
  auto mark = [](const json& row, const char* name) {
    for (auto& c : row["children"])
      if (c["path"].get<std::string>().ends_with(std::string("/") + name)) return c["active"].get<bool>();
    return false;
  };
  EXPECT_TRUE(mark(items[0], "Loss") && !mark(items[0], "Gain")) << "the food given away shows the minus";
  EXPECT_TRUE(mark(items[1], "Gain") && !mark(items[1], "Loss")) << "the medicine received shows the plus";
}

TEST(ChoicePanel, PanelTypesShowCloseOrLeaveTheViews) {
  EvGame e;
  // Drops the sounds played so far, so the state read after the panel opens holds only the sound
  // of that panel.
  plat::Audio::TakePlayed();
  TurnInterface(e, "一", 1, {"甲", "乙", "丙"}, json::array(), {"3041", "3042", "3043"}, 2);
  json st = e.State();
  EXPECT_EQ(st["panel"]["view"], "choice");
  EXPECT_EQ(st["panel"]["title"], "一");
  EXPECT_EQ(st["panel"]["description"], "描述");
  EXPECT_EQ(st["panel"]["buttons"].size(), 3u);
  ASSERT_EQ(st["sounds"].size(), 1u);
  EXPECT_EQ(st["sounds"][0]["source"], "EnterEvent");

  TurnInterface(e, "一", 1, {"甲", "乙"}, json::array(), {"3041", "3042"}, 2);
  EXPECT_EQ(e.Buttons(), (std::vector<std::string>{"甲:3041", "乙:3042"})) << "the old buttons are gone";

  // Type 3 leaves the views, but the row's record and overEvent still act.
  e.Board("GenOneEvent", {305});
  TurnInterface(e, "三", 3, Texts{}, json::array(), Texts{}, 3060);
  // The title is still that of the type 1 panel opened before, although the call passed another
  // one.
  EXPECT_EQ(e.Panel()["view"], "choice");
  EXPECT_EQ(e.Panel()["title"], "一");
  EXPECT_TRUE(e.BoardState()["cards"][0]["isDone"].get<bool>());
  EXPECT_EQ(e.Journal(), std::vector<std::string>{"钟楼的钟又响了。"});

  // Reading the state also takes the sounds out. Without this read, the sound of the second choice
  // panel would turn up in the check that the finish panel is silent.
  st = e.State();
  TurnInterface(e, "二", 2, {"好"}, json::array(), {"2"}, 2);
  st = e.State();
  EXPECT_EQ(st["panel"]["view"], "finish");
  EXPECT_EQ(st["sounds"], json::array()) << "the finish panel plays no sound";

  // Type 0 closes everything and redraws the cards; its journal text is still written.
  TurnInterface(e, "", 0, Texts{}, json::array(), Texts{}, 3050);
  st = e.State();
  EXPECT_TRUE(st["panel"]["view"].is_null());
  // The background is put away by scaling it to 0, so its scale is what tells that it is closed.
  EXPECT_EQ(e.g.scene().Find("Canvas/GameView/PanelBG")->localScale().x, 0.f);
  EXPECT_EQ(st["journal"].size(), 2u);
}

TEST(ChoicePanel, OverEventWithoutACardMarksNothing) {
  EvGame e;
  // The only card is for event 101, which is not the event that row 3050 ends.
  e.Board("GenOneEvent", {101});
  TurnInterface(e, "", 0, Texts{}, json::array(), Texts{}, 3050);
  EXPECT_FALSE(e.BoardState()["cards"][0]["isDone"].get<bool>());
}

// ---- resolving a choice ---------------------------------------------------------

TEST(Resolution, RefusalsTellWhyAndChangeNothing) {
  // "出门" costs 3 food, and survivor 1's bonus of one brings that down to 2. Holding 2 is then
  // enough and holding 1 is not; testing the plain 3 would refuse both.
  struct Case {
    const char* name;
    int event;
    const char* button;
    json survivor;
    const char* toast;  // nullptr = accepted
  } cases[] = {
      {"hours are tested before resources", 401, "赶路", json::object(), "时间不足"},
      {"displayOnly rows are still tested", 401, "花钱", json::object(), "资源不足"},
      {"no treatment below injury 1", 401, "治疗", {{"injured", 0.5}}, "你无需治疗"},
      {"injury 1 can be treated", 401, "治疗", {{"injured", 1.0}}, nullptr},
      {"survivor 1's adjusted spending is what is tested (2 food of 2)",
       402,
       "出门",
       {{"playerId", 1}, {"backpack", {{"foodCount", 2}}}},
       nullptr},
      {"... 2 food of 1", 402, "出门", {{"playerId", 1}, {"backpack", {{"foodCount", 1}}}}, "资源不足"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EvGame e;
    e.SetSurvivor(c.survivor);
    e.Enter(c.event);
    // Taken after entering and before the tap, so the comparison covers the effect of the button
    // alone.
    json before = e.State();
    e.MustTap(c.button);
    json after = e.State();
    if (c.toast) {
      EXPECT_EQ(after["toast"]["text"], c.toast);
      EXPECT_EQ(after["survivor"], before["survivor"]);
      EXPECT_EQ(after["panel"], before["panel"]);
      EXPECT_EQ(after["board"], before["board"]);
    } else {
      // A choice that goes through must change the panel and leave the toast empty.
      EXPECT_NE(after["panel"], before["panel"]);
      EXPECT_EQ(after["toast"]["text"], "");
    }
  }
}

// A step the game refused is told by the toast's count of refusals, never by a toast that fades in: one from
// before (a drink with no water, a day-end note) may still be fading in while a choice that went through
// waits under the black fade with its panel as it was, which reads as a refusal to anyone watching the alpha.
TEST(Resolution, ARefusalIsToldByTheRefusalsCountedNotByAToastFadingIn) {
  // The cases cross two things: whether a toast is already fading in, and whether the tapped
  // choice is refused. Only the second may decide the result.
  struct Case {
    const char* name;
    const char* toastBefore;  // "refusal": a refused drink just before; "note": a toast that refuses nothing
    int event;
    const char* button;
    json survivor;
    bool refused;
  } cases[] = {
      {"a choice under the fade while a refusal's toast still fades in", "refusal", 403, "躲起来", json::object(),
       false},
      {"a choice under the fade while another toast fades in", "note", 403, "躲起来", json::object(), false},
      {"a refused choice over an earlier refusal's toast", "refusal", 401, "赶路", json::object(), true},
      {"a refused choice with no toast before", "", 401, "赶路", json::object(), true},
      {"a choice that went through with no toast", "", 401, "治疗", {{"injured", 1.0}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EvGame e;
    e.SetSurvivor(c.survivor);
    e.Enter(c.event);
    const std::string before(c.toastBefore);
    if (before == "refusal") {
      // Drinking with no water is refused, which raises the count of refusals before the choice
      // under test is tapped.
      e.SetSurvivor({{"backpack", {{"waterCount", 0}}}});
      e.Call({{"component", "PlayerInformation"}}, "Drink");
    } else if (before == "note") {
      e.Call({{"component", "Tips"}}, "Display", {"已自动保存"});
    }
    // A short step leaves the earlier toast partly faded in, with its alpha still rising through
    // the tap.
    e.g.Advance(0.05);
    // The baseline is read after the earlier toast, so a refused drink is already in it and does
    // not count against the choice.
    json st = e.State();
    e.MustTap(c.button);
    json right = e.State();  // in the tap's own frame: a refusal is told at once
    e.g.Advance(0.05);
    json after = e.State();
    EXPECT_EQ(RefusedBetween(st["toast"], right["toast"]), c.refused);
    EXPECT_EQ(RefusedBetween(st["toast"], after["toast"]), c.refused);
    // A refusal shows one toast and raises the count by 1; a choice that went through shows none.
    EXPECT_EQ(after["toast"]["shown"].get<int>() - st["toast"]["shown"].get<int>(), c.refused ? 1 : 0)
        << "every toast shown is counted, a refusal's too";
    // Here the alpha rises although nothing was refused, and the panel has not changed yet, so
    // neither can be read as the sign of a refusal.
    if (!before.empty() && !c.refused) {
      EXPECT_GT(after["toast"]["alpha"].get<double>(), st["toast"]["alpha"].get<double>())
          << "the toast from before still fades in";
      EXPECT_EQ(after["panel"], st["panel"]) << "the choice's outcome waits under the fade";
    }
  }
}

TEST(Resolution, AdjustmentsShowOnTheNextPanel) {
  {
    EvGame e;
    // An injury of 1.7 counts as level 1 with the factor 0.8: the fraction is dropped, not rounded
    // up to level 2.
    e.SetSurvivor({{"playerId", 2}, {"injured", 1.7}});
    e.Enter(401);
    e.MustTap("拾荒");
    EXPECT_EQ(e.Count("materialCount"), 3) << "3 x 1.5 = 4.5 -> 4; injury 1: 4 x 0.8 = 3.2 -> 3";
    json p = e.Panel();
    EXPECT_EQ(p["view"], "finish");
    EXPECT_EQ(p["title"], "桥头") << "the title is the row's own event";
    EXPECT_EQ(p["items"], json::parse(R"([{"icon":"Sprites/backpack/material","count":"*3","change":"gain"}])"));
    EXPECT_TRUE(e.Logged("提高了材料的获取"));
  }
  {
    EvGame e;
    e.SetSurvivor({{"playerId", 1}});
    e.Enter(402);
    e.MustTap("出门");
    EXPECT_EQ(e.Count("foodCount"), 1) << "-3 + 1";
    EXPECT_EQ(e.Survivor()["time"], 8) << "hours get no bonus";
    // The panel shows the 2 food really spent, not the 3 in the row.
    EXPECT_EQ(e.Panel()["items"], json::parse(R"([{"icon":"Sprites/backpack/food","count":"*2","change":"loss"}])"));
  }
}

TEST(Resolution, ImmediateEffectsOpenEndLogAndPlay) {
  EvGame e;
  e.Enter(402);
  // Entering the event opened a choice panel, which plays its own sound. Taking it out here leaves
  // only the sounds of the tap.
  plat::Audio::TakePlayed();
  e.MustTap("开路");
  json st = e.State();
  EXPECT_TRUE(st["panel"]["view"].is_null());
  EXPECT_EQ(st["board"]["openEvents"], json::array({141}));
  EXPECT_EQ(st["board"]["endEventIds"], json::array({142}));
  EXPECT_TRUE(e.Logged("终结了事件142"));
  EXPECT_EQ(st["journal"], json::array({"我打开了一条路。"}));
  // The order of the list matters to the comparison, and only the choice's own sound carries a
  // delay, 0.5.
  EXPECT_EQ(st["sounds"], json::parse(R"([{"source":"ChooseVoice","clip":"Voices/ui/choose","delay":0.0,"volume":1.0},
                                          {"source":"Write","clip":"Voices/ui/write","delay":0.0,"volume":1.0},
                                          {"source":"SoundEffect","clip":"Voices/soundEffect/door","delay":0.5,"volume":1.0}])"))
      << "the tap's tick, the journal line's writing sound, then the choice's own";

  // This row opens event 231 into openPostEvents, a list apart from the openEvents that "开路"
  // filled with 141.
  e.Enter(402);
  e.MustTap("开门");
  EXPECT_EQ(e.BoardState()["openPostEvents"], json::array({231}));
  EXPECT_TRUE(e.Logged("zengjiale231"));

  // An ended event never comes back to the board, opened or not.
  e.SetSurvivor({{"day", 5}});
  // One board without event 142 would show little, so the draw is repeated on a day when other
  // events can fill it.
  for (int i = 0; i < 5; ++i) {
    e.Board("GenEvents");
    for (int id : e.Cards()) EXPECT_NE(id, 142);
  }
}

// The wanted day D is 7, day 5 plus a delay of 2. While the day is taken, the probe moves on by 1,
// then 2, then 3, which gives 7, 8, 10 and 13. Day 9 is therefore passed over even when it is
// free.
TEST(Resolution, SchedulingProbesTriangularDays) {
  struct Case {
    const char* name;
    // Pairs of day and event id that already hold a day.
    json taken;
    int day;
  } cases[] = {
      {"D is free", json::array(), 7},
      {"D taken: D+1", json::parse("[[7,1]]"), 8},
      {"D, D+1 taken: D+3, never D+2", json::parse("[[7,1],[8,1]]"), 10},
      {"D, D+1, D+3 taken: D+6", json::parse("[[7,1],[8,1],[10,1],[9,1]]"), 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EvGame e;
    e.SetSurvivor({{"day", 5}});
    e.SetBoard({{"postEvents", c.taken}});
    e.Enter(402);
    e.MustTap("约定");
    json post = e.BoardState()["postEvents"];
    // The list must grow by exactly one: a taken day keeps its event, and the new pair goes to the
    // end.
    ASSERT_EQ(post.size(), c.taken.size() + 1);
    EXPECT_EQ(post.back(), json::array({c.day, 202}));
  }
}

TEST(Resolution, AScheduledEventIsALaterDaysFirstEvent) {
  EvGame e;
  e.SetSurvivor({{"day", 5}});
  e.Enter(402);
  e.MustTap("约定");
  // Jumps straight to the scheduled day instead of playing through the days between.
  e.SetSurvivor({{"day", 7}});
  e.Board("GenFirstEvent");
  EXPECT_EQ(e.BoardState()["firstEventId"], 202);
  // Any type but 1 and 2 is scheduled even with delay 0.
  e.Enter(403);
  // Delay 0 aims at day 7 itself. The entry for 202 stays in the list after it was picked as first
  // event, so the probe moves on to day 8.
  e.MustTap("等天亮");
  EXPECT_EQ(e.BoardState()["postEvents"].back(), json::array({8, 501})) << "day 7 holds 202";
}

TEST(Resolution, TransitionDefersEffectsAndTheSound) {
  EvGame e;
  e.Enter(403);
  plat::Audio::TakePlayed();
  // Lines logged while entering the event are dropped, so the later check sees only what the
  // choice wrote.
  e.ClearLog();
  e.MustTap("躲起来");
  json st = e.State();
  // The block starts with the tap itself, while the old choice panel is still standing under the
  // fade.
  EXPECT_TRUE(st["transition"]["blocking"].get<bool>());
  EXPECT_EQ(st["panel"]["view"], "choice");
  e.g.Advance(0.5);
  EXPECT_EQ(e.Count("foodCount"), 3) << "nothing before the screen is covered";
  e.g.Advance(0.55);
  st = e.State();
  EXPECT_EQ(st["survivor"]["backpack"]["foodCount"], 4);
  EXPECT_TRUE(st["panel"]["view"].is_null());
  EXPECT_EQ(st["board"]["openEvents"], json::array({141}));
  EXPECT_EQ(st["board"]["endEventIds"], json::array({142}));
  // The effects are in, but the block holds until the fade-out has ended.
  EXPECT_TRUE(st["transition"]["blocking"].get<bool>());
  EXPECT_EQ(st["sounds"], json::array()) << "the sound waits for the fade-out";
  EXPECT_FALSE(e.LoggedContaining("终结了事件")) << "no log lines under a transition";
  e.g.Advance(1.0);
  st = e.State();
  EXPECT_FALSE(st["transition"]["blocking"].get<bool>());
  EXPECT_EQ(st["transition"]["alpha"], 0.0);
  // The earlier reads have taken all sounds before this point, so this one was played during the
  // last second.
  EXPECT_EQ(st["sounds"],
            json::parse(R"([{"source":"SoundEffect","clip":"Voices/soundEffect/door","delay":0.5,"volume":1.0}])"));
}

TEST(Resolution, BadRowsAreLoggedAndSkipped) {
  EvGame e;
  auto& rows = LoadChoiceData::getInstance().dbDictionary;
  auto bad = rows.at(4016);
  // The id inside the row is kept equal to the key it is stored under.
  bad.id = 7001;
  // The name before the "~" holds a path separator. This one and "sub/door" are both refused, so a
  // sound has to be a plain name.
  bad.soundEffect = "../../secret~0";
  bad.openEvent = "8888~0";
  rows.insert_or_assign(7001, bad);
  auto sep = bad;
  sep.id = 7002;
  sep.soundEffect = "sub/door~0";
  // "0~0" opens nothing, so the sound is the only bad value in row 7002 and its refusal is tested
  // apart from the missing event in 7001.
  sep.openEvent = "0~0";
  rows.insert_or_assign(7002, sep);
  auto entry = rows.at(4020);
  // The first three targets are the two bad rows and a row that does not exist, for the three
  // buttons tapped below.
  entry.turnEvent = "7001|7002|9999|4018";
  rows.insert_or_assign(4020, entry);
  for (const char* button : {"出门", "开路", "开门"}) {
    // The event is entered again for each button, because the tap before may have closed or
    // changed the panel.
    e.Enter(402);
    plat::Audio::TakePlayed();
    e.MustTap(button);
    auto state = e.State();
    // Other sources may play, such as the tick of the tap; only the choice's own sound must be
    // missing.
    for (auto& snd : state["sounds"]) EXPECT_NE(snd["source"], "SoundEffect") << button;
  }
  EXPECT_TRUE(e.LoggedContaining("sound \"../../secret\" refused"));
  EXPECT_TRUE(e.LoggedContaining("sound \"sub/door\" refused"));
  EXPECT_TRUE(e.LoggedContaining("opens event 8888, which does not exist"));
  EXPECT_TRUE(e.LoggedContaining("leads to choice 9999, which does not exist"));
  // Neither the missing event 8888 nor the 0 may end up among the opened events.
  EXPECT_EQ(e.BoardState()["openEvents"], json::array());
}
