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
#include "present/KeepClear.h"

using nlohmann::json;
using namespace shelter;

namespace {

const std::string kStatus = "Canvas/GameView/Status";
const std::string kJournal = "Canvas/GameView/Journal";

// Steps one frame through the command interface. Tests call it after a change so that the next
// state or screen read sees what the game redraws per frame.
void Frame(TestGame& g) { g.Cmd(R"({"cmd":"frames","n":1})"); }

// A missing path is reported with its name, but EXPECT does not stop the test and null is
// returned. Callers that use the result at once rely on the path being in the scene.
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

// ---- frames ----------------------------------------------------------------------

namespace {

// Goes depth first, parents before children, and leaves out `o` itself. An inactive, dying or
// zero-scale child is skipped with everything below it, since closed panels here stay active at
// scale 0.
void Walk(plat::GameObject* o, const std::function<void(plat::GameObject*)>& fn) {
  for (auto* c : o->children()) {
    if (!c->activeSelf() || c->pendingDestroy() || c->localScale().x == 0) continue;
    fn(c);
    Walk(c, fn);
  }
}

// A sliced frame's four corner pieces as drawn (canvas units, y up), shrunk as the renderer shrinks them.
std::vector<plat::Rect> Corners(plat::GameObject* o, const plat::Image& img) {
  // The border holds left, top, right and bottom in that order, in picture units; borderScale
  // turns them into canvas units.
  plat::Rect r = o->WorldRect();
  float k = img.borderScale;
  float l = img.border[0] * k, t = img.border[1] * k, rt = img.border[2] * k, b = img.border[3] * k;
  // Opposite borders that together exceed the frame shrink in proportion until they just meet.
  // Borders of 40 and 20 in a frame 30 wide give fx = 0.5, so they are drawn 20 and 10 wide.
  float fx = l + rt > r.w ? r.w / (l + rt) : 1.f, fy = t + b > r.h ? r.h / (t + b) : 1.f;
  l *= fx, rt *= fx, t *= fy, b *= fy;
  // Bottom left, bottom right, top left, top right. ExpectFramesClear takes the frame's side edges
  // from the first two, so the order matters.
  return {{r.x, r.y, l, b},
          {r.x + r.w - rt, r.y, rt, b},
          {r.x, r.y + r.h - t, l, t},
          {r.x + r.w - rt, r.y + r.h - t, rt, t}};
}

// Every shown frame under `root`: its corner ornaments touch none of its controls and its controls stay
// between its side edges; nothing under the outermost frame shows outside it (a button's badge may
// stand out of the button, not out of the panel).
void ExpectFramesClear(TestGame& g, const std::string& root) {
  // World rectangles are only current after a layout pass, so it runs before anything is measured.
  g.scene().UpdateLayout();
  int frames = 0;
  auto check = [&](plat::GameObject* o) {
    // Read before the count goes up, so it is true for the first sliced frame met. Walk visits
    // parents first, which makes that the enclosing one. The inner lambda keeps this value while
    // it goes through the frame's contents.
    const bool outermost = frames == 0;
    auto* img = o->GetComponent<plat::Image>();
    // Only sliced pictures have corner pieces. A plain image is no frame and does not count as
    // one.
    if (!img || !img->sliced()) return;
    ++frames;
    plat::Rect box = o->WorldRect();
    std::vector<plat::Rect> corners = Corners(o, *img);
    Walk(o, [&](plat::GameObject* c) {
      plat::Rect r = c->WorldRect();
      bool graphic = c->GetComponent<plat::Image>() || c->GetComponent<plat::Text>();
      // Containers without a picture or text and graphics of zero size draw nothing, so they may
      // lie outside the panel. The 0.01 slack below absorbs float rounding in the layout.
      if (outermost && graphic && r.w > 0 && r.h > 0) {
        EXPECT_TRUE(r.x >= box.x - 0.01f && r.x + r.w <= box.x + box.w + 0.01f && r.y >= box.y - 0.01f &&
                    r.y + r.h <= box.y + box.h + 0.01f)
            << plat::PathOf(c) << " " << Describe(r) << " shows outside " << plat::PathOf(o) << " " << Describe(box);
      }
      // From here on only things that take a tap matter; text and decoration may run over a
      // corner.
      if (!plat::Scene::HasTapHandler(c)) return;
      for (const plat::Rect& corner : corners)
        EXPECT_EQ(Overlap(r, corner), 0.f) << plat::PathOf(c) << " " << Describe(r) << " meets a corner of "
                                           << plat::PathOf(o) << " " << Describe(corner);
      // The side edges hold for the full height of the frame, not just beside the corners: the
      // left one ends at the right side of corner 0, the right one starts at the left side of
      // corner 1.
      EXPECT_GE(r.x, corners[0].x + corners[0].w - 0.01f) << plat::PathOf(c) << " crosses the left edge";
      EXPECT_LE(r.x + r.w, corners[1].x + 0.01f) << plat::PathOf(c) << " crosses the right edge";
    });
  };
  // Walk never passes on its starting object, so the root is checked by itself, and first, which
  // makes it the outermost frame when it is sliced.
  plat::GameObject* top = Must(g, root);
  check(top);
  Walk(top, check);
  // Without a single frame every check above would pass by doing nothing, for example when the
  // panel did not open.
  EXPECT_GT(frames, 0) << root << " shows no frame";
}

}  // namespace

// Each screen gets a freshly booted game, so no panel or level left by one case can affect the
// next. Half a second passes after opening, before the rectangles are measured.
TEST(Frames, CornerOrnamentsStayClearOfEveryPanelsControls) {
  struct Screen {
    const char* name;
    std::function<void(TestGame&)> open;
    std::string root;
  };
  const Screen screens[] = {
      {"choice panel with three buttons",
       [](TestGame& g) {
         Call(g, {{"tag", "Canvas"}, {"component", "ChoiceController"}}, "TurnInterface",
              {"废车场",
               1,
               "描述",
               {"趁还来得及，去抢购一些东西（2小时）", "帮楼下的刘奶奶把煤和米搬上楼（2小时）", "离开"},
               json::array(),
               {"2", "2", "2"},
               2});
       },
       "Canvas/GameView/ChoicePanel"},
      {"finish panel",
       [](TestGame& g) {
         // The same call as for the choice panel, but with 2 as its second argument and pairs of
         // numbers in place of the empty array, is expected to bring up FinishPanel.
         Call(g, {{"tag", "Canvas"}, {"component", "ChoiceController"}}, "TurnInterface",
              {"药店", 2, "描述", {"收下"}, {{3, -1}, {5, 1}, {4, 2}}, {"2"}, 2});
       },
       "Canvas/GameView/FinishPanel"},
      {"exit panel",
       [](TestGame& g) {
         Call(g, {{"component", "Exit"}}, "EnterExitPanel");
       },
       "Canvas/ExitPanel"},
      {"upgrade panel", [](TestGame& g) { views::MustTap(g, kShelter + "Garden/Upgrade"); }, kFacilityPanel},
      {"garden expense panel",
       [](TestGame& g) {
         // The level comes first: the State button leads to the expense panel only for a garden
         // that is built.
         SetLevel(g, "Garden", 1);
         views::MustTap(g, kShelter + "Garden/State");
       },
       "Canvas/GameView/GardenExpendPanel"},
      {"trap harvest panel",
       [](TestGame& g) {
         SetLevel(g, "Trap", 1);
         // The state is written directly, which spares the test from playing through the nights
         // until the trap has a catch. The tap on State then opens the harvest panel.
         Set(g, {{"component", "Trap"}}, {{"state", 3}});
         views::MustTap(g, kShelter + "Trap/State");
       },
       "Canvas/GameView/TrapHarvestPanel"},
      {"status panel with every sign",
       [](TestGame& g) {
         // Hunger, thirst, injury, sickness, the wound and five carried items are set together, so
         // the panel is measured at its most crowded rather than with one sign at a time.
         views::SetSurvivor(
             g,
             {{"hungry", -2},
              {"thirsty", -2},
              {"injured", 2.0},
              {"sick", 4.0},
              {"hasWounded", true},
              {"backpack",
               {{"gunCount", 1}, {"manualCount", 1}, {"glovesCount", 1}, {"lanternCount", 1}, {"manual2Count", 1}}}});
       },
       kStatus},
      {"survivor detail",
       [](TestGame& g) {
         // The shared Boot leaves the game view up. Swapping the two scales by hand brings the
         // menu back, and from there the taps go the way a player would to the survivor's detail.
         g.scene().Find("Canvas/GameView")->SetScale(0.f);
         g.scene().Find("Canvas/MenuView")->SetScale(1.f);
         views::MustTap(g, "新的生活");
         views::MustTap(g, "Canvas/PlayerSelect/Survivor1");
       },
       "Canvas/PlayerSelect/PlayerPanel"},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    TestGame g;
    Boot(g);
    s.open(g);
    g.Advance(0.5);
    ExpectFramesClear(g, s.root);
  }
}

// Uses the plain g.Boot(), which stays on the menu where the Help button is. The same menu tap is
// tried twice: refused while the popup is up, accepted once it has closed.
TEST(Frames, TheHelpPopupDimsTheMenuAndAnyTapClosesIt) {
  TestGame g;
  g.Boot();
  views::MustTap(g, "Canvas/MenuView/Help");
  g.Advance(0.5);
  ExpectFramesClear(g, "Canvas/MenuView/HelpPopup");
  EXPECT_FALSE(views::Tap(g, "新的生活")["ok"].get<bool>()) << "the menu under the popup takes no tap";
  json popup = views::Object(g, "Canvas/MenuView/HelpPopup");
  EXPECT_TRUE(popup["takesInput"].get<bool>()) << "the dimmed backdrop takes the taps";
  views::MustTap(g, "Canvas/MenuView/HelpPopup");
  g.Advance(0.5);
  // Closing is seen in the scale, not in the active flag.
  EXPECT_EQ(views::Scale(g, "Canvas/MenuView/HelpPopup"), 0.f);
  views::MustTap(g, "新的生活");
}

// ---- the toast ---------------------------------------------------------------------

TEST(Toast, ContrastOfItsTextPassesAccessibilityGuidelines) {
  // The two ends of the scale check the formula itself: black on white is (1 + 0.05) / (0 + 0.05)
  // = 21, and a colour on itself is 1.
  EXPECT_NEAR(plat::ContrastRatio("#000000", "#ffffff"), 21.f, 0.01f);
  EXPECT_NEAR(plat::ContrastRatio("#777777", "#777777"), 1.f, 0.001f);
  EXPECT_NEAR(plat::ContrastRatio("#767676", "#ffffff"), 4.54f, 0.02f) << "the usual grey that just passes";
  // A malformed colour, here with five digits, gives 0. It therefore fails any minimum such as the
  // 4.5 below instead of slipping through.
  EXPECT_EQ(plat::ContrastRatio("#12345", "#ffffff"), 0.f);

  // The card is opaque, so the text is read against the card's own colour whatever lies behind it.
  std::ifstream in(std::string(HOLDOUT_SOURCE_ASSETS) + "/Sprites/ui/toast.svg");
  std::stringstream svg;
  svg << in.rdbuf();
  std::smatch card;
  // Kept in a named string because the match holds iterators into it; the text has to outlive
  // `card`.
  std::string text = svg.str();
  ASSERT_TRUE(std::regex_search(text, card, std::regex(R"re(<rect id="card"[^>]*>)re")));
  std::string tag = card.str();
  // Finds fill-opacity as well as opacity, since either would let the background show through and
  // make the fill alone the wrong colour to measure against.
  EXPECT_EQ(tag.find("opacity"), std::string::npos) << tag;
  std::smatch fill;
  ASSERT_TRUE(std::regex_search(tag, fill, std::regex(R"re(fill="(#[0-9a-fA-F]{6})")re")));

  TestGame g;
  g.Boot();
  auto* label = Must(g, "Canvas/Tips/Desc")->GetComponent<plat::Text>();
  ASSERT_NE(label, nullptr);
  // Group 1 is the bare #rrggbb value without the attribute name. 4.5 is the WCAG AA minimum for
  // text of normal size.
  EXPECT_GE(plat::ContrastRatio(label->color, fill[1].str()), 4.5f) << label->color << " on " << fill[1].str();
}

// Each case brings up one toast together with the controls it might cover, then compares the
// toast's rectangle with that of every control in reach. The expected text proves that the
// intended toast is showing and not another one.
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
              {"药店",
               1,
               "描述",
               {"帮她用木板封住橱窗（3小时）", "乙", "离开"},
               json::array(),
               {"2141", "2141", "2141"},
               2});
         // Set after the panel is open. At 18 there is no room left for the three-hour choice, so
         // the tap is refused and the buttons stay up under the toast.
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
         // The order is the point here: the toast is already placed when the buttons appear, so it
         // has to be moved while showing. Only 0.2 seconds are allowed for that.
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
    // A faded toast would cover nothing visible, so the position is only worth checking while the
    // toast is clearly there.
    ASSERT_GT(toast["alpha"].get<float>(), 0.5f) << "the toast shows";
    plat::Rect at = Must(g, "Canvas/Tips")->WorldRect();
    std::vector<plat::Rect> controls = ControlsInReach(g.scene());
    // An empty list would make the loop below pass without comparing anything.
    ASSERT_FALSE(controls.empty());
    for (const plat::Rect& r : controls) EXPECT_EQ(Overlap(at, r), 0.f) << Describe(at) << " covers " << Describe(r);
  }
}

TEST(Toast, StaysWhereTheSceneFilePutsItWhenNothingIsThere) {
  TestGame g;
  Boot(g);
  Call(g, {{"component", "Tips"}}, "Display", {"你没有食物"});
  g.Advance(1.0);
  // The reported rectangle counts y downwards from the top of the canvas, unlike WorldRect, where
  // y goes up.
  json rect = g.State()["toast"]["rect"];
  // 520x96, 220 above the bottom of the canvas: its top is 1280 - 220 - 96 from the top.
  EXPECT_EQ(rect, json::array({100.0, 964.0, 520.0, 96.0}));
}

// ---- the journal page ----------------------------------------------------------------

namespace {

// Drives the journal and reads it back. Lines holds every child, shown or not, oldest first. Shown
// gives indexes into that list, so hidden lines still count: with nine written, the newest is 8
// even when only a few are in view.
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

// Follows the page through its modes: at the newest line, stepped back, a line arriving while
// stepped back, forward again, following again, and cleared. Each stage starts from where the
// previous one left the page.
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
  // One tap moves the page by a single line: the first shown index drops by exactly one, and the
  // newest line leaves the view.
  views::MustTap(g, kJournal + "/Earlier");
  Frame(g);
  EXPECT_EQ(page.Shown().front(), first - 1);
  EXPECT_NE(page.Shown().back(), 8);
  EXPECT_TRUE(page.Arrow("Later"));
  page.Write("新的一行。");
  Frame(g);
  EXPECT_EQ(page.Shown().front(), first - 1) << "a new line does not pull the page away from what is being read";
  // The limit of 20 taps ends the loop if the arrow never goes away; the check after it then fails
  // instead of the test hanging.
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
  // Frames pass so that the cleared lines are really gone. Indexes count every child, so an old
  // line still in the list would push the next one off index 0.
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
  // The margin below is worked out from the border, which is only drawn as a separate edge piece
  // on a sliced picture.
  ASSERT_TRUE(paper && paper->sliced());
  auto* rules = Must(g, kJournal + "/Rules")->GetComponent<plat::Image>();
  plat::Rect ruled = Must(g, kJournal + "/Rules")->WorldRect();
  // Also the divisor of the fmod calls below, where zero would give NaN.
  ASSERT_GT(rules->tileHeight, 0.f);
  // The red margin is drawn in the page's left edge piece; text keeps right of all of it.
  float margin = pageRect.x + paper->border[0] * paper->borderScale;
  // With y going up, the top of the ruled area is its y plus its height; rows are counted down
  // from there.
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
    // The added 0.01 keeps a line that rounding put just short of a rule from looking a whole row
    // off. With rows of 40, 79.995 alone would leave 39.995, but with the addition it leaves
    // 0.005.
    EXPECT_NEAR(std::fmod(fromTop + 0.01f, rules->tileHeight), 0.f, 0.05f) << "line " << i << " starts off its rule";
    EXPECT_NEAR(std::fmod(r.h + 0.01f, rules->tileHeight), 0.f, 0.05f) << "line " << i;
  }
  EXPECT_GE(page.Lines()[0]->WorldRect().h, 2 * rules->tileHeight - 0.01f) << "the long line takes two rows";
}

// ---- the status panel ----------------------------------------------------------------

TEST(StatusLook, AutoEatAndDrinkShowOnTheirOwnButtons) {
  TestGame g;
  Boot(g);
  for (const char* which : {"Eat", "Drink"}) {
    SCOPED_TRACE(which);
    // For Eat this gives AutoEatButton and, as its child, AutoEatSign.
    std::string button = kStatus + "/Auto" + which + "Button", sign = button + "/Auto" + which + "Sign";
    const char* field = std::string(which) == "Eat" ? "ifAutoEat" : "ifAutoDrink";
    views::SetSurvivor(g, {{field, false}});
    Frame(g);
    EXPECT_FALSE(views::Active(g, sign));
    views::MustTap(g, button);
    Frame(g);
    EXPECT_EQ(g.State()["survivor"][field], true);
    EXPECT_TRUE(views::Active(g, sign)) << "switched on: the pressed look and its tick";
    views::MustTap(g, button);
    Frame(g);
    EXPECT_FALSE(views::Active(g, sign));
  }
}

TEST(StatusLook, EverySignSaysWhatItMeansWhenTapped) {
  TestGame g;
  Boot(g);
  plat::GameObject* signs = Must(g, kStatus + "/Signs");
  // Makes sure the loop below really covers the full set of signs and not a list that came up
  // nearly empty.
  ASSERT_GT(signs->childCount(), 20u);
  for (auto* sign : signs->children()) {
    SCOPED_TRACE(sign->name);
    json hint = g.Cmd(json{{"cmd", "get"}, {"target", {{"path", plat::PathOf(sign)}, {"component", "Hint"}}}});
    ASSERT_TRUE(hint["ok"].get<bool>()) << hint.dump();
    std::string text = hint["fields"]["text"];
    EXPECT_FALSE(text.empty());
    // Switched on by hand, so no sign needs its condition to be played out, and off again
    // afterwards so that it cannot get in the way of the next tap.
    sign->SetActive(true);
    views::MustTap(g, plat::PathOf(sign));
    EXPECT_EQ(Toast(g), text);
    sign->SetActive(false);
  }
  // The signs of a death at the next day end stand out from their milder stages.
  g.scene().UpdateLayout();
  // Compared by width, and strictly: Thirsty_bad at the same size as Thirsty would fail.
  for (auto [lethal, mild] :
       {std::pair{"Thirsty_bad", "Thirsty"}, std::pair{"Hungry_bad", "Hungry"}, std::pair{"Dying", "Wounded"}})
    EXPECT_GT(Must(g, kStatus + "/Signs/" + lethal)->WorldRect().w, Must(g, kStatus + "/Signs/" + mild)->WorldRect().w)
        << lethal;
}

// ---- the facility cards ----------------------------------------------------------------

namespace {

json Card(TestGame& g, const std::string& name) { return g.State()["shelter"][name]; }

// A control that is not listed gives a null entry. Its fields are then null too and equal neither
// true nor false, so the caller's comparison fails rather than passing by accident.
json ScreenEntry(TestGame& g, const std::string& path) {
  json screen = g.Cmd(R"({"cmd":"screen"})")["controls"];
  for (auto& c : screen)
    if (c["path"] == path) return c;
  return nullptr;
}

}  // namespace

TEST(FacilityLook, CardsShowWhetherBuiltAndTheirLevel) {
  TestGame g;
  Boot(g);
  auto picture = [&](const std::string& name) {
    return Must(g, kShelter + name + "/Picture")->GetComponent<plat::Image>()->alpha();
  };
  for (const char* name : {"Garden", "Trap", "Well", "Fence"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Card(g, name)["badge"], "未修建");
    EXPECT_LT(picture(name), 1.f) << "an unbuilt facility is drawn faded";
  }
  // Only these two are raised. The trap stays unbuilt, so its faded picture at the end shows that
  // the change reaches single cards and not all of them.
  SetLevel(g, "Fence", 2);
  SetLevel(g, "Garden", 1);
  Frame(g);
  EXPECT_EQ(Card(g, "Fence")["badge"], "2级");
  EXPECT_EQ(Card(g, "Garden")["badge"], "1级");
  EXPECT_EQ(picture("Garden"), 1.f);
  EXPECT_LT(picture("Trap"), 1.f);
}

// Takes the garden from sowing to harvest. The State button changes with it: a working button, a
// disabled tag while the crop grows, then a button again.
TEST(FacilityLook, AGrowingCropCountsItsDaysAndItsTagTakesNoAction) {
  TestGame g;
  Boot(g);
  SetLevel(g, "Garden", 1);
  views::SetSurvivor(g,
                     {{"backpack", {{"foodCount", 5}, {"waterCount", 5}, {"materialCount", 5}, {"manual2Count", 0}}}});
  Frame(g);
  const std::string state = kShelter + "Garden/State";
  EXPECT_EQ(ScreenEntry(g, state)["disabled"], false) << "播种 is a button";
  views::MustTap(g, state);
  views::MustTap(g, "Canvas/GameView/GardenExpendPanel/Box/Confirm");
  Frame(g);
  EXPECT_EQ(StateLabel(g, "Garden"), "生长中");
  // The day of sowing counts as day 1, so 4 - 1 leaves 3 days. Further down, day 3 leaves 1, and
  // at day 4 nothing is left and the label turns to harvest.
  EXPECT_EQ(Card(g, "Garden")["daysLeft"], "还要3天") << "ready mark 4, started today";
  json entry = ScreenEntry(g, state);
  EXPECT_EQ(entry["disabled"], true) << entry.dump();
  EXPECT_EQ(views::Object(g, state)["image"], "Sprites/ui/tag") << "drawn as a tag, not as a button";

  // The day is written straight into the component, so Refresh is called to have the card worked
  // out again from it.
  Set(g, {{"component", "Garden"}}, {{"growthDay", 3}});
  Call(g, {{"component", "Garden"}}, "Refresh");
  Frame(g);
  EXPECT_EQ(Card(g, "Garden")["daysLeft"], "还要1天");
  Set(g, {{"component", "Garden"}}, {{"growthDay", 4}});
  Call(g, {{"component", "Garden"}}, "Refresh");
  Frame(g);
  EXPECT_EQ(StateLabel(g, "Garden"), "收获");
  EXPECT_EQ(Card(g, "Garden")["daysLeft"], "");
  EXPECT_EQ(ScreenEntry(g, state)["disabled"], false);
  EXPECT_EQ(views::Object(g, state)["image"], "Sprites/ui/button_small");

  SetLevel(g, "Trap", 1);
  Set(g, {{"component", "Trap"}}, {{"state", 1}});
  Call(g, {{"component", "Trap"}}, "Refresh");
  Frame(g);
  EXPECT_EQ(StateLabel(g, "Trap"), "捕捉中");
  EXPECT_EQ(ScreenEntry(g, kShelter + "Trap/State")["disabled"], true);
  EXPECT_FALSE(Card(g, "Trap")["daysLeft"].get<std::string>().empty()) << "a set trap says it waits for the night";
}

// The upgrade costs 5 material and two hours. Each failing case lacks just one of them: 4 material
// at hour 6, or plenty of material at hour 17, which would end at 19.
TEST(FacilityLook, ConfirmsThatCannotBePaidLookDisabledAndStillSayWhy) {
  struct Case {
    const char* name;
    json survivor;
    bool disabled;
  } cases[] = {
      {"enough material and hours", {{"time", 6}, {"backpack", {{"materialCount", 5}}}}, false},
      {"one material short", {{"time", 6}, {"backpack", {{"materialCount", 4}}}}, true},
      {"two hours past the evening", {{"time", 17}, {"backpack", {{"materialCount", 9}}}}, true},
  };
  const std::string confirm = kFacilityPanel + "/Box/Confirm";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame g;
    Boot(g);
    views::SetSurvivor(g, c.survivor);
    views::MustTap(g, kShelter + "Garden/Upgrade");
    Frame(g);
    json entry = ScreenEntry(g, confirm);
    EXPECT_EQ(entry["label"], "修建");
    EXPECT_EQ(entry["disabled"], c.disabled) << entry.dump();
    EXPECT_EQ(views::Object(g, confirm)["image"],
              c.disabled ? "Sprites/ui/button_small_off" : "Sprites/ui/button_small");
    // Only the look is disabled. The button must still take the tap, because that is how the
    // player learns the reason.
    if (c.disabled) {
      views::MustTap(g, confirm);
      EXPECT_FALSE(Toast(g).empty()) << "the refusal is still told";
    }
  }

