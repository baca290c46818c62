// The first day's hints: on the first game only (or the next one asked for from the settings), each
// at its moment, put away by a tap, and never over a control or an open choice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "DriverTestUtil.h"
#include "ViewTestUtil.h"

using nlohmann::json;
using views::MustTap;

namespace {

json FirstDay(TestGame& g) { return g.Cmd(R"({"cmd":"state","only":["firstDay"]})")["state"]["firstDay"]; }

// The card shows, and no control it could hide lies under it.
void ExpectCardClear(TestGame& g) {
  json card = views::Object(g, "Canvas/HintCard")["rect"];
  json controls = g.Cmd(R"({"cmd":"screen"})")["controls"];
  for (const auto& c : controls) {
    if (c["path"] == "Canvas/HintCard") continue;
    json r = c["rect"];
    bool apart = r[0].get<double>() >= card[0].get<double>() + card[2].get<double>() ||
                 card[0].get<double>() >= r[0].get<double>() + r[2].get<double>() ||
                 r[1].get<double>() >= card[1].get<double>() + card[3].get<double>() ||
                 card[1].get<double>() >= r[1].get<double>() + r[3].get<double>();
    EXPECT_TRUE(apart) << "the hint covers " << c.dump();
  }
}

// Whether the driver's screen lists the control: what a bot sees it can tap.
bool OnScreen(TestGame& g, const std::string& path) {
  json screen = g.Cmd(R"({"cmd":"screen"})");
  for (const auto& c : screen["controls"])
    if (c["path"] == path) return true;
  return false;
}

void NewGame(TestGame& g) {
  MustTap(g, "新的生活");
  if (views::Scale(g, "Canvas/NewGamePanel") == 1.f) MustTap(g, "新的生活");
  MustTap(g, "Canvas/PlayerSelect/Survivor1");
  MustTap(g, "就是我");
  g.Advance(4.2);
  MustTap(g, "跳过");
  g.Advance(2.1);
}

// Back to the menu by 离开, the day's first event put away first.
void Leave(TestGame& g) {
  g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click"})");
  g.Advance(0.2);
  MustTap(g, "Canvas/GameView/ExitButton");
  MustTap(g, "离开");
  g.Advance(1.5);
}

}  // namespace

TEST(FirstDay, HintsComeAtTheirMomentsAndGoWithATap) {
  TestGame g;
  g.Boot();
  NewGame(g);
  json fd = FirstDay(g);
  EXPECT_TRUE(fd["on"].get<bool>());
  EXPECT_EQ(fd["showing"], "status");
  EXPECT_FALSE(fd["shown"].get<bool>()) << "the day's first event is open: the hint waits";
  MustTap(g, "Canvas/GameView/ChoicePanel/Choices/ChoiceButton");  // the choice is not in its way
  g.Advance(0.5);
  MustTap(g, "Canvas/GameView/FinishPanel/Choices/ChoiceButton");
  g.Advance(0.5);
  ASSERT_TRUE(FirstDay(g)["shown"].get<bool>());
  EXPECT_NE(views::Object(g, "Canvas/HintCard/Text")["text"].get<std::string>().find("状态"), std::string::npos);
  ExpectCardClear(g);
  EXPECT_TRUE(OnScreen(g, "Canvas/HintCard")) << "the screen is read again once the card shows";
  // A choice opens: the card steps aside, and what it covered is in reach again.
  g.Cmd(json{{"cmd", "call"},
             {"target", {{"tag", "Canvas"}, {"component", "ChoiceController"}}},
             {"method", "TurnInterface"},
             {"args", {"废车场", 1, "描述", {"甲", "乙", "丙"}, json::array(), {"2", "2", "2"}, 2}}});
  g.Advance(0.5);
  EXPECT_FALSE(OnScreen(g, "Canvas/HintCard"));
  for (const char* b : {"", "#2", "#3"})
    EXPECT_TRUE(OnScreen(g, std::string("Canvas/GameView/ChoicePanel/Choices/ChoiceButton") + b)) << b;
  g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click"})");
  g.Advance(0.5);
  ASSERT_TRUE(FirstDay(g)["shown"].get<bool>()) << "back once the choice is put away";

  MustTap(g, "Canvas/HintCard");
  g.Advance(0.2);
  EXPECT_FALSE(OnScreen(g, "Canvas/HintCard")) << "and gone once it is put away";
  fd = FirstDay(g);
  EXPECT_FALSE(fd["shown"].get<bool>());
  EXPECT_EQ(fd["done"], json::array({"status"}));
  EXPECT_TRUE(fd["showing"].is_null()) << "the hour hint waits for the clock";

  views::SetSurvivor(g, {{"time", 12}});
  g.Advance(0.2);
  EXPECT_EQ(FirstDay(g)["showing"], "hours");
  EXPECT_NE(views::Object(g, "Canvas/HintCard/Text")["text"].get<std::string>().find("18点"), std::string::npos);
  ExpectCardClear(g);
  MustTap(g, "Canvas/HintCard");
  g.Advance(0.2);

  MustTap(g, "吃");
  g.Advance(0.2);
  EXPECT_EQ(FirstDay(g)["showing"], "eating");
  EXPECT_NE(views::Object(g, "Canvas/HintCard/Text")["text"].get<std::string>().find("第三次"), std::string::npos);
  ExpectCardClear(g);
  EXPECT_EQ(g.State()["survivor"]["hungry"], 1) << "the hint explains the rule and changes nothing";
  // Left undismissed, it goes with the first day.
  MustTap(g, "结束这一天");
  g.Advance(4.5);
  fd = FirstDay(g);
  EXPECT_FALSE(fd["on"].get<bool>());
  EXPECT_FALSE(fd["shown"].get<bool>());
}

TEST(FirstDay, OnlyTheFirstGameShowsThemUnlessTheSettingsAskAgain) {
  TestGame g;
  g.Boot();
  NewGame(g);
  EXPECT_TRUE(FirstDay(g)["on"].get<bool>());
  Leave(g);
  EXPECT_FALSE(FirstDay(g)["on"].get<bool>()) << "leaving the game puts the hints away";

  NewGame(g);
  EXPECT_FALSE(FirstDay(g)["on"].get<bool>()) << "the second game has none";
  EXPECT_TRUE(FirstDay(g)["showing"].is_null());

  Leave(g);
  MustTap(g, "设置");
  MustTap(g, "再看一次");
  g.Advance(0.1);
  EXPECT_EQ(g.State()["toast"]["text"], "下一局再显示新手提示");
  EXPECT_TRUE(FirstDay(g)["pending"].get<bool>());
  g.Cmd(R"({"cmd":"key","key":"Escape"})");
  g.Advance(0.5);
  NewGame(g);
  EXPECT_TRUE(FirstDay(g)["on"].get<bool>());
  EXPECT_EQ(FirstDay(g)["showing"], "status");
  EXPECT_FALSE(FirstDay(g)["pending"].get<bool>());
}
