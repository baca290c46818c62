// The opening narration: lines one after another, skip from the first second, a tap showing the line
// that fades in, continue at the end, leaving.
#include <gtest/gtest.h>

#include "ViewTestUtil.h"
#include "platform/UI.h"

using nlohmann::json;
using views::MustTap;
using views::Scale;

namespace {

const char* kGuide = "Canvas/GuideView";

void SetLines(TestGame& g, int n) {
  json words = json::array();
  for (int i = 0; i < n; ++i) words.push_back("第" + std::to_string(i + 1) + "行");
  json r = g.Cmd(json{{"cmd", "set"},
                      {"target", {{"path", kGuide}, {"component", "GuideController"}}},
                      {"fields", {{"guideWords", words}}}});
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
}

int Position(TestGame& g) {
  return g
      .Cmd(json{{"cmd", "get"},
                {"target", {{"path", kGuide}, {"component", "GuideController"}}}})["fields"]["guideWordPosition"]
      .get<int>();
}

json Lines(TestGame& g) { return views::Object(g, std::string(kGuide) + "/TextContent")["children"]; }
float Skip(TestGame& g) { return Scale(g, std::string(kGuide) + "/Skip"); }
float Continue(TestGame& g) { return Scale(g, std::string(kGuide) + "/Continue"); }

}  // namespace

TEST(Guide, SkipFromTheFirstSecondContinueAfterAllLines) {
  struct Case {
    int lines;
  } cases[] = {{0}, {2}, {3}, {7}};
  for (const auto& c : cases) {
    TestGame g;
    g.Boot();
    SetLines(g, c.lines);
    views::StartNewGame(g);
    ASSERT_EQ(Lines(g).size(), static_cast<size_t>(c.lines));
    if (c.lines == 0) {
      EXPECT_EQ(Skip(g), 0.f);
      EXPECT_EQ(Continue(g), 1.f) << "nothing to tell: continue at once";
      continue;
    }
    double t = 0;
    auto at = [&](double when) {
      g.Advance(when - t);
      t = when;
    };
    at(0.9);
    EXPECT_EQ(Skip(g), 0.f) << c.lines;
    at(1.1);
    EXPECT_EQ(Skip(g), 1.f) << c.lines << " lines: skip shows after the first second";
    at(3.9);
    EXPECT_EQ(Skip(g), 1.f) << c.lines;
    double end = 2.0 * c.lines;
    if (end - 0.1 > t) {
      at(end - 0.1);
      EXPECT_EQ(Continue(g), 0.f) << c.lines;
    }
    at(end + 0.1);
    EXPECT_EQ(Continue(g), 1.f) << c.lines << " lines: continue after " << end << " s";
    EXPECT_EQ(Skip(g), 0.f) << c.lines;
    EXPECT_EQ(Position(g), c.lines);
    for (auto& line : Lines(g)) EXPECT_EQ(line["alpha"], 1.0);
  }
}

TEST(Guide, LinesFadeInOneAfterAnother) {
  TestGame g;
  g.Boot();
  views::StartNewGame(g);
  json lines = Lines(g);
  ASSERT_GE(lines.size(), 6u) << "the opening tells six to eight lines";
  ASSERT_LE(lines.size(), 8u);
  json words = g.Cmd(
      json{{"cmd", "get"}, {"target", {{"path", kGuide}, {"component", "GuideController"}}}})["fields"]["guideWords"];
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["text"], words[i]);
    EXPECT_EQ(lines[i]["alpha"], 0.0);
  }
  g.Advance(1.0);
  lines = Lines(g);
  EXPECT_GT(lines[0]["alpha"].get<double>(), 0.0);
  EXPECT_LT(lines[0]["alpha"].get<double>(), 1.0);
  EXPECT_EQ(lines[1]["alpha"], 0.0);
  g.Advance(2.0);
  lines = Lines(g);
  EXPECT_EQ(lines[0]["alpha"], 1.0);
  EXPECT_GT(lines[1]["alpha"].get<double>(), 0.0);
  EXPECT_LT(lines[1]["alpha"].get<double>(), 1.0);
  EXPECT_EQ(lines[2]["alpha"], 0.0);
}

TEST(Guide, SkippingMidWayLeavesAtOnceAndStopsTheChain) {
  TestGame g;
  g.Boot();
  views::StartNewGame(g);
  g.Advance(7.0);  // the fourth line is fading in
  ASSERT_EQ(Position(g), 4);
  MustTap(g, "跳过");
  EXPECT_EQ(g.State()["music"], json::array({"GameBGM"}));
  EXPECT_EQ(Scale(g, "Canvas/GameView"), 1.f);
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_TRUE(Lines(g).empty()) << "the lines vanish at once";
  EXPECT_EQ(g.scene().Find("Canvas/GuideView/TextContent")->childCount(), 0u);
  g.Advance(1.0);
  double a = views::Object(g, kGuide)["alpha"].get<double>();
  EXPECT_GT(a, 0.0);
  EXPECT_LT(a, 1.0);
  EXPECT_EQ(Scale(g, kGuide), 1.f) << "the view fades out over 2 s before it hides";
  g.Advance(1.1);
  EXPECT_EQ(Scale(g, kGuide), 0.f);
  g.Advance(20.0);
  EXPECT_EQ(Position(g), 4) << "no further line is shown";
  EXPECT_EQ(Continue(g), 0.f);
  EXPECT_EQ(views::Object(g, std::string(kGuide) + "/Skip")["alpha"], 0.0);
}

