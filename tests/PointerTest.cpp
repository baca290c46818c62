// Fingers and the mouse on the real screens: no hover from touch, a tap only where it was pressed, and
// the checker's guard against controls too faint to tap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "Check.h"
#include "ViewTestUtil.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "ui/CuteButton.h"

using nlohmann::json;
using views::Active;
using views::MustTap;
using views::Scale;

namespace {

// Every object carrying CuteButton that is grown.
std::vector<std::string> GrownButtons(TestGame& g) {
  std::vector<std::string> out;
  for (auto* b : g.scene().ComponentsOf<CuteButton>())
    if (b->gameObject->localScale().x > 1.f) out.push_back(plat::PathOf(b->gameObject));
  return out;
}

}  // namespace

TEST(Pointer, TouchTapsLeaveEveryButtonAtItsSize) {
  TestGame g;
  g.Boot();
  json r = g.PointerTap("Canvas/MenuView/Stories");
  EXPECT_EQ(r["tapped"], "Canvas/MenuView/Stories") << r.dump();
  EXPECT_EQ(Scale(g, "Canvas/StorySelect"), 1.f);

  // Story 2's 简介 sits inside its card, and both grow when hovered: a finger's tap on it shows
  // the description and leaves the story selection where it was.
  r = g.PointerTap("Canvas/StorySelect/Card2/About");
  EXPECT_EQ(r["tapped"], "Canvas/StorySelect/Card2/About") << r.dump();
  EXPECT_TRUE(Active(g, "Canvas/StorySelect/DisplayPnael"));
  EXPECT_EQ(Scale(g, "Canvas/StorySelect"), 1.f);
  EXPECT_EQ(Scale(g, "Canvas/PlayerSelect"), 0.f) << "story 2 did not start";
  EXPECT_TRUE(GrownButtons(g).empty()) << GrownButtons(g)[0];

  r = g.PointerTap("Canvas/StorySelect/DisplayPnael/Next");
  EXPECT_EQ(r["tapped"], "Canvas/StorySelect/DisplayPnael/Next") << r.dump();
  r = g.PointerTap("Canvas/StorySelect/Card1");
  EXPECT_EQ(r["tapped"], "Canvas/StorySelect/Card1") << r.dump();
  EXPECT_EQ(Scale(g, "Canvas/PlayerSelect"), 1.f);
  EXPECT_TRUE(GrownButtons(g).empty()) << GrownButtons(g)[0];
}

TEST(Pointer, TheMouseStillHoversAndAReleaseElsewhereTapsNothing) {
  TestGame g;
  g.Boot();
  MustTap(g, "选择剧本");
  auto centre = [&](const std::string& path) {
    json r = views::Object(g, path)["rect"];
    return std::pair{r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2};
  };
  auto [cx, cy] = centre("Canvas/StorySelect/Card1");
  g.Pointer("move", cx, cy, false);
  EXPECT_FLOAT_EQ(Scale(g, "Canvas/StorySelect/Card1"), 1.2f) << "the mouse over a card grows it";

  // Press on the card, slide onto the next card and let go there: neither card is tapped.
  g.Pointer("down", cx, cy, false);
  auto [nx, ny] = centre("Canvas/StorySelect/Card3");
  g.Pointer("move", nx, ny, false);
  EXPECT_FLOAT_EQ(Scale(g, "Canvas/StorySelect/Card1"), 1.f);
  EXPECT_FLOAT_EQ(Scale(g, "Canvas/StorySelect/Card3"), 1.2f);
  json r = g.Pointer("up", nx, ny, false);
  EXPECT_EQ(r["tapped"], nullptr) << r.dump();
  EXPECT_EQ(Scale(g, "Canvas/PlayerSelect"), 0.f);
  EXPECT_EQ(g.State()["toast"]["text"], "") << "story 3's card said nothing";
  g.Pointer("move", 360, 1270, false);
  EXPECT_TRUE(GrownButtons(g).empty()) << GrownButtons(g)[0];
}

