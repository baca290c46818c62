// The player's pace, played through the driver: how long a journal line types at each text speed, a
// tap that writes a typing line whole, and what reduced motion changes (and keeps) in the day end, the
// toast, the narration and the menu's floating title and pulsing hint.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ViewTestUtil.h"
#include "events/Events.h"
#include "platform/UI.h"
#include "present/Tips.h"

using nlohmann::json;
using views::MustTap;

namespace {

const char* kLine = "Canvas/GameView/Journal/RecordContent/RecordLine";
const std::string kWords = "雨下了一整天，屋顶还在漏水。";

void Write(TestGame& g, const std::string& text) {
  json r = g.Cmd(json{{"cmd", "call"},
                      {"target", {{"component", "Record"}}},
                      {"method", "DisplayRecord"},
                      {"args", json::array({text})}});
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
}

// What a journal line shows now (the typed part while it types).
std::string Typed(TestGame& g, const std::string& path = kLine) {
  json r = g.Cmd(json{{"cmd", "get"}, {"target", {{"path", path}, {"component", "Text"}}}});
  EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
  return r["fields"].value("text", "");
}

void Call(TestGame& g, const char* component, const char* method, const json& args) {
  json r = g.Cmd(json{{"cmd", "call"}, {"target", {{"component", component}}}, {"method", method}, {"args", args}});
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
}

// Picks a setting as a player does: the settings view from the menu, one of its controls, back.
void Pick(TestGame& g, const std::string& control) {
  MustTap(g, "Canvas/MenuView/Settings");
  MustTap(g, "Canvas/SettingsView/" + control);
  MustTap(g, "Canvas/SettingsView/Close");
}

}  // namespace

