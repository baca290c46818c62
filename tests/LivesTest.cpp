// Deaths that tell their cause, and the record of past lives with its endings gallery, played
// through the driver on the shipped scene.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "DriverTestUtil.h"
#include "ViewTestUtil.h"

using nlohmann::json;
using views::MustTap;

namespace {

bool Has(const json& list, const char* name) {
  for (const auto& v : list)
    if (v == name) return true;
  return false;
}

json Lives(TestGame& g) { return g.Cmd(R"({"cmd":"state","only":["lives"]})")["state"]["lives"]; }

json Stored(TestGame& g, const char* key) {
  json v = g.Cmd(json{{"cmd", "prefs"}, {"op", "get"}, {"key", key}})["value"];
  return v.is_null() ? v : json::parse(v.get<std::string>());
}

// Day 1 of a new game, nothing open, random sickness off.
void Day1(TestGame& g, int playerId = 1) {
  views::StartDay1(g, playerId);
  g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click"})");
  g.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
  g.Advance(0.2);
}

}  // namespace

// Each cause of death: what the note under "你没能幸存" says, and what the record counts.
TEST(Lives, EveryDeathTellsItsCauseTheDayAndTheSurvivorsWords) {
  struct Case {
    const char* cause;
    std::function<void(TestGame&)> kill;
    const char* causeText;  // nullptr: the event's own title, checked below
  } cases[] = {
      {"hunger",
       [](TestGame& g) {
         views::SetSurvivor(g, {{"hungry", -2}, {"backpack", {{"foodCount", 0}}}});
         MustTap(g, "结束这一天");
       },
       "死于饥饿"},
      {"thirst",
       [](TestGame& g) {
         views::SetSurvivor(g, {{"thirsty", -2}, {"backpack", {{"waterCount", 0}}}});
         MustTap(g, "结束这一天");
       },
       "死于口渴"},
      {"sickness",
       [](TestGame& g) {
         views::SetSurvivor(g, {{"sick", 4.0}});
         MustTap(g, "结束这一天");
       },
       "死于疾病"},
      {"injury",
       [](TestGame& g) {
         views::SetSurvivor(g, {{"injured", 4.2}});
         MustTap(g, "结束这一天");
       },
       "死于伤势恶化"},
      {"overeating",
       [](TestGame& g) {
         views::SetSurvivor(g, {{"hungry", 2}, {"backpack", {{"foodCount", 3}}}});
         MustTap(g, "吃");
       },
       "死于暴食：一天里吃得太多"},
      {"event",
       [](TestGame& g) {
         // The first event is still open: a choice's value code 1000 kills.
         g.Cmd(R"({"cmd":"call","target":{"record":"PlayerAttribute"},"method":"ChangeValue","args":[1000,1]})");
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    TestGame g;
    g.Boot();
    views::StartDay1(g, 4);
    g.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
    std::string title = g.State()["panel"]["title"];
    if (std::string(c.cause) != "event") {
      g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click"})");
      g.Advance(0.2);
    }
    c.kill(g);
    g.Advance(1.2);
    json st = g.State();
    EXPECT_EQ(st["dayDisplay"]["text"], "你没能幸存");
    EXPECT_FALSE(st["death"]["active"].get<bool>()) << "the note waits for the words to be read alone first";
    g.Advance(2.2);
    json death = g.State()["death"];
    EXPECT_TRUE(death["active"].get<bool>());
    EXPECT_EQ(death["cause"], c.cause);
    EXPECT_EQ(death["causeText"], c.causeText ? std::string(c.causeText) : "死于「" + title + "」");
    EXPECT_EQ(death["dayText"], "坚持到了第1天");
    EXPECT_EQ(death["words"], "“下了二十年套子，最后套住的是我自己。”") << "survivor 4's own line";
    EXPECT_TRUE(Has(g.State()["views"], "GameView")) << "the menu comes after the note";
    g.Advance(4.5);
    st = g.State();
    EXPECT_TRUE(Has(st["views"], "MenuView"));
    EXPECT_FALSE(st["death"]["active"].get<bool>());
    EXPECT_EQ(st["transition"], (json{{"alpha", 0.0}, {"blocking", false}}));
    EXPECT_EQ(st["lives"]["deaths"], (json{{c.cause, 1}}));
    EXPECT_EQ(st["lives"]["best"], (json{{"1", {{"4", 1}}}}));
  }
}

// The record lives under its own key, never inside the saved game, and outlives a new game.
TEST(Lives, TheRecordIsKeptApartFromTheSavedGameAndAddsUpOverGames) {
  TestGame g;
  g.Boot();
  EXPECT_EQ(Lives(g), (json{{"games", 0},
                            {"best", json::object()},
                            {"deaths", json::object()},
                            {"endings", json::array()},
                            {"hints", true}}));
  Day1(g, 2);
  MustTap(g, "结束这一天");
  g.Advance(4.5);  // day 2 saved
  json saved = Stored(g, "data");
  ASSERT_TRUE(saved.is_object());
  EXPECT_FALSE(saved.contains("games") || saved.contains("lives"));
  EXPECT_EQ(Stored(g, "lives")["best"], (json{{"1", {{"2", 2}}}})) << "the day reached is kept at each new day";

  // The second game: the first record is kept, the new life is added beside it.
  g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click"})");
  g.Advance(0.2);
  MustTap(g, "菜单");
  MustTap(g, "离开");
  g.Advance(1.5);
  MustTap(g, "新的生活");
  MustTap(g, "确定");  // the panel asks before the save is deleted
  MustTap(g, "Canvas/PlayerSelect/Survivor5");
  MustTap(g, "就是我");
  json lives = Lives(g);
  EXPECT_EQ(lives["games"], 2);
  EXPECT_EQ(lives["best"], (json{{"1", {{"2", 2}}}}));
  EXPECT_FALSE(g.Cmd(R"({"cmd":"prefs","op":"has","key":"data"})")["value"].get<bool>()) << "the save is gone";
  EXPECT_EQ(lives["hints"], false);
}

