// What a screen reader is told: control names, the layers no tap reaches, and the dialog on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EventsTestUtil.h"
#include "ViewTestUtil.h"
#include "platform/Accessibility.h"
#include "platform/Component.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"
#include "platform/UI.h"

using nlohmann::json;

namespace {

struct Tapper : plat::Component {
  void Tap() {}
};
plat::Registrar<Tapper> tapperReg("ReaderTapper", {}, {plat::Method("Tap", &Tapper::Tap)});

// A view with three kinds of control (a labelled button with a sign, a picture-only hammer, a card
// holding a button of its own) and a dimming panel that starts hidden.
const char* kFixture = R"({"objects":[{"name":"Canvas","rect":{"fill":true},"children":[
  {"name":"View","rect":{"fill":true},"components":{"Image":{},"Dialog":{"Title":"./Heading"}},"children":[
    {"name":"Heading","rect":{"pos":[0,500],"size":[400,60]},"components":{"Text":{"text":"标题"}}},
    {"name":"Go","rect":{"pos":[0,300],"size":[200,80]},"components":{"Image":{},"ReaderTapper":{}},
     "onTap":"ReaderTapper.Tap","children":[
       {"name":"Mark","describe":"已打开","rect":{"fill":true},"components":{"Image":{"raycastTarget":false}}},
       {"name":"Gone","describe":"不见","active":false,"rect":{"fill":true},"components":{"Image":{"raycastTarget":false}}},
       {"name":"Label","rect":{"fill":true},"components":{"Text":{"text":"<b>出发</b>\n吧 "}}}]},
    {"name":"Hammer","describe":"修建","rect":{"pos":[0,-300],"size":[80,80]},
     "components":{"Image":{},"ReaderTapper":{}},"onTap":"ReaderTapper.Tap",
     "children":[{"name":"Label","rect":{"fill":true},"components":{"Text":{"text":"锤"}}}]},
    {"name":"Card","rect":{"pos":[0,0],"size":[400,200]},"components":{"Image":{},"ReaderTapper":{}},
     "onTap":"ReaderTapper.Tap","children":[
       {"name":"Title","rect":{"pos":[0,50],"size":[300,60]},"components":{"Text":{"text":"剧本"}}},
       {"name":"About","rect":{"pos":[0,-50],"size":[100,50]},"components":{"Image":{},"ReaderTapper":{}},
        "onTap":"ReaderTapper.Tap",
        "children":[{"name":"Label","rect":{"fill":true},"components":{"Text":{"text":"简介"}}}]}]}]},
  {"name":"Panel","describe":"面板","scale":0,"rect":{"fill":true},
   "components":{"Image":{"color":"#00000080"},"CanvasGroup":{},"Dialog":{"Desc":"./Box/Desc"}},"children":[
     {"name":"Box","rect":{"size":[300,300]},"components":{"Image":{}},
      "children":[{"name":"Desc","rect":{"fill":true},"components":{"Text":{"text":"说明\n第二行"}}}]}]}
]}]})";

struct Fixture {
  plat::Scene s;
  Fixture() {
    plat::Scene::SetCurrent(&s);
    auto errors = plat::SceneLoader::LoadText(s, kFixture, "reader.json");
    EXPECT_TRUE(errors.empty()) << errors[0];
    s.AwakePending();
  }
  plat::GameObject* At(const std::string& path) {
    auto* o = s.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
};

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(Reader, ControlNamesComeFromLabelsThenDescribedPictures) {
  Fixture f;
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      // Tags gone, a line break read as a space; the shown sign after the label, the hidden one left out.
      {"Canvas/View/Go", "出发 吧 已打开"},
      // A control's own description is its whole name.
      {"Canvas/View/Hammer", "修建"},
      // The card's button has a name of its own, not a part of the card's.
      {"Canvas/View/Card", "剧本"},
      {"Canvas/View/Card/About", "简介"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::AccessibleName(f.At(c.path)), c.name) << c.path;

  // A typing label is named by the whole of its line, not by what has appeared so far.
  auto* label = f.At("Canvas/View/Card/Title")->GetComponent<plat::Text>();
  label->SetText("剧");
  label->SetTyping(true, "剧本全名");
  EXPECT_EQ(plat::AccessibleName(f.At("Canvas/View/Card")), "剧本全名");
}

TEST(Reader, APanelOverTheCanvasCoversWhatIsDrawnBeforeItAndBecomesTheDialog) {
  Fixture f;
  auto covered = plat::CoveredRoots(f.s);
  EXPECT_TRUE(covered.empty()) << "the view is the lowest layer";
  plat::Dialog* top = plat::TopDialog(f.s, covered);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->gameObject, f.At("Canvas/View"));
  EXPECT_EQ(plat::DialogTitle(*top), "标题");
  EXPECT_EQ(plat::DialogDescription(*top), "");

