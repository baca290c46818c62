// Going back: the back key on every view.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "ViewTestUtil.h"
#include "platform/Scene.h"
#include "platform/Schema.h"

using nlohmann::json;
using views::MustTap;
using views::Scale;

namespace {

std::vector<std::string> Views(TestGame& g) {
  std::vector<std::string> out;
  json views = g.State()["views"];
  for (auto& v : views) out.push_back(v.get<std::string>());
  std::sort(out.begin(), out.end());
  return out;
}

void Escape(TestGame& g) {
  g.Cmd(R"({"cmd":"key","key":"Escape"})");
  g.Cmd(R"({"cmd":"frames","n":1})");
}

void Call(TestGame& g, const json& target, const char* method, const json& args = json::array()) {
  json r = g.Cmd(json{{"cmd", "call"}, {"target", target}, {"method", method}, {"args", args}});
  ASSERT_TRUE(r["ok"].get<bool>()) << method << ": " << r.dump();
}

void PutSave(TestGame& g) {
  g.Cmd(R"({"cmd":"prefs","op":"set","key":"data","value":"{}"})");
  g.Cmd(R"({"cmd":"frames","n":1})");
}

// A new game past its narration: the game view with day 1's first event open.
void InGame(TestGame& g) {
  views::StartNewGame(g);
  g.Advance(4.2);
  MustTap(g, "跳过");
  g.Advance(2.1);
}

// The game view with nothing open on it.
void InGameNoPanel(TestGame& g) {
  InGame(g);
  Call(g, {{"component", "PanelBG"}}, "Click");
}

void OpenTrapHarvest(TestGame& g) {
  g.Cmd(R"({"cmd":"set","target":{"component":"Trap"},"fields":{"state":3}})");
  Call(g, {{"component", "Trap"}}, "ClickState");
}

// The end screen after surviving the war in story mode 1 (Continue still hidden).
void AtEndScreen(TestGame& g) {
  InGameNoPanel(g);
  views::SetSurvivor(g, {{"day", 59}, {"sick", 0}, {"injured", 0}, {"backpack", {{"foodCount", 9}, {"waterCount", 9}}}});
  g.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
  MustTap(g, "结束这一天");
  g.Advance(4.5);  // the end screen shows at 3 s and is uncovered a second later
}

bool Listed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

using ViewList = std::vector<std::string>;

}  // namespace