  // The second half keeps the well's panel open while the material goes from 0 to 3: Confirm has
  // to change by itself, without the panel being opened again.
  TestGame g;
  Boot(g);
  SetLevel(g, "Well", 1);
  views::SetSurvivor(g, {{"backpack", {{"materialCount", 0}}}});
  views::MustTap(g, kShelter + "Well/State");
  Frame(g);
  EXPECT_EQ(ScreenEntry(g, "Canvas/GameView/WellExpendPanel/Box/Confirm")["disabled"], true);
  views::SetSurvivor(g, {{"backpack", {{"materialCount", 3}}}});
  Frame(g);
  EXPECT_EQ(ScreenEntry(g, "Canvas/GameView/WellExpendPanel/Box/Confirm")["disabled"], false);
}

// Garden and well share one Confirm button, so its look has to follow both the facility now on the
// panel and the material in the backpack. The steps run in order on one game, each from the screen
// the last one left.
TEST(FacilityLook, ACardIsDrawnAgainWheneverWhatItShowsFromChanges) {
  TestGame g;
  Boot(g);
  // With 6 material in hand the garden's first need of 5 can be paid and the well's 9 cannot. Both
  // take one hour from hour 6, so time never decides the result.
  Set(g, FacilityOf("Garden"), {{"needs", {5, 8}}, {"needTimes", {1, 1}}});
  Set(g, FacilityOf("Well"), {{"needs", {9, 8}}, {"needTimes", {1, 1}}});
  views::SetSurvivor(g, {{"time", 6}, {"backpack", {{"materialCount", 6}}}});
  const std::string confirm = kFacilityPanel + "/Box/Confirm";
  struct Step {
    const char* what;
    std::function<void()> act;
    bool confirmDisabled;
  } steps[] = {
      {"the garden's upgrade, paid for", [&] { views::MustTap(g, kShelter + "Garden/Upgrade"); }, false},
      {"the well's, too dear, on the same confirm",
       [&] {
         views::MustTap(g, kFacilityPanel + "/Box/Cancel");
         views::MustTap(g, kShelter + "Well/Upgrade");
       },
       true},
      {"the garden's again",
       [&] {
         views::MustTap(g, kFacilityPanel + "/Box/Cancel");
         views::MustTap(g, kShelter + "Garden/Upgrade");
       },
       false},
      {"the material spent elsewhere",
       [&] {
         // The panel stays open on the garden; 4 is now below its 5, so only the backpack has
         // changed.
         views::SetSurvivor(g, {{"backpack", {{"materialCount", 4}}}});
       },
       true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    Frame(g);
    EXPECT_EQ(ScreenEntry(g, confirm)["disabled"], s.confirmDisabled);
  }
  SetLevel(g, "Fence", 2);
  Frame(g);
  EXPECT_EQ(Card(g, "Fence")["badge"], "2级");
  // The level stays at 2 and only the wording changes. {n} is replaced by the level, and the card
  // must be drawn again for that as well.
  Set(g, Component("FacilityLook", "Fence"), {{"levelText", "第{n}层"}});
  Frame(g);
  EXPECT_EQ(Card(g, "Fence")["badge"], "第2层") << "its own words, set anew";
}

// The labels these looks add, on the paper they are drawn on (the fills of the pictures under them).
TEST(FacilityLook, AddedLabelsReadOnTheirPaper) {
  TestGame g;
  Boot(g);
  auto color = [&](const std::string& path) { return Must(g, path)->GetComponent<plat::Text>()->color; };
  // Reads the colour the button would use when disabled, so the button need not be brought into
  // that state first.
  auto disabled = [&](const std::string& path) {
    return Must(g, path)->GetComponent<plat::ButtonLook>()->disabledColor;
  };
  // The paper colours are copied by hand from the pictures. When a picture's fill changes, its
  // value here has to change with it, or the ratio is measured against the old paper.
  struct Pair {
    const char* what;
    std::string text, paper;
  } pairs[] = {
      {"days left on the card", color(kShelter + "Garden/DaysLeft"), "#e9e0cc"},
      {"level badge", color(kShelter + "Garden/Badge"), "#efe8d6"},
      {"the fence's stamp", color(kShelter + "Fence/State/Label"), "#e9e0cc"},
      {"a confirm that cannot be paid", disabled(kFacilityPanel + "/Box/Confirm"), "#d6cfc0"},
      {"a busy state tag", disabled(kShelter + "Garden/State"), "#efe8d6"},
      {"a switched-on toggle", color(kStatus + "/AutoEatButton/Label"), "#a89878"},
  };
  for (const auto& p : pairs) EXPECT_GE(plat::ContrastRatio(p.text, p.paper), 4.5f) << p.what << ": " << p.text;
}