  f.At("Canvas/Panel")->SetScale(1);
  covered = plat::CoveredRoots(f.s);
  EXPECT_TRUE(plat::IsCovered(f.At("Canvas/View/Card/About"), covered));
  EXPECT_FALSE(plat::IsCovered(f.At("Canvas/Panel/Box/Desc"), covered)) << "the panel's own content shows";
  top = plat::TopDialog(f.s, covered);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->gameObject, f.At("Canvas/Panel"));
  EXPECT_EQ(plat::DialogTitle(*top), "面板") << "without a title label, the panel's description names it";
  EXPECT_EQ(plat::DialogDescription(*top), "说明 第二行");

  // A panel that lets the pointer through covers nothing; faded out, it covers nothing and is no dialog.
  auto* group = f.At("Canvas/Panel")->GetComponent<plat::CanvasGroup>();
  group->PutBlocks(false);
  EXPECT_TRUE(plat::CoveredRoots(f.s).empty());
  group->PutBlocks(true);
  group->SetAlpha(0);
  EXPECT_TRUE(plat::CoveredRoots(f.s).empty());
  top = plat::TopDialog(f.s, plat::CoveredRoots(f.s));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->gameObject, f.At("Canvas/View"));
}

// On the shipped scene: every control a player can reach has a name, pictures say what they are,
// the switched-on sign joins its button's name, and an event covers the game view while it is open.
TEST(Reader, TheGameNamesEveryControlAndCoversTheViewUnderAnEvent) {
  TestGame g;
  g.Boot();
  json reader = g.State()["reader"];
  EXPECT_EQ(reader["dialog"]["path"], "Canvas/MenuView");
  EXPECT_EQ(reader["dialog"]["title"], "坚守");
  EXPECT_EQ(reader["hidden"], json::array());

  views::StartDay1(g);
  reader = g.State()["reader"];
  ASSERT_EQ(reader["dialog"]["path"], "Canvas/GameView/ChoicePanel") << reader.dump();
  EXPECT_FALSE(reader["dialog"]["title"].get<std::string>().empty());
  EXPECT_FALSE(reader["dialog"]["description"].get<std::string>().empty());
  std::vector<std::string> hidden = reader["hidden"];
  for (const char* part : {"Canvas/GameView/Status", "Canvas/GameView/Shelter", "Canvas/GameView/Board"})
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), part), hidden.end()) << part << " in " << reader["hidden"];

  // Through the day's events to the game view itself.
  for (int i = 0; i < 12 && g.State()["panel"]["view"].is_string(); ++i) {
    json screen = g.Cmd(R"({"cmd":"screen"})")["controls"];
    ASSERT_FALSE(screen.empty());
    views::MustTap(g, screen[0]["path"].get<std::string>());
    g.Advance(2);
  }
  reader = g.State()["reader"];
  EXPECT_EQ(reader["dialog"]["path"], "Canvas/GameView");
  EXPECT_EQ(reader["dialog"]["title"], "第1天");
  EXPECT_EQ(reader["hidden"], json::array());

  auto names = [&] {
    std::vector<std::string> out;
    json screen = g.Cmd(R"({"cmd":"screen"})");
    for (auto& c : screen["controls"]) {
      EXPECT_FALSE(c["name"].get<std::string>().empty()) << c["path"] << " has no name";
      out.push_back(c["name"]);
    }
    return Sorted(out);
  };
  std::vector<std::string> shown = names();
  for (const char* name : {"修建或升级菜园", "修建或升级陷阱", "修建或升级水井", "修建或升级围栏", "吃", "结束这一天"})
    EXPECT_TRUE(std::binary_search(shown.begin(), shown.end(), std::string(name))) << name;
  bool autoEat = g.State()["survivor"]["ifAutoEat"];
  views::MustTap(g, "Canvas/GameView/Status/AutoEatButton");
  g.Advance(0.5);
  shown = names();
  const char* on = autoEat ? "自动吃" : "自动吃 已打开";
  EXPECT_TRUE(std::binary_search(shown.begin(), shown.end(), std::string(on))) << "after the switch: " << on;

  views::SetSurvivor(g, {{"hungry", -1}});
  g.Advance(0.5);
  shown = names();
  EXPECT_TRUE(std::binary_search(shown.begin(), shown.end(), std::string("饿了"))) << "the hunger sign is read";
}