// Each case: how to get there, what the back key acts on there, and what shows after one press.
TEST(BackKey, MeansBackOnEveryView) {
  struct Case {
    const char* name;
    std::function<void(TestGame&)> setup;
    json back;  // the object the back key leaves, as `state.back` names it
    ViewList after;
    std::function<void(TestGame&)> check;
  } cases[] = {
      {"main menu: nothing", [](TestGame&) {}, nullptr, {"MenuView"}, nullptr},
      {"help popup", [](TestGame& g) { MustTap(g, "Canvas/MenuView/Help"); g.Advance(0.4); },
       "Canvas/MenuView/HelpPopup", {"MenuView"},
       [](TestGame& g) {
         g.Advance(0.4);
         EXPECT_EQ(Scale(g, "Canvas/MenuView/HelpPopup"), 0.f);
       }},
      {"about", [](TestGame& g) { MustTap(g, "关于"); }, "Canvas/AboutView", {"MenuView"}, nullptr},
      {"new-game confirmation", [](TestGame& g) { PutSave(g); MustTap(g, "新的生活"); }, "Canvas/NewGamePanel",
       {"MenuView"}, [](TestGame& g) { EXPECT_TRUE(views::HasSave(g)) << "going back keeps the save"; }},
      {"story confirmation", [](TestGame& g) { PutSave(g); MustTap(g, "选择剧本"); }, "Canvas/NewJubenPanel",
       {"MenuView"}, nullptr},
      {"story selection", [](TestGame& g) { MustTap(g, "选择剧本"); }, "Canvas/StorySelect", {"MenuView"}, nullptr},
      {"a story's description",
       [](TestGame& g) { MustTap(g, "选择剧本"); MustTap(g, "Canvas/StorySelect/Card2/About"); },
       "Canvas/StorySelect/DisplayPnael", {"StorySelect"},
       [](TestGame& g) { EXPECT_FALSE(views::Active(g, "Canvas/StorySelect/DisplayPnael")); }},
      {"survivors, opened from the menu", [](TestGame& g) { MustTap(g, "新的生活"); }, "Canvas/PlayerSelect",
       {"MenuView"}, nullptr},
      {"survivors, opened from the stories",
       [](TestGame& g) { MustTap(g, "选择剧本"); MustTap(g, "Canvas/StorySelect/Card2"); }, "Canvas/PlayerSelect",
       {"StorySelect"}, nullptr},
      {"a survivor's panel",
       [](TestGame& g) { MustTap(g, "新的生活"); MustTap(g, "Canvas/PlayerSelect/Survivor2"); },
       "Canvas/PlayerSelect/PlayerPanel", {"PlayerSelect"}, nullptr},
      {"narration: the exit panel", [](TestGame& g) { views::StartNewGame(g); g.Advance(1); }, "Canvas/GuideView",
       {"ChoicePanel", "ExitPanel", "GuideView"}, nullptr},
      {"the day's first event", InGame, "Canvas/GameView/ChoicePanel", {"GameView"}, nullptr},
      {"game view: the exit panel", InGameNoPanel, "Canvas/GameView", {"ExitPanel", "GameView"}, nullptr},
      {"exit panel: stay", [](TestGame& g) { InGameNoPanel(g); MustTap(g, "菜单"); }, "Canvas/ExitPanel",
       {"GameView"}, nullptr},
      {"upgrade panel",
       [](TestGame& g) { InGameNoPanel(g); Call(g, {{"component", "Facility"}, {"on", "Trap"}}, "EnterUpgradeFacilityPanel"); },
       "Canvas/GameView/FacilityPanel", {"GameView"}, nullptr},
      {"trap expense panel", [](TestGame& g) { InGameNoPanel(g); Call(g, {{"component", "Trap"}}, "ClickState"); },
       "Canvas/GameView/TrapExpendPanel", {"GameView"}, nullptr},
      {"trap harvest panel: closes, the catch waits", [](TestGame& g) { InGameNoPanel(g); OpenTrapHarvest(g); },
       "Canvas/GameView/TrapHarvestPanel", {"GameView"},
       [](TestGame& g) {
         EXPECT_EQ(g.Cmd(R"({"cmd":"get","target":{"component":"Trap"}})")["fields"]["state"], 3);
       }},
      {"end screen while it scrolls: nothing", AtEndScreen, "Canvas/EndView", {"EndView"}, nullptr},
      {"end screen after the scroll",
       [](TestGame& g) { AtEndScreen(g); g.Advance(29.5); }, "Canvas/EndView", {"MenuView"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame g;
    g.Boot();
    c.setup(g);
    EXPECT_EQ(g.State()["back"], c.back);
    Escape(g);
    EXPECT_EQ(Views(g), c.after);
    if (c.check) c.check(g);
  }
}

// A blocking transition takes the back key as it takes taps; the ending of story mode 2 lies above it.
TEST(BackKey, WaitsWhileTheScreenIsCoveredAndLeavesTheEnding) {
  TestGame g;
  g.Boot();
  InGameNoPanel(g);
  MustTap(g, "结束这一天");
  g.Advance(0.5);
  EXPECT_EQ(g.State()["back"], nullptr);
  Escape(g);
  EXPECT_FALSE(Listed(Views(g), "ExitPanel"));

  g.Advance(5);
  views::SetSurvivor(g, {{"gameMode", 2}, {"day", 59}, {"goodAndEvil", 30}});
  Call(g, {{"component", "PanelBG"}}, "Click");
  MustTap(g, "结束这一天");
  g.Advance(3.2 + 3.0);
  EXPECT_EQ(g.State()["back"], "Canvas/EndingView");
  Escape(g);
  EXPECT_EQ(Views(g), (ViewList{"EndView"})) << "the ending leads on to the end screen, as its 继续 does";
}
