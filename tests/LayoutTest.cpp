// The shipped scene on canvases of every height: bars keep to their edges, the middle of each
// view takes the height it is given, and no control leaves the canvas or lands on another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriverTestUtil.h"
#include "ViewTestUtil.h"

namespace {

struct Size {
  int w, h;
  float canvasH;
};
// The shortest canvas (a 3:4 screen gets it, with bars at the sides), the design screen, a tall phone.
const Size kSizes[] = {{720, 960, 1152}, {720, 1280, 1280}, {720, 1560, 1560}};

class Layout : public ::testing::TestWithParam<Size> {
 protected:
  void SetUp() override {
    g.opts.screenW = GetParam().w;
    g.opts.screenH = GetParam().h;
    g.Boot();
    ch = GetParam().canvasH;
    ASSERT_EQ(g.scene().canvasSize().y, ch);
  }
  plat::Rect R(const std::string& path) {
    g.scene().UpdateLayout();
    auto* o = g.scene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->WorldRect() : plat::Rect{};
  }
  float Top(const std::string& path) {
    plat::Rect r = R(path);
    return r.y + r.h;
  }
  // Every control a player can tap now lies on the canvas and overlaps no other (a control inside
  // another, such as a card's 简介, takes the taps on its own part).
  void ExpectControlsApart(const std::string& view) {
    auto controls = g.Cmd(R"({"cmd":"screen"})")["controls"];
    ASSERT_FALSE(controls.empty()) << view;
    std::vector<std::pair<std::string, plat::Rect>> rects;
    for (auto& c : controls) rects.push_back({c["path"].get<std::string>(), R(c["path"].get<std::string>())});
    for (size_t i = 0; i < rects.size(); ++i) {
      const auto& [pa, a] = rects[i];
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 720 && a.y + a.h <= ch)
          << view << ": " << pa << " leaves the canvas at y " << a.y << ".." << a.y + a.h;
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const auto& [pb, b] = rects[j];
        if (pb.rfind(pa + "/", 0) == 0 || pa.rfind(pb + "/", 0) == 0) continue;
        bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        EXPECT_TRUE(apart) << view << ": " << pa << " overlaps " << pb;
      }
    }
  }
  void Call(const std::string& target, const std::string& method, const std::string& args = "[]") {
    auto r = g.Cmd(R"({"cmd":"call","target":)" + target + R"(,"method":")" + method + R"(","args":)" + args + "}");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    g.Advance(1);
  }
  void Tap(const std::string& text) {
    auto r = g.Cmd(nlohmann::json{{"cmd", "tap"}, {"text", text}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    g.Advance(1);
  }

  TestGame g;
  float ch = 0;
};

TEST_P(Layout, MenusKeepTheirBarsAtTheEdgesAndTheirMiddlesBetween) {
  g.Advance(1);
  // The menu: title and help at the top, the controls and the line under them at the bottom,
  // the carousel between.
  EXPECT_NEAR(Top("Canvas/MenuView/Title"), ch - 160, 10) << "it bobs by 10";
  EXPECT_FLOAT_EQ(Top("Canvas/MenuView/Help"), ch - 24);
  EXPECT_FLOAT_EQ(R("Canvas/MenuView/About").y, 170);
  EXPECT_FLOAT_EQ(R("Canvas/MenuView/Hint").y, 80);
  plat::Rect pic = R("Canvas/MenuView/Pic");
  EXPECT_GE(pic.y, Top("Canvas/MenuView/Continue"));
  EXPECT_LE(pic.y + pic.h, R("Canvas/MenuView/Title").y);
  EXPECT_GE(pic.h, 190);
  EXPECT_FLOAT_EQ(R("Canvas/MenuView").h, ch);
  ExpectControlsApart("menu");

  Call(R"({"component":"MenuController"})", "EnterAboutView");
  EXPECT_FLOAT_EQ(Top("Canvas/AboutView/Heading"), ch - 60);
  EXPECT_FLOAT_EQ(R("Canvas/AboutView/Back").y, 56);
  EXPECT_GE(R("Canvas/AboutView/Credits").y, Top("Canvas/AboutView/Back"));
  ExpectControlsApart("about");
  Call(R"({"component":"MenuController"})", "ExitAboutView");

  Call(R"({"component":"MenuController"})", "SelectStory");
  Call(R"({"path":"Canvas/StorySelect/Card2"})", "DisPlayStory");
  // The cards hang under the heading; the description opens at the bottom, below them.
  EXPECT_FLOAT_EQ(Top("Canvas/StorySelect/Card1"), ch - 150);
  EXPECT_FLOAT_EQ(R("Canvas/StorySelect/DisplayPnael").y, 40);
  EXPECT_LE(Top("Canvas/StorySelect/DisplayPnael"), R("Canvas/StorySelect/Card2").y);
  ExpectControlsApart("story description");

  Call(R"({"component":"MenuController"})", "SelectPlayer", "[1]");
  // Two rows of survivors under the heading leave room below them at every height.
  EXPECT_FLOAT_EQ(Top("Canvas/PlayerSelect/Survivor1"), ch - 170);
  EXPECT_GE(R("Canvas/PlayerSelect/Survivor6").y, 300);
  ExpectControlsApart("survivors");
  Tap("阿吉");
  plat::Rect box = R("Canvas/PlayerSelect/PlayerPanel/Box");
  EXPECT_FLOAT_EQ(box.y + box.h / 2, ch / 2);
  ExpectControlsApart("survivor detail");
}

TEST_P(Layout, GameViewStatusOnTopControlsBelowJournalBetween) {
  Call(R"({"component":"MenuController"})", "SelectPlayer", "[1]");
  Tap("阿吉");
  Call(R"({"component":"PlayerPanel"})", "Confirm");
  // The narration hangs from the top and stops above its Continue.
  EXPECT_FLOAT_EQ(Top("Canvas/GuideView/TextContent"), ch - 180);
  EXPECT_FLOAT_EQ(R("Canvas/GuideView/TextContent").y, 280);
  Call(R"({"component":"GuideController"})", "EnterGame");
  g.Advance(2);

  // The first event's panel, a little below the centre: clear of the care buttons above and the
  // bottom bar below, on the shortest canvas too.
  plat::Rect panel = R("Canvas/GameView/ChoicePanel");
  EXPECT_FLOAT_EQ(panel.y + panel.h / 2, ch / 2 - 38);
  EXPECT_LE(panel.y + panel.h, R("Canvas/GameView/Status/EatButton").y);
  plat::Rect endDay = R("Canvas/GameView/DayEnd");
  EXPECT_GE(panel.y, endDay.y + endDay.h);
  EXPECT_GE(panel.y, 0);
  EXPECT_LE(panel.y + panel.h, ch);
  EXPECT_FLOAT_EQ(R("Canvas/GameView/PanelBG").h, ch);
  ExpectControlsApart("choice panel");
  Call(R"({"path":"Canvas/GameView/PanelBG"})", "Click");

  EXPECT_FLOAT_EQ(Top("Canvas/GameView/Status"), ch);
  EXPECT_FLOAT_EQ(Top("Canvas/GameView/Board"), ch - 200);
  EXPECT_FLOAT_EQ(R("Canvas/GameView/DayEnd").y, 25);
  EXPECT_FLOAT_EQ(R("Canvas/GameView/ExitButton").y, 25);
  EXPECT_FLOAT_EQ(R("Canvas/GameView/Shelter").y, 130);
  plat::Rect journal = R("Canvas/GameView/Journal");
  EXPECT_FLOAT_EQ(journal.y, Top("Canvas/GameView/Shelter"));
  EXPECT_FLOAT_EQ(journal.y + journal.h, R("Canvas/GameView/Board").y);
  EXPECT_GE(journal.h, 150) << "three journal lines";
  ExpectControlsApart("board");
}

// What a tool sees through the driver on a tall phone's shape: the canvas, and controls' rects
// measured from the canvas's top-left corner, y down.
TEST(LayoutDriver, SizeGivesTheCanvasAndRectsKeepToTheirEdges) {
  TestGame g;
  std::string err;
  ASSERT_TRUE(ParseOptions({"--size", "720x1560"}, g.opts, err)) << err;
  g.Boot();
  EXPECT_EQ(g.State()["canvas"], (nlohmann::json{{"width", 720.0}, {"height", 1560.0}}));
  auto rectOf = [&](const std::string& label) {
    auto screen = g.Cmd(R"({"cmd":"screen"})");
    for (auto& c : screen["controls"])
      if (c["label"] == label) return c["rect"].get<std::vector<float>>();
    ADD_FAILURE() << label << " is not on the screen";
    return std::vector<float>{0, 0, 0, 0};
  };
  // The help control 24 below the top; 关于 with its lower edge 170 above the bottom.
  EXPECT_EQ(rectOf("?"), (std::vector<float>{624, 24, 72, 72}));
  auto about = rectOf("关于");
  EXPECT_FLOAT_EQ(about[1] + about[3], 1560 - 170);

  views::StartDay1(g);
  g.Cmd(R"({"cmd":"call","target":{"path":"Canvas/GameView/PanelBG"},"method":"Click","args":[]})");
  g.Advance(1);
  // The care buttons in the status bar at the top, 结束这一天 25 above the bottom.
  EXPECT_FLOAT_EQ(rectOf("吃")[1], 136);
  auto endDay = rectOf("结束这一天");
  EXPECT_FLOAT_EQ(endDay[1] + endDay[3], 1560 - 25);
}

INSTANTIATE_TEST_SUITE_P(Canvases, Layout, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return "h" + std::to_string(static_cast<int>(info.param.canvasH)); });

}  // namespace
