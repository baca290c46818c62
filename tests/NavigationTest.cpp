// Going back and leaving: the back key on every view, 离开 from every view, panels left open when a
// game ends, and the menu after a game compared with the menu at launch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
void InGame(TestGame& g) { views::StartDay1(g); }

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
  views::SetSurvivor(g,
                     {{"day", 59}, {"sick", 0}, {"injured", 0}, {"backpack", {{"foodCount", 9}, {"waterCount", 9}}}});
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
      {"help popup",
       [](TestGame& g) {
         MustTap(g, "Canvas/MenuView/Help");
         g.Advance(0.4);
       },
       "Canvas/MenuView/HelpPopup",
       {"MenuView"},
       [](TestGame& g) {
         g.Advance(0.4);
         EXPECT_EQ(Scale(g, "Canvas/MenuView/HelpPopup"), 0.f);
       }},
      {"about", [](TestGame& g) { MustTap(g, "关于"); }, "Canvas/AboutView", {"MenuView"}, nullptr},
      {"new-game confirmation",
       [](TestGame& g) {
         PutSave(g);
         MustTap(g, "新的生活");
       },
       "Canvas/NewGamePanel",
       {"MenuView"},
       [](TestGame& g) { EXPECT_TRUE(views::HasSave(g)) << "going back keeps the save"; }},
      {"story confirmation",
       [](TestGame& g) {
         PutSave(g);
         MustTap(g, "选择剧本");
       },
       "Canvas/NewJubenPanel",
       {"MenuView"},
       nullptr},
      {"story selection", [](TestGame& g) { MustTap(g, "选择剧本"); }, "Canvas/StorySelect", {"MenuView"}, nullptr},
      {"a story's description",
       [](TestGame& g) {
         MustTap(g, "选择剧本");
         MustTap(g, "Canvas/StorySelect/Card2/About");
       },
       "Canvas/StorySelect/DisplayPnael",
       {"StorySelect"},
       [](TestGame& g) { EXPECT_FALSE(views::Active(g, "Canvas/StorySelect/DisplayPnael")); }},
      {"survivors, opened from the menu",
       [](TestGame& g) { MustTap(g, "新的生活"); },
       "Canvas/PlayerSelect",
       {"MenuView"},
       nullptr},
      {"survivors, opened from the stories",
       [](TestGame& g) {
         MustTap(g, "选择剧本");
         MustTap(g, "Canvas/StorySelect/Card2");
       },
       "Canvas/PlayerSelect",
       {"StorySelect"},
       nullptr},
      {"a survivor's panel",
       [](TestGame& g) {
         MustTap(g, "新的生活");
         MustTap(g, "Canvas/PlayerSelect/Survivor2");
       },
       "Canvas/PlayerSelect/PlayerPanel",
       {"PlayerSelect"},
       nullptr},
      {"narration: the exit panel",
       [](TestGame& g) {
         views::StartNewGame(g);
         g.Advance(1);
       },
       "Canvas/GuideView",
       {"ChoicePanel", "ExitPanel", "GuideView"},
       nullptr},
      {"the day's first event", InGame, "Canvas/GameView/ChoicePanel", {"GameView"}, nullptr},
      {"game view: the exit panel", InGameNoPanel, "Canvas/GameView", {"ExitPanel", "GameView"}, nullptr},
      {"exit panel: stay",
       [](TestGame& g) {
         InGameNoPanel(g);
         MustTap(g, "菜单");
       },
       "Canvas/ExitPanel",
       {"GameView"},
       nullptr},
      {"upgrade panel",
       [](TestGame& g) {
         InGameNoPanel(g);
         Call(g, {{"component", "Facility"}, {"on", "Trap"}}, "EnterUpgradeFacilityPanel");
       },
       "Canvas/GameView/FacilityPanel",
       {"GameView"},
       nullptr},
      {"trap expense panel",
       [](TestGame& g) {
         InGameNoPanel(g);
         Call(g, {{"component", "Trap"}}, "ClickState");
       },
       "Canvas/GameView/TrapExpendPanel",
       {"GameView"},
       nullptr},
      {"trap harvest panel: closes, the catch waits",
       [](TestGame& g) {
         InGameNoPanel(g);
         OpenTrapHarvest(g);
       },
       "Canvas/GameView/TrapHarvestPanel",
       {"GameView"},
       [](TestGame& g) { EXPECT_EQ(g.Cmd(R"({"cmd":"get","target":{"component":"Trap"}})")["fields"]["state"], 3); }},
      {"end screen while it scrolls: nothing", AtEndScreen, "Canvas/EndView", {"EndView"}, nullptr},
      {"end screen after the scroll",
       [](TestGame& g) {
         AtEndScreen(g);
         g.Advance(29.5);
       },
       "Canvas/EndView",
       {"MenuView"},
       nullptr},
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

