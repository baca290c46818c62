// What the screens show besides the game's own texts: frames clear of their controls, the toast,
// the journal page, the status panel's signs and the facility cards, on the shipped scene.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "FacilityTestUtil.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "ui/KeepClear.h"

using nlohmann::json;
using namespace shelter;

namespace {

const std::string kStatus = "Canvas/GameView/Status";
const std::string kJournal = "Canvas/GameView/Journal";

void Frame(TestGame& g) { g.Cmd(R"({"cmd":"frames","n":1})"); }

plat::GameObject* Must(TestGame& g, const std::string& path) {
  plat::GameObject* o = g.scene().Find(path);
  EXPECT_NE(o, nullptr) << path;
  return o;
}

std::string Describe(const plat::Rect& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "]";
  return s.str();
}

}  // namespace

// ---- the toast ---------------------------------------------------------------------

TEST(Toast, ContrastOfItsTextPassesAccessibilityGuidelines) {
  EXPECT_NEAR(plat::ContrastRatio("#000000", "#ffffff"), 21.f, 0.01f);
  EXPECT_NEAR(plat::ContrastRatio("#777777", "#777777"), 1.f, 0.001f);
  EXPECT_NEAR(plat::ContrastRatio("#767676", "#ffffff"), 4.54f, 0.02f) << "the usual grey that just passes";
  EXPECT_EQ(plat::ContrastRatio("#12345", "#ffffff"), 0.f);

  // The card is opaque, so the text is read against the card's own colour whatever lies behind it.
  std::ifstream in(std::string(HOLDOUT_SOURCE_ASSETS) + "/Sprites/ui/toast.svg");
  std::stringstream svg;
  svg << in.rdbuf();
  std::smatch card;
  std::string text = svg.str();
  ASSERT_TRUE(std::regex_search(text, card, std::regex(R"re(<rect id="card"[^>]*>)re")));
  std::string tag = card.str();
  EXPECT_EQ(tag.find("opacity"), std::string::npos) << tag;
  std::smatch fill;
  ASSERT_TRUE(std::regex_search(tag, fill, std::regex(R"re(fill="(#[0-9a-fA-F]{6})")re")));

  TestGame g;
  g.Boot();
  auto* label = Must(g, "Canvas/Tips/Desc")->GetComponent<plat::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_GE(plat::ContrastRatio(label->color, fill[1].str()), 4.5f) << label->color << " on " << fill[1].str();
}

TEST(Toast, NeverCoversAControlThePlayerCanTap) {
  struct Case {
    const char* name;
    std::function<void(TestGame&)> play;
    const char* text;
  };
  const Case cases[] = {
      {"已自动保存 over the next day's first event",
       [](TestGame& g) {
         views::SetSurvivor(g, {{"day", 1}});
         Call(g, {{"component", "OverDay"}}, "OverThisDay");
         g.Advance(5.0);
       },
       "已自动保存"},
      {"时间不足 over the choice that was refused",
       [](TestGame& g) {
         Call(g, {{"tag", "Canvas"}, {"component", "ChoiceController"}}, "TurnInterface",
              {"药店", 1, "描述", {"帮她用木板封住橱窗（3小时）", "乙", "离开"}, json::array(), {"2141", "2141", "2141"}, 2});
         views::SetSurvivor(g, {{"time", 18}});
         views::MustTap(g, "Canvas/GameView/ChoicePanel/Choices/ChoiceButton");
         g.Advance(1.0);
       },
       "时间不足"},
      {"资源不足 on the upgrade panel",
       [](TestGame& g) {
         views::SetSurvivor(g, {{"backpack", {{"materialCount", 0}}}});
         views::MustTap(g, kShelter + "Garden/Upgrade");
         views::MustTap(g, kFacilityPanel + "/Box/Confirm");
         g.Advance(1.0);
       },
       "资源不足"},
      {"a showing toast moves off a panel that opens under it",
       [](TestGame& g) {
         Call(g, {{"component", "Tips"}}, "Display", {"你没有食物"});
         g.Advance(0.5);
         Call(g, {{"tag", "Canvas"}, {"component", "ChoiceController"}}, "TurnInterface",
              {"废车场", 1, "描述", {"甲", "乙", "丙"}, json::array(), {"2", "2", "2"}, 2});
         g.Advance(0.2);
       },
       "你没有食物"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame g;
    Boot(g);
    c.play(g);
    json toast = g.State()["toast"];
    ASSERT_EQ(toast["text"], c.text);
    ASSERT_GT(toast["alpha"].get<float>(), 0.5f) << "the toast shows";
    plat::Rect at = Must(g, "Canvas/Tips")->WorldRect();
    std::vector<plat::Rect> controls = ControlsInReach(g.scene());
    ASSERT_FALSE(controls.empty());
    for (const plat::Rect& r : controls) EXPECT_EQ(Overlap(at, r), 0.f) << Describe(at) << " covers " << Describe(r);
  }
}

TEST(Toast, StaysWhereTheSceneFilePutsItWhenNothingIsThere) {
  TestGame g;
  Boot(g);
  Call(g, {{"component", "Tips"}}, "Display", {"你没有食物"});
  g.Advance(1.0);
  json rect = g.State()["toast"]["rect"];
  // 520x96, 220 above the bottom of the canvas: its top is 1280 - 220 - 96 from the top.
  EXPECT_EQ(rect, json::array({100.0, 964.0, 520.0, 96.0}));
}