// The designers' checker names a control drawn too faint to take taps, before a player meets it.
TEST(Pointer, TheCheckerReportsAControlTooFaintToTap) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("holdout-faint-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Scenes");
  std::ofstream(dir / "Scenes" / "faint.json") << R"({"objects": [
    {"name": "Loader", "components": {"LoadData": {}}},
    {"name": "Dim", "rect": {"fill": true}, "components": {"Image": {"alpha": 0.3}, "Description": {}}},
    {"name": "Seen", "rect": {"size": [100, 100]}, "components": {"Image": {"alpha": 0.5}, "Description": {}}},
    {"name": "FadesIn", "rect": {"size": [100, 100]}, "components": {"Image": {}, "CanvasGroup": {"alpha": 0}, "Description": {}}},
    {"name": "Faded", "rect": {"size": [100, 100]},
     "components": {"Text": {"text": "x", "color": "#00000010"}, "CanvasGroup": {"alpha": 0}, "Description": {}}}]})";
  testing::internal::CaptureStdout();
  int status = RunCheck({"--assets", dir.string(), "--data", FixturePath("dayend"), "--scene", "Scenes/faint"});
  std::string out = testing::internal::GetCapturedStdout();
  fs::remove_all(dir);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out,
            "Scenes/faint.json:3: Dim: alpha: a control fainter than 0.5 takes no taps\n"
            "Scenes/faint.json:6: Faded: alpha: a control fainter than 0.5 takes no taps\n")
      << "a group that starts clear may fade in; the control's own picture or label may not be that faint";
}

// The controls a tap reaches, asked of each control on its own: what the keyboard, the toast and the
// driver's screen read in one pass must be exactly these.
namespace {
std::vector<plat::GameObject*> TappableOneByOne(plat::Scene& s) {
  std::vector<plat::GameObject*> out;
  for (auto* o : s.AllObjects())
    if (!o->pendingDestroy() && plat::Scene::HasTapHandler(o) && s.TakesInput(o)) out.push_back(o);
  return out;
}
std::vector<std::string> Paths(const std::vector<plat::GameObject*>& list) {
  std::vector<std::string> out;
  for (auto* o : list) out.push_back(plat::PathOf(o));
  return out;
}
std::vector<std::string> ScreenPaths(TestGame& g) {
  std::vector<std::string> out;
  json screen = g.Cmd(R"({"cmd":"screen"})");
  for (auto& c : screen["controls"]) out.push_back(c["path"]);
  return out;
}
}  // namespace

TEST(Pointer, TheControlsInReachAreThoseATapReachesOnEveryScreen) {
  TestGame g;
  g.Boot();
  auto agree = [&](const std::string& where) {
    auto want = Paths(TappableOneByOne(g.scene()));
    EXPECT_EQ(Paths(g.scene().Reachable()), want) << where;
    EXPECT_EQ(ScreenPaths(g), want) << where;
    EXPECT_EQ(ScreenPaths(g), want) << where << ", asked again with nothing changed";
  };
  agree("the menu");
  views::StartNewGame(g);
  agree("the narration");
  g.Advance(4.2);
  MustTap(g, "跳过");
  agree("the transition into day 1");
  g.Advance(2.1);
  agree("day 1 with its first event open");
  g.Cmd(R"({"cmd":"call","target":{"component":"PanelBG"},"method":"Click"})");
  g.Advance(0.5);
  agree("the game view");
  EXPECT_FALSE(g.scene().Reachable().empty());
  // The toast fades in over the game view: a meal with nothing to eat.
  views::SetSurvivor(g, {{"backpack", {{"foodCount", 0}}}});
  g.Cmd(R"({"cmd":"call","target":{"component":"PlayerInformation"},"method":"Eat"})");
  g.Cmd(R"({"cmd":"frames","n":5})");
  ASSERT_GT(g.State()["toast"].value("alpha", 0.0), 0.0);
  agree("a toast fading in");

  // Only an alpha changes: a control too faint to see leaves, and comes back as it shows again.
  auto shown = g.scene().Reachable();
  ASSERT_FALSE(shown.empty());
  plat::GameObject* control = nullptr;
  for (auto* o : shown)
    if (o->GetComponent<plat::Image>()) control = o;
  ASSERT_NE(control, nullptr);
  auto* img = control->GetComponent<plat::Image>();
  const float alpha = img->alpha();
  img->SetAlpha(0.2f);
  agree("a control faded out");
  EXPECT_EQ(std::count(g.scene().Reachable().begin(), g.scene().Reachable().end(), control), 0);
  img->SetAlpha(alpha);
  agree("the control shown again");
  EXPECT_EQ(std::count(g.scene().Reachable().begin(), g.scene().Reachable().end(), control), 1);

  // A field the driver writes straight (no setter) changes the next screen too.
  std::string path = plat::PathOf(control);
  json r = g.Cmd(json{
      {"cmd", "set"}, {"target", {{"path", path}, {"component", "Image"}}}, {"fields", {{"raycastTarget", false}}}});
  ASSERT_TRUE(r["ok"]) << r.dump();
  agree("a control's picture no longer caught by the pointer");
  auto now = ScreenPaths(g);
  EXPECT_EQ(std::count(now.begin(), now.end(), path), 0) << path;
}
