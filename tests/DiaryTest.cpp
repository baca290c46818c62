// The diary: every day's journal lines kept in order, saved in the save's companion record, shown
// read-only from the game view.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "DriverTestUtil.h"
#include "ViewTestUtil.h"

using nlohmann::json;
using views::MustTap;

namespace {

json Diary(TestGame& g) { return g.Cmd(R"({"cmd":"state","only":["diary"]})")["state"]["diary"]; }

void Write(TestGame& g, const std::string& line) {
  g.Cmd(json{{"cmd", "call"}, {"target", {{"component", "Record"}}}, {"method", "DisplayRecord"}, {"args", {line}}});
}

// The day's first event put away, as a player would before using the game view.
void CloseEvent(TestGame& g) {
  g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click"})");
  g.Advance(0.2);
}

void EndDay(TestGame& g) {
  CloseEvent(g);
  MustTap(g, "结束这一天");
  g.Advance(4.5);
}

// The fixture's one journal entry, drawn every day.
const char* kEntry = "今天很安静。";

// 离开 to the menu, then 继续: the saved day comes back.
void LeaveAndContinue(TestGame& g) {
  CloseEvent(g);
  MustTap(g, "Canvas/GameView/ExitButton");
  MustTap(g, "离开");
  g.Advance(1.5);
  MustTap(g, "继续");
  g.Advance(1.5);
}

// A game on tables whose events change nothing, with random sickness off.
void Start(TestGame& g) {
  g.Boot(FixturePath("dayend"));
  views::StartDay1(g);
  g.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
}

}  // namespace

TEST(Diary, KeepsEveryDaysLinesInOrderAcrossTheSave) {
  TestGame g;
  Start(g);
  Write(g, "第一天写下的一行。");
  views::SetSurvivor(g, {{"hungry", -1}, {"backpack", {{"foodCount", 0}}}});
  EndDay(g);  // day 2: the entry, then the hunger warning
  Write(g, "第二天的事。");
  views::SetSurvivor(g, {{"hungry", 0}});
  EndDay(g);  // day 3
  json expected = json::array({{{"day", 1}, {"lines", {"第一天写下的一行。"}}},
                               {{"day", 2}, {"lines", {kEntry, "再不吃点东西我就要活不下去了！", "第二天的事。"}}},
                               {{"day", 3}, {"lines", {kEntry}}}});
  EXPECT_EQ(Diary(g), expected);
  EXPECT_EQ(g.State()["journal"].size(), 1u) << "the journal page itself still starts afresh every day";

  json extra = json::parse(g.Cmd(R"({"cmd":"prefs","op":"get","key":"dataExtra"})")["value"].get<std::string>());
  EXPECT_EQ(extra["diary"], json::array({expected[0], expected[1]}))
      << "saved at the start of day 3, before its entry is written";
  EXPECT_FALSE(
      json::parse(g.Cmd(R"({"cmd":"prefs","op":"get","key":"data"})")["value"].get<std::string>()).contains("diary"))
      << "the saved record keeps exactly its own keys";

  // Lines written after the save are lost with the day, as everything else of it is.
  Write(g, "没来得及存下的一行。");
  LeaveAndContinue(g);
  EXPECT_EQ(Diary(g), expected);

  // A save made after the day's entry was written (the developer key, a save reread) already holds
  // it: reading it back shows the entry again without writing it into the diary twice.
  ASSERT_TRUE(g.Cmd(R"({"cmd":"call","target":{"component":"SaveAndReload"},"method":"SaveData"})")["ok"].get<bool>());
  ASSERT_TRUE(
      g.Cmd(R"({"cmd":"call","target":{"component":"SaveAndReload"},"method":"ReloadData"})")["result"].get<bool>());
  EXPECT_EQ(Diary(g), expected);
  EXPECT_EQ(g.State()["journal"].size(), 1u) << "the entry is still on the journal page";
}

TEST(Diary, AnOlderSaveWithoutADiaryLoadsAndANewGameStartsAnEmptyOne) {
  TestGame g;
  Start(g);
  EndDay(g);
  json extra = json::parse(g.Cmd(R"({"cmd":"prefs","op":"get","key":"dataExtra"})")["value"].get<std::string>());
  extra.erase("diary");
  g.Cmd(json{{"cmd", "prefs"}, {"op", "set"}, {"key", "dataExtra"}, {"value", extra.dump()}});
  LeaveAndContinue(g);
  EXPECT_TRUE(g.State()["views"].dump().find("GameView") != std::string::npos);
  EXPECT_EQ(Diary(g), json::array({{{"day", 2}, {"lines", {kEntry}}}})) << "only the day's entry, rewritten";

  // A diary of the wrong shape is a save that cannot be read, as any mistyped companion is.
  extra["diary"] = json::array({{{"day", "two"}, {"lines", {"x"}}}});
  g.Cmd(json{{"cmd", "prefs"}, {"op", "set"}, {"key", "dataExtra"}, {"value", extra.dump()}});
  EXPECT_FALSE(
      g.Cmd(R"({"cmd":"call","target":{"component":"SaveAndReload"},"method":"ReloadData"})")["result"].get<bool>());

  // The new-game reset (the story and survivor selections run it) empties the diary.
  g.Cmd(R"({"cmd":"call","target":{"component":"SaveAndReload"},"method":"InitData"})");
  EXPECT_EQ(Diary(g), json::array()) << "a new game's diary is empty";
}

TEST(Diary, TheViewShowsTheDaysInOrderAndTheBackKeyClosesIt) {
  TestGame g;
  Start(g);
  Write(g, "早上下了雨。");
  EndDay(g);
  CloseEvent(g);
  MustTap(g, "日记");
  g.Advance(0.5);
  json st = g.State();
  EXPECT_NE(st["views"].dump().find("DiaryView"), std::string::npos);
  std::vector<std::string> shown;
  json lines = views::Object(g, "Canvas/DiaryView/Page/Lines")["children"];
  for (const auto& line : lines)
    if (line["active"].get<bool>()) shown.push_back(line["text"]);
  EXPECT_EQ(shown, (std::vector<std::string>{"<b>第1天</b>", "早上下了雨。", "<b>第2天</b>", kEntry}));
  json controls = g.Cmd(R"({"cmd":"screen"})")["controls"];
  for (const auto& c : controls)
    EXPECT_EQ(c["path"].get<std::string>().rfind("Canvas/DiaryView/Page/Lines", 0), std::string::npos)
        << "the lines are read-only: " << c.dump();
  g.Cmd(R"({"cmd":"key","key":"Escape"})");
  g.Advance(0.5);
  EXPECT_EQ(g.State()["views"], json::array({"GameView"}));
}