TEST(Lives, AnEndingSeenUnlocksItsCardInTheGallery) {
  TestGame g;
  g.Boot();
  MustTap(g, "往昔");
  g.Advance(0.5);
  EXPECT_TRUE(Has(g.State()["views"], "LivesView"));
  for (const char* card : {"Mode1", "Mode2Good", "Mode2Bad"}) {
    std::string at = std::string("Canvas/LivesView/Endings/") + card;
    EXPECT_EQ(views::Object(g, at + "/Title")["text"], "？？？") << card;
    EXPECT_EQ(views::Object(g, at)["image"], "Sprites/ui/card_locked");
  }
  EXPECT_EQ(views::Object(g, "Canvas/LivesView/Games")["text"], "经历过的生活：0次");
  EXPECT_EQ(views::Object(g, "Canvas/LivesView/Deaths")["text"], "还没有人死去。");
  g.Cmd(R"({"cmd":"key","key":"Escape"})");
  g.Advance(0.5);
  EXPECT_FALSE(Has(g.State()["views"], "LivesView")) << "the back key closes the record";

  // Story 1 won: the end screen's ending is seen, the others stay locked.
  Day1(g, 3);
  views::SetSurvivor(g, {{"day", 59}, {"backpack", {{"foodCount", 9}, {"waterCount", 9}}}});
  MustTap(g, "结束这一天");
  g.Advance(4.5);
  EXPECT_EQ(Lives(g)["endings"], json::array({"mode1"}));
  EXPECT_EQ(Lives(g)["best"], (json{{"1", {{"3", 60}}}}));
  g.Advance(30);
  MustTap(g, "继续");
  g.Advance(1);
  MustTap(g, "往昔");
  g.Advance(0.5);
  EXPECT_EQ(views::Object(g, "Canvas/LivesView/Endings/Mode1/Title")["text"], "剧本一：活到了战争结束");
  EXPECT_EQ(views::Object(g, "Canvas/LivesView/Endings/Mode1")["image"], "Sprites/ui/card");
  EXPECT_EQ(views::Object(g, "Canvas/LivesView/Endings/Mode2Good/Title")["text"], "？？？");
  EXPECT_EQ(views::Object(g, "Canvas/LivesView/Games")["text"], "经历过的生活：1次");
  EXPECT_EQ(views::Object(g, "Canvas/LivesView/Best")["text"], "剧本一：秀兰 第60天");
}

// The two endings of story 2 are told apart by the moral score, as the ending view chooses its text.
TEST(Lives, StoryTwoEndingsAreRecordedByTheMoralScore) {
  for (int score : {20, 19}) {
    SCOPED_TRACE(score);
    TestGame g;
    g.Boot();
    Day1(g);
    views::SetSurvivor(g, {{"gameMode", 2}, {"day", 59}, {"goodAndEvil", score}});
    MustTap(g, "结束这一天");
    g.Advance(4.5);
    EXPECT_EQ(Lives(g)["endings"], json::array({score >= 20 ? "mode2-good" : "mode2-bad"}));
  }
}

// What the store holds may be damaged or from elsewhere: what can be read is kept, the rest starts empty.
TEST(Lives, ADamagedRecordIsReadAsFarAsItGoes) {
  struct Case {
    const char* stored;
    json expected;
  } cases[] = {
      {"not json", {{"games", 0}, {"best", json::object()}, {"deaths", json::object()}, {"endings", json::array()}}},
      {R"({"games":-4,"best":{"1":{"x":3,"2":"9","6":7}},"deaths":{"hunger":2,"thirst":-1},"endings":["mode1",3]})",
       {{"games", 0}, {"best", {{"1", {{"6", 7}}}}}, {"deaths", {{"hunger", 2}}}, {"endings", {"mode1"}}}},
      {R"([1,2,3])", {{"games", 0}, {"best", json::object()}, {"deaths", json::object()}, {"endings", json::array()}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TestGame g;
    g.Boot();
    g.Cmd(json{{"cmd", "prefs"}, {"op", "set"}, {"key", "lives"}, {"value", c.stored}});
    json lives = Lives(g);
    lives.erase("hints");
    EXPECT_EQ(lives, c.expected);
    MustTap(g, "往昔");  // draws without failing
    g.Advance(0.5);
    EXPECT_TRUE(Has(g.State()["views"], "LivesView"));
  }
}