// A blocking transition takes the back key as it takes taps; the ending of story mode 2 lies above it,
// and its 继续 answers the key only once the ending shows in full.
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
  g.Advance(3.2 + 1.0);
  EXPECT_EQ(g.State()["back"], "Canvas/EndingView");
  Escape(g);
  EXPECT_EQ(Views(g), (ViewList{"EndingView", "GameView"}))
      << "not while the ending still fades in: it would go unread";
  g.Advance(2.0);
  Escape(g);
  EXPECT_EQ(Views(g), (ViewList{"EndView"})) << "the ending leads on to the end screen, as its 继续 does";
}

// 离开 reached from every view where the exit panel can open leaves the menu alone, as at launch.
TEST(Leaving, FromEveryViewGivesACleanMenu) {
  struct Case {
    const char* name;
    std::function<void(TestGame&)> setup;
  } cases[] = {
      {"story selection",
       [](TestGame& g) {
         MustTap(g, "选择剧本");
         MustTap(g, "Canvas/StorySelect/Card2/About");
       }},
      {"survivor panel",
       [](TestGame& g) {
         MustTap(g, "新的生活");
         MustTap(g, "Canvas/PlayerSelect/Survivor2");
       }},
      {"narration",
       [](TestGame& g) {
         views::StartNewGame(g);
         g.Advance(3);
       }},
      {"game with its first event", InGame},
      {"game with a harvest panel",
       [](TestGame& g) {
         InGameNoPanel(g);
         OpenTrapHarvest(g);
       }},
      {"end screen", AtEndScreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame g;
    g.Boot();
    c.setup(g);
    Call(g, {{"component", "Exit"}}, "EnterExitPanel");
    MustTap(g, "离开");
    EXPECT_EQ(Views(g), (ViewList{"MenuView"}));
    EXPECT_EQ(g.State()["music"], json::array({"MenuBGM"}));
    EXPECT_FALSE(views::Active(g, "Canvas/StorySelect/DisplayPnael"));
    EXPECT_EQ(Scale(g, "Canvas/PlayerSelect/PlayerPanel"), 0.f);
    // Nothing of the narration goes on: no line left, none fading in later.
    g.Advance(12);
    EXPECT_TRUE(g.scene().Find("Canvas/GuideView/TextContent")->children().empty());
    EXPECT_EQ(g.Cmd(R"({"cmd":"get","target":{"component":"GuideController"}})")["fields"]["guideWordPosition"], 0);
    EXPECT_EQ(Views(g), (ViewList{"MenuView"}));
    json controls = g.Cmd(R"({"cmd":"screen"})")["controls"];
    for (auto& control : controls)
      EXPECT_EQ(control["path"].get<std::string>().rfind("Canvas/MenuView/", 0), 0u) << control.dump();
    EXPECT_TRUE(views::Tap(g, "新的生活")["ok"].get<bool>()) << "the menu answers";
  }
}

// A panel open when the game was left is gone in the next game, new or continued: 收下 gave 4 food
// from a trap that did not exist.
TEST(Leaving, NoPanelCarriesIntoTheNextGame) {
  const char* panels[] = {"TrapHarvestPanel", "GardenExpendPanel", "FacilityPanel", "WellHarvestPanel"};
  for (const char* panel : panels) {
    for (bool cont : {false, true}) {
      SCOPED_TRACE(std::string(panel) + (cont ? ", continued" : ", new game"));
      TestGame g;
      g.Boot();
      InGameNoPanel(g);
      if (cont) {
        MustTap(g, "结束这一天");
        g.Advance(5);
        ASSERT_TRUE(views::HasSave(g));
        Call(g, {{"component", "PanelBG"}}, "Click");
      }
      plat::GameObject* open = g.scene().Find(std::string("Canvas/GameView/") + panel);
      open->SetScale(1.f);
      Call(g, {{"component", "Exit"}}, "EnterExitPanel");
      MustTap(g, "离开");
      EXPECT_FALSE(Listed(Views(g), panel)) << "leaving closed it";
      // However a panel was left behind under the hidden game view, the next game starts without it.
      open->SetScale(1.f);
      if (cont) {
        MustTap(g, "继续");
      } else {
        MustTap(g, "新的生活");
        if (views::HasSave(g)) MustTap(g, "确定");
        MustTap(g, "Canvas/PlayerSelect/Survivor1");
        MustTap(g, "就是我");
        g.Advance(4.2);
        MustTap(g, "跳过");
        g.Advance(2.1);
      }
      EXPECT_FALSE(Listed(Views(g), panel));
      EXPECT_TRUE(Listed(Views(g), "ChoicePanel")) << "the day's first event opens as it should";
      EXPECT_FALSE(views::Tap(g, "收下")["ok"].get<bool>());
    }
  }
}

namespace {

// Where every object of the menu is drawn: path → rect and scale.
std::map<std::string, std::vector<float>> MenuLayout(TestGame& g) {
  std::map<std::string, std::vector<float>> out;
  g.scene().UpdateLayout();
  plat::GameObject* menu = g.scene().Find("Canvas/MenuView");
  std::function<void(plat::GameObject*)> walk = [&](plat::GameObject* o) {
    plat::Rect r = o->WorldRect();
    out[plat::PathOf(o)] = {r.x, r.y, r.w, r.h, o->localScale().x};
    for (auto* c : o->children()) walk(c);
  };
  walk(menu);
  return out;
}

// Whether two rectangles (and scales) of MenuLayout agree.
bool Same(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 1e-3f) return false;
  return true;
}

}  // namespace