TEST(TextSpeed, EachSpeedTypesALineInItsTime) {
  struct Case {
    const char* control;
    double seconds;  // the designed 3 s times the speed's share
  } cases[] = {{"TextSpeed/Slow", 4.8}, {"TextSpeed/Normal", 3.0}, {"TextSpeed/Fast", 1.2}, {"TextSpeed/Instant", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    TestGame g;
    g.Boot();
    Pick(g, c.control);
    views::ShowGameView(g);
    Write(g, kWords);
    if (c.seconds == 0) {
      EXPECT_EQ(Typed(g), kWords) << "whole in the frame the line starts";
      continue;
    }
    g.Advance(c.seconds - 0.05);
    std::string part = Typed(g);
    EXPECT_FALSE(part.empty());
    EXPECT_NE(part, kWords) << "still typing";
    g.Advance(0.1);
    EXPECT_EQ(Typed(g), kWords);
  }
}

// A new speed reaches the line already typing: what is written stays, the rest goes at the new pace.
TEST(TextSpeed, AChangeReachesTheLineAlreadyTyping) {
  TestGame g;
  g.Boot();
  views::ShowGameView(g);
  Write(g, kWords);
  g.Advance(1.5);  // half of the line at the normal speed
  std::string half = Typed(g);
  ASSERT_FALSE(half.empty());
  Call(g, "SettingsView", "SetTextSpeed", {"slow"});
  g.Advance(2.3);  // the other half takes 1.5 × 1.6 = 2.4 s
  std::string later = Typed(g);
  EXPECT_NE(later, kWords);
  EXPECT_EQ(later.compare(0, half.size(), half), 0) << "nothing typed is taken back";
  g.Advance(0.2);
  EXPECT_EQ(Typed(g), kWords);

  Write(g, "第二行也写得很慢。");
  g.Advance(0.5);
  Call(g, "SettingsView", "SetTextSpeed", {"instant"});
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(Typed(g, std::string(kLine) + "#2"), "第二行也写得很慢。");
}

// A tap on a line that types writes it whole; once written it takes no tap, like any other label.
TEST(TextSpeed, ATapOnATypingLineWritesItWhole) {
  TestGame g;
  g.Boot();
  views::ShowGameView(g);
  Write(g, kWords);
  g.Advance(0.5);
  json controls = g.Cmd(R"({"cmd":"screen"})")["controls"];
  bool listed = false;
  for (auto& c : controls) listed = listed || c["path"] == kLine;
  EXPECT_TRUE(listed) << "a typing line can be tapped: " << controls.dump();
  json r = g.PointerTap(kLine);
  EXPECT_EQ(r["tapped"], kLine) << r.dump();
  EXPECT_EQ(Typed(g), kWords);
  EXPECT_EQ(g.State()["journal"], json::array({kWords}));
  r = views::Tap(g, kLine);
  EXPECT_FALSE(r["ok"].get<bool>()) << "written: the line is a label again";

  // Through the driver's tap as well, and the keyboard does not stop at a typing line.
  Write(g, "又一行。");
  g.Advance(0.2);
  for (int i = 0; i < 12; ++i) {
    g.Cmd(R"({"cmd":"key","key":"Tab"})");
    g.Cmd(R"({"cmd":"frames","n":1})");
    EXPECT_NE(g.State()["focus"], std::string(kLine) + "#2");
  }
  MustTap(g, std::string(kLine) + "#2");
  EXPECT_EQ(Typed(g, std::string(kLine) + "#2"), "又一行。");
}

// Under reduced motion the day end covers and uncovers in 0.2 s each, and still holds the day number
// for its 2 s, in the same order: cover, day step, hold, new day under black, uncover, toast.
TEST(ReducedMotion, TheDayEndIsShorterAndStillShowsItsDay) {
  struct Case {
    const char* motion;
    double covered, held, uncovered;  // seconds from the tap
  } cases[] = {{"off", 1.0, 3.0, 4.0}, {"on", 0.2, 2.2, 2.4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.motion);
    TestGame g;
    BootFixtureDay(g);
    Call(g, "SettingsView", "SetMotion", {c.motion});
    Call(g, "OverDay", "OverThisDay", json::array());
    double t = 0;
    auto at = [&](double when) {
      g.Advance(when - t);
      t = when;
      return g.State();
    };
    json st = at(c.covered - 0.05);
    EXPECT_FALSE(st["dayDisplay"]["active"].get<bool>());
    EXPECT_LT(st["transition"]["alpha"].get<double>(), 1.0);
    st = at(c.covered + 0.05);
    EXPECT_EQ(st["dayDisplay"], (json{{"active", true}, {"text", "第2天"}}));
    EXPECT_EQ(st["transition"]["alpha"], 1.0);
    st = at(c.held - 0.05);
    EXPECT_TRUE(st["dayDisplay"]["active"].get<bool>()) << "the day number shows for its 2 s";
    EXPECT_FALSE(st["save"].get<bool>());
    st = at(c.held + 0.05);
    EXPECT_FALSE(st["dayDisplay"]["active"].get<bool>());
    EXPECT_TRUE(st["save"].get<bool>());
    EXPECT_TRUE(st["transition"]["blocking"].get<bool>());
    st = at(c.uncovered + 0.05);
    EXPECT_EQ(st["transition"], (json{{"alpha", 0.0}, {"blocking", false}}));
    EXPECT_EQ(st["toast"]["text"], "已自动保存");
  }
}

// The toast's fades are short under reduced motion, and it stays its 2 s so it is read as long.
TEST(ReducedMotion, TheToastFadesShortAndStaysAsLong) {
  struct Case {
    const char* motion;
    double at;
    bool whole;  // fully shown then
  } cases[] = {{"off", 0.25, false}, {"off", 1.0, true}, {"off", 1.75, false}, {"on", 0.25, true}, {"on", 1.75, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.motion) + " at " + std::to_string(c.at));
    TestGame g;
    g.Boot();
    Call(g, "SettingsView", "SetMotion", {c.motion});
    Call(g, "Tips", "Display", {"已自动保存"});
    g.Advance(c.at);
    double alpha = g.State()["toast"]["alpha"].get<double>();
    if (c.whole)
      EXPECT_NEAR(alpha, 1.0, 1e-6);
    else
      EXPECT_LT(alpha, 0.9);
    g.Advance(2.05 - c.at);
    EXPECT_EQ(g.State()["toast"]["alpha"], 0.0) << "gone after 2 s either way";
  }
}