// The last line's fade may end in the very frame the lines are removed: the chain still stops.
TEST(Guide, LeavingAsALineCompletesShowsNoMore) {
  TestGame g;
  g.Boot();
  SetLines(g, 4);
  views::StartNewGame(g);
  g.Cmd(R"({"cmd":"frames","n":359})");
  ASSERT_EQ(Position(g), 3);
  MustTap(g, "跳过");
  g.Advance(3.0);
  EXPECT_EQ(Position(g), 3);
  EXPECT_EQ(Continue(g), 0.f);
}

TEST(Guide, ASecondNewGameStartsTheNarrationAfresh) {
  TestGame g;
  g.Boot();
  SetLines(g, 3);
  views::StartNewGame(g);
  g.Advance(4.2);
  MustTap(g, "跳过");
  g.Advance(2.5);
  g.Cmd(R"({"cmd":"call","target":{"component":"Exit"},"method":"ExitGame"})");
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(views::Object(g, std::string(kGuide) + "/Skip")["alpha"], 0.0);

  views::StartNewGame(g, 4);
  EXPECT_EQ(Scale(g, kGuide), 1.f);
  EXPECT_EQ(views::Object(g, kGuide)["alpha"], 1.0);
  EXPECT_EQ(Lines(g).size(), 3u);
  EXPECT_EQ(Position(g), 1) << "counting from the first line again";
  g.Advance(0.2);
  EXPECT_EQ(views::Object(g, std::string(kGuide) + "/Skip")["alpha"], 1.0) << "the control labels come back";
  EXPECT_EQ(views::Object(g, std::string(kGuide) + "/Continue")["alpha"], 1.0);
  g.Advance(6.0);
  EXPECT_EQ(Continue(g), 1.f);
  MustTap(g, "继续");
  EXPECT_EQ(g.State()["music"], json::array({"GameBGM"}));
}

TEST(Guide, ResetGuideViewRemovesEveryLineAtOnce) {
  TestGame g;
  g.Boot();
  SetLines(g, 5);
  views::StartNewGame(g);
  g.Advance(3.0);
  ASSERT_EQ(g.scene().Find("Canvas/GuideView/TextContent")->childCount(), 5u);
  json r = g.Cmd(R"({"cmd":"call","target":{"component":"MenuController"},"method":"ResetGuideView"})");
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  EXPECT_EQ(g.scene().Find("Canvas/GuideView/TextContent")->childCount(), 0u) << "not at the end of the frame";
  EXPECT_EQ(Position(g), 0);
  EXPECT_EQ(views::Object(g, kGuide)["alpha"], 1.0);
}

TEST(Guide, SkippingInTheSecondSecondEntersTheGame) {
  TestGame g;
  g.Boot();
  views::StartNewGame(g);
  g.Advance(1.1);
  ASSERT_EQ(Position(g), 1) << "still on the first line";
  MustTap(g, "跳过");
  EXPECT_EQ(g.State()["music"], json::array({"GameBGM"}));
  g.Advance(2.1);
  EXPECT_EQ(Scale(g, kGuide), 0.f);
  EXPECT_EQ(Scale(g, "Canvas/GameView"), 1.f);
}

// A tap on the narration (not on its controls) shows the line that fades in whole, and the next one
// begins at once; the chain keeps its 2 s per line from there.
TEST(Guide, ATapShowsTheFadingLineWhole) {
  TestGame g;
  g.Boot();
  SetLines(g, 4);
  views::StartNewGame(g);
  g.Advance(0.5);
  ASSERT_LT(Lines(g)[0]["alpha"].get<double>(), 1.0);
  json r = g.PointerTap(kGuide);
  ASSERT_EQ(r["tapped"], kGuide) << r.dump();
  json lines = Lines(g);
  EXPECT_EQ(lines[0]["alpha"], 1.0) << "whole at the tap";
  EXPECT_EQ(Position(g), 2) << "the second line has begun";
  EXPECT_EQ(lines[1]["alpha"], 0.0);
  g.Advance(1.9);
  EXPECT_LT(Lines(g)[1]["alpha"].get<double>(), 1.0);
  EXPECT_EQ(Position(g), 2);
  g.Advance(0.2);
  EXPECT_EQ(Lines(g)[1]["alpha"], 1.0);
  EXPECT_EQ(Position(g), 3);

  // Taps on every remaining line bring Continue; a tap then changes nothing.
  views::MustTap(g, kGuide);
  views::MustTap(g, kGuide);
  EXPECT_EQ(Continue(g), 1.f);
  EXPECT_EQ(Skip(g), 0.f);
  for (auto& line : Lines(g)) EXPECT_EQ(line["alpha"], 1.0);
  views::MustTap(g, kGuide);
  EXPECT_EQ(Position(g), 4);
  EXPECT_EQ(Scale(g, kGuide), 1.f) << "only Continue leaves";
}