// A view that covers the screen is the dialog on top, named by its heading, and what it opened over
// leaves the reader's tree; closing it gives the reader back the view beneath.
TEST(Reader, EachFullScreenViewIsTheDialogOnTop) {
  struct Case {
    bool inGame;
    const char* open;
    const char* view;
    const char* title;
    const char* under;
  } cases[] = {
      {false, "Canvas/MenuView/Lives", "Canvas/LivesView", "往昔", "Canvas/MenuView"},
      {false, "Canvas/MenuView/Settings", "Canvas/SettingsView", "设置", "Canvas/MenuView"},
      {true, "Canvas/GameView/DiaryButton", "Canvas/DiaryView", "日记", "Canvas/GameView"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    TestGame g;
    g.Boot();
    if (c.inGame) views::ShowGameView(g);
    const std::string before = g.State()["reader"]["dialog"]["path"];
    views::MustTap(g, c.open);
    g.Advance(0.5);
    json reader = g.State()["reader"];
    EXPECT_EQ(reader["dialog"]["path"], c.view) << reader.dump();
    EXPECT_EQ(reader["dialog"]["title"], c.title);
    std::vector<std::string> hidden = reader["hidden"];
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), c.under), hidden.end()) << reader["hidden"];
    ASSERT_TRUE(g.Cmd(R"({"cmd":"key","key":"Escape"})")["ok"].get<bool>());
    g.Advance(0.5);
    reader = g.State()["reader"];
    EXPECT_EQ(reader["dialog"]["path"], before) << "closed, the view beneath is on top again";
    EXPECT_EQ(reader["hidden"], json::array());
  }
}

namespace {
// The named pictures `screen` lists under a path, by name.
std::vector<std::string> PicturesUnder(TestGame& g, const std::string& prefix) {
  std::vector<std::string> out;
  json screen = g.Cmd(R"({"cmd":"screen"})");
  for (auto& p : screen["pictures"])
    if (p["path"].get<std::string>().rfind(prefix, 0) == 0) out.push_back(p["name"]);
  return out;
}
}  // namespace

// An item row is read as the item's name (the players' word for its value code), whether it is spent
// or received, and the count, never as the bare "*3" its label shows; a picture under a panel is not read.
TEST(Reader, ItemRowsSayWhatTheyCountAndWhichWay) {
  {
    SCOPED_TRACE("an event's finish panel");
    evtest::EvGame e;
    e.SetSurvivor({{"playerId", 2}});
    e.Enter(301);
    ASSERT_EQ(e.Panel()["view"], "finish");
    EXPECT_EQ(PicturesUnder(e.g, "Canvas/GameView/FinishPanel/"),
              (std::vector<std::string>{"食物 减少3", "水 增加5", "材料 增加3"}));
    EXPECT_EQ(PicturesUnder(e.g, "Canvas/GameView/Status/"), std::vector<std::string>{})
        << "the status panel is covered by the event";
  }
  {
    SCOPED_TRACE("a facility's costs");
    TestGame g;
    g.Boot();
    views::ShowGameView(g);
    g.Cmd(
        R"({"cmd":"set","target":{"component":"Facility","on":"Garden"},"fields":{"needs":[5,8],"needTimes":[3,3]}})");
    views::SetSurvivor(g, {{"playerId", 6}, {"time", 6}, {"backpack", {{"materialCount", 9}}}});
    EXPECT_EQ(PicturesUnder(g, "Canvas/GameView/Status/FoodIcon"), std::vector<std::string>{"食物"})
        << "with no panel open, the status icons are read";
    views::MustTap(g, "Canvas/GameView/Shelter/Garden/Upgrade");
    EXPECT_EQ(PicturesUnder(g, "Canvas/GameView/FacilityPanel/"),
              (std::vector<std::string>{"材料 减少5", "时间 减少3"}));
  }
}