TEST(Leaving, TheMenuAfterAGameIsTheMenuAtLaunch) {
  struct Case {
    const char* name;
    std::function<void(TestGame&)> toMenu;
  } cases[] = {
      {"离开",
       [](TestGame& g) {
         InGameNoPanel(g);
         MustTap(g, "菜单");
         MustTap(g, "离开");
       }},
      {"a death",
       [](TestGame& g) {
         InGame(g);
         views::SetSurvivor(g, {{"isDie", true}});
         g.Advance(7.0);
       }},
      {"the end screen",
       [](TestGame& g) {
         AtEndScreen(g);
         g.Advance(29.5);
         MustTap(g, "继续");
       }},
      {"the ending of story mode 2",
       [](TestGame& g) {
         InGameNoPanel(g);
         views::SetSurvivor(g, {{"gameMode", 2}, {"day", 59}});
         MustTap(g, "结束这一天");
         g.Advance(6.5);
         MustTap(g, "继续");
         g.Advance(30.5);
         MustTap(g, "继续");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame g;
    g.Boot();
    g.Advance(0.5);
    auto atLaunch = MenuLayout(g);
    json controlsAtLaunch = g.Cmd(R"({"cmd":"screen"})")["controls"];
    g.Cmd(R"({"cmd":"frames","n":1})");
    const std::vector<float> titleNext = MenuLayout(g)["Canvas/MenuView/Title"];
    c.toMenu(g);
    EXPECT_EQ(Views(g), (ViewList{"MenuView"}));
    // Over two periods of the bob, so a title folded onto the view's middle cannot pass by chance.
    for (int period = 0; period < 2; ++period) {
      std::map<std::string, std::vector<float>> now;
      bool found = false;
      for (int frame = 0; frame < 240 && !found; ++frame) {
        now = MenuLayout(g);
        g.Cmd(R"({"cmd":"frames","n":1})");
        found = Same(now["Canvas/MenuView/Title"], atLaunch["Canvas/MenuView/Title"]) &&
                Same(MenuLayout(g)["Canvas/MenuView/Title"], titleNext);
      }
      ASSERT_TRUE(found) << "the title bobs through the place it had at launch";
      for (auto& [path, rect] : atLaunch)
        for (size_t i = 0; i < rect.size(); ++i) ASSERT_NEAR(now[path][i], rect[i], 1e-3f) << path << " [" << i << "]";
      g.Cmd(R"({"cmd":"frames","n":37})");
    }
    // The same controls, the saved game's 继续 aside.
    json controls = g.Cmd(R"({"cmd":"screen"})")["controls"];
    json without = json::array();
    for (auto& ctl : controls)
      if (ctl["path"] != "Canvas/MenuView/Continue") without.push_back(ctl);
    EXPECT_EQ(without, controlsAtLaunch);
  }
}
