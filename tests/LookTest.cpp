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

// ---- the journal page ----------------------------------------------------------------

namespace {

struct Page {
  TestGame& g;
  void Write(const std::string& line) { Call(g, {{"component", "Record"}}, "DisplayRecord", {line}); }
  std::vector<plat::GameObject*> Lines() { return Must(g, kJournal + "/RecordContent")->children(); }
  std::vector<int> Shown() {
    std::vector<int> out;
    auto lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i]->activeSelf() && !lines[i]->pendingDestroy()) out.push_back(static_cast<int>(i));
    return out;
  }
  bool Arrow(const char* name) { return views::Active(g, kJournal + "/" + name); }
};

}  // namespace

TEST(JournalPage, ALongJournalShowsWholeLinesOnThePageAndStepsThroughTheRest) {
  TestGame g;
  Boot(g);
  Page page{g};
  for (int i = 0; i < 9; ++i)
    page.Write(i % 3 ? "第" + std::to_string(i) + "行。" : "今天什么也没有发生，我在屋里坐了一整天，听着远处的炮声。");
  g.Advance(3.5);
  g.scene().UpdateLayout();

  plat::Rect content = Must(g, kJournal + "/RecordContent")->WorldRect();
  auto shown = page.Shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 8) << "the newest line is in view";
  EXPECT_GT(shown.front(), 0) << "nine lines do not fit";
  for (int i : shown) {
    plat::Rect r = page.Lines()[i]->WorldRect();
    EXPECT_GE(r.y, content.y - 0.01f) << "line " << i << " runs below the page";
    EXPECT_LE(r.y + r.h, content.y + content.h + 0.01f) << "line " << i;
  }
  EXPECT_TRUE(page.Arrow("Earlier"));
  EXPECT_FALSE(page.Arrow("Later"));

  int first = shown.front();
  views::MustTap(g, kJournal + "/Earlier");
  Frame(g);
  EXPECT_EQ(page.Shown().front(), first - 1);
  EXPECT_NE(page.Shown().back(), 8);
  EXPECT_TRUE(page.Arrow("Later"));
  page.Write("新的一行。");
  Frame(g);
  EXPECT_EQ(page.Shown().front(), first - 1) << "a new line does not pull the page away from what is being read";
  for (int i = 0; i < 20 && page.Arrow("Later"); ++i) {
    views::MustTap(g, kJournal + "/Later");
    Frame(g);
  }
  EXPECT_FALSE(page.Arrow("Later"));
  EXPECT_EQ(page.Shown().back(), 9) << "back at the newest line";
  page.Write("又一行。");
  Frame(g);
  EXPECT_EQ(page.Shown().back(), 10) << "following the newest line again";

  Call(g, {{"component", "Record"}}, "ClearAllRecord");
  Frame(g);
  Frame(g);
  EXPECT_FALSE(page.Arrow("Earlier"));
  page.Write("第二天。");
  Frame(g);
  EXPECT_EQ(page.Shown(), std::vector<int>{0});
}

TEST(JournalPage, LinesStartRightOfTheMarginAndSitOnTheRules) {
  TestGame g;
  Boot(g);
  Page page{g};
  page.Write("今天什么也没有发生，我在屋里坐了一整天，听着远处的炮声。");
  page.Write("门外有脚步声。");
  g.Advance(3.5);
  g.scene().UpdateLayout();

  plat::GameObject* journal = Must(g, kJournal);
  plat::Rect pageRect = journal->WorldRect();
  auto* paper = journal->GetComponent<plat::Image>();
  ASSERT_TRUE(paper && paper->sliced());
  auto* rules = Must(g, kJournal + "/Rules")->GetComponent<plat::Image>();
  plat::Rect ruled = Must(g, kJournal + "/Rules")->WorldRect();
  ASSERT_GT(rules->tileHeight, 0.f);
  // The red margin is drawn in the page's left edge piece; text keeps right of all of it.
  float margin = pageRect.x + paper->border[0] * paper->borderScale;
  float top = ruled.y + ruled.h;
  for (int i : page.Shown()) {
    plat::GameObject* line = page.Lines()[i];
    plat::Rect r = line->WorldRect();
    auto* t = line->GetComponent<plat::Text>();
    EXPECT_GE(r.x, margin) << "line " << i;
    EXPECT_LE(r.x + r.w, ruled.x + ruled.w + 0.01f) << "line " << i;
    // One rule per row of text: every line starts on a rule and is whole rows tall.
    EXPECT_NEAR(t->fontSize * t->lineSpacing, rules->tileHeight, 0.01f);
    float fromTop = top - (r.y + r.h);
    EXPECT_NEAR(std::fmod(fromTop + 0.01f, rules->tileHeight), 0.f, 0.05f) << "line " << i << " starts off its rule";
    EXPECT_NEAR(std::fmod(r.h + 0.01f, rules->tileHeight), 0.f, 0.05f) << "line " << i;
  }
  EXPECT_GE(page.Lines()[0]->WorldRect().h, 2 * rules->tileHeight - 0.01f) << "the long line takes two rows";
}