// The narration's lines appear with a short fade and keep their 2 s each.
TEST(ReducedMotion, TheNarrationKeepsItsPace) {
  TestGame g;
  g.Boot();
  Call(g, "SettingsView", "SetMotion", {"on"});
  views::StartNewGame(g);
  g.Advance(0.25);
  json lines = views::Object(g, "Canvas/GuideView/TextContent")["children"];
  EXPECT_EQ(lines[0]["alpha"], 1.0);
  EXPECT_EQ(lines[1]["alpha"], 0.0);
  g.Advance(1.7);  // 1.95 s
  lines = views::Object(g, "Canvas/GuideView/TextContent")["children"];
  EXPECT_EQ(lines[1]["alpha"], 0.0) << "the next line still waits for its turn";
  g.Advance(0.35);  // 2.3 s
  lines = views::Object(g, "Canvas/GuideView/TextContent")["children"];
  EXPECT_EQ(lines[1]["alpha"], 1.0);
}

// The menu's title stops floating and its hint stops pulsing the moment reduced motion is chosen, and
// both start again when it is turned off.
TEST(ReducedMotion, FloatingAndPulsingStopAndComeBack) {
  TestGame g;
  g.Boot();
  plat::GameObject* title = g.scene().Find("Canvas/MenuView/Title");
  auto* hint = g.scene().Find("Canvas/MenuView/Hint")->GetComponent<plat::Text>();
  const float rest = -160;  // where the scene file places it
  g.Advance(0.5);
  EXPECT_GT(title->anchoredPosition.y, rest + 1.f) << "the title floats";
  EXPECT_LT(hint->alpha(), 0.9f) << "the hint pulses";

  Call(g, "SettingsView", "SetMotion", {"on"});
  g.Advance(0.3);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(title->anchoredPosition.y, rest, 1e-3f) << "at rest, at " << i * 0.25 << " s";
    EXPECT_NEAR(hint->alpha(), 1.f, 1e-6f) << "lit, at " << i * 0.25 << " s";
    g.Advance(0.25);
  }

  Call(g, "SettingsView", "SetMotion", {"off"});
  g.Advance(0.5);
  EXPECT_GT(title->anchoredPosition.y, rest + 1.f) << "floating again";
  EXPECT_LT(hint->alpha(), 0.9f) << "pulsing again";
}

// "system" follows what the platform reports (the browser's prefers-reduced-motion).
TEST(ReducedMotion, TheSystemChoiceFollowsThePlatform) {
  TestGame g;
  g.Boot();
  json r = g.Cmd(R"({"cmd":"call","target":{"component":"SettingsView"},"method":"SetMotion","args":["system"]})");
  EXPECT_FALSE(r["ok"].get<bool>()) << "a platform that tells nothing offers no system choice";
  r = g.Cmd(R"({"cmd":"system","reducedMotion":true})");
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  EXPECT_FALSE(r["reducedMotion"].get<bool>()) << "the player's own choice (off) comes first";
  Call(g, "SettingsView", "SetMotion", {"system"});
  EXPECT_TRUE(g.State()["settings"]["reducedMotion"].get<bool>());
  g.Cmd(R"({"cmd":"system","reducedMotion":false})");
  EXPECT_FALSE(g.State()["settings"]["reducedMotion"].get<bool>());
  EXPECT_EQ(g.State()["settings"]["motion"], "system");
  r = g.Cmd(R"({"cmd":"system","reducedMotion":"yes"})");
  EXPECT_FALSE(r["ok"].get<bool>());
}

// The menu at rest runs only slow decoration (the title's float, the hint's pulse, the pictures'
// cross-fades, each loop as it starts again), which the window may draw at a lower rate; a toast
// over it is no decoration, and once it is gone all is decoration again.
TEST(Decoration, TheMenuAtRestRunsOnlyDecoration) {
  TestGame g;
  g.Boot();
  auto animations = [&] { return g.Cmd(R"({"cmd":"state","only":["animations"]})")["state"]["animations"]; };
  for (int i = 0; i < 4; ++i) {
    g.Advance(3.5);  // past a half of every loop: each has started anew
    json a = animations();
    EXPECT_GE(a["running"].get<int>(), 3) << "the float, the pulse and a picture's fade";
    EXPECT_EQ(a["decoration"], a["running"]) << "at " << 3.5 * (i + 1) << " s";
  }
  ShowTip(g.scene().FindWithTag("Tips"), "这里什么都没有");
  g.Advance(0.2);
  json a = animations();
  EXPECT_LT(a["decoration"].get<int>(), a["running"].get<int>()) << "the toast's fade";
  g.Advance(5);
  a = animations();
  EXPECT_EQ(a["decoration"], a["running"]) << "the toast gone";
}
