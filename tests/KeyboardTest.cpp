// Playing by keyboard: the focus order over the tappable controls, pressing with Enter and Space, and the number keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EventsTestUtil.h"
#include "ViewTestUtil.h"

using evtest::EvGame;
using nlohmann::json;
using views::MustTap;
using views::Scale;

namespace {

json Focus(TestGame& g) { return g.State()["focus"]; }

// A key pressed between frames is read by the next one.
json Key(TestGame& g, const std::string& key) {
  json r = g.Cmd(json{{"cmd", "key"}, {"key", key}});
  EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
  g.Cmd(R"({"cmd":"frames","n":1})");
  return Focus(g);
}

// The controls a tap reaches now, as the driver's `screen` lists them.
std::vector<json> Screen(TestGame& g) {
  std::vector<json> out;
  json r = g.Cmd(R"({"cmd":"screen"})");
  for (auto& c : r["controls"]) out.push_back(c);
  return out;
}

// Tab from no focus until the ring comes back to where it started: the paths in the order visited.
std::vector<std::string> TabCycle(TestGame& g, const std::string& key = "Tab") {
  std::vector<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    json f = Key(g, key);
    EXPECT_TRUE(f.is_string()) << "Tab focused nothing";
    if (!f.is_string()) break;
    if (!seen.empty() && f == seen.front()) break;
    seen.push_back(f.get<std::string>());
  }
  return seen;
}

// Reading order: each control starts below the previous one's middle, or sits right of it on its row.
void ExpectReadingOrder(TestGame& g, const std::vector<std::string>& order) {
  auto rectOf = [&](const std::string& path) {
    for (auto& c : Screen(g))
      if (c["path"] == path) return c["rect"];
    ADD_FAILURE() << path << " is not on the screen";
    return json::array({0, 0, 0, 0});
  };
  for (size_t k = 1; k < order.size(); ++k) {
    json a = rectOf(order[k - 1]), b = rectOf(order[k]);
    double aMid = a[1].get<double>() + a[3].get<double>() / 2, bTop = b[1].get<double>();
    bool below = bTop > a[1].get<double>() + 0.01 && b[1].get<double>() + b[3].get<double>() / 2 > a[1].get<double>();
    bool rightOnRow = b[0].get<double>() > a[0].get<double>() && bTop <= aMid + b[3].get<double>();
    EXPECT_TRUE(below || rightOnRow) << order[k - 1] << " " << a.dump() << " then " << order[k] << " " << b.dump();
  }
}

std::vector<std::string> Paths(const std::vector<json>& controls) {
  std::vector<std::string> out;
  for (auto& c : controls) out.push_back(c["path"].get<std::string>());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// The menu and the survivor selection: Tab visits exactly the controls a tap would reach, in
// reading order, wraps, and Shift+Tab walks the same ring backwards.
TEST(Keyboard, TabVisitsTheTappableControlsOfTheTopViewInReadingOrder) {
  TestGame g;
  g.Boot();
  EXPECT_TRUE(Focus(g).is_null());
  for (int screen = 0; screen < 2; ++screen) {
    SCOPED_TRACE(screen == 0 ? "menu" : "survivor selection");
    // Each screen starts from no focus: the previous one's control is gone from under the ring.
    EXPECT_TRUE(Focus(g).is_null());
    std::vector<std::string> forward = TabCycle(g);
    ASSERT_GE(forward.size(), 2u);
    EXPECT_EQ(Sorted(forward), Paths(Screen(g))) << "Tab visits every tappable control once";
    ExpectReadingOrder(g, forward);

    std::vector<std::string> back;
    for (size_t k = 0; k < forward.size(); ++k) back.push_back(Key(g, "Shift+Tab").get<std::string>());
    // The cycle left the ring on the first control.
    EXPECT_EQ(back, std::vector<std::string>(forward.rbegin(), forward.rend()))
        << "Shift+Tab from the first control wraps to the last";
    if (screen == 0) {
      MustTap(g, "新的生活");
      for (auto& path : TabCycle(g))
        EXPECT_TRUE(path.starts_with("Canvas/PlayerSelect/")) << path << " lies under the survivor selection";
      // A pointer press belongs to the mouse: the ring goes.
      g.Pointer("down", 1, 1, false);
      g.Pointer("up", 1, 1, false);
      EXPECT_TRUE(Focus(g).is_null());
    }
  }
}

TEST(Keyboard, ArrowKeysMoveLikeTabAndShiftTab) {
  TestGame g;
  g.Boot();
  std::vector<std::string> order = TabCycle(g);
  ASSERT_GE(order.size(), 3u);
  struct Step {
    const char* key;
    size_t to;
  };
  // The cycle left the ring on order[0].
  for (Step s : {Step{"Down", 1}, Step{"Right", 2}, Step{"Up", 1}, Step{"Left", 0}, Step{"Left", order.size() - 1}}) {
    EXPECT_EQ(Key(g, s.key), order[s.to]) << s.key;
  }
}

// Enter and Space press the focused control as a tap does; with nothing focused they do nothing.
TEST(Keyboard, EnterAndSpacePressTheFocusedControl) {
  json tappedViews;
  {
    TestGame g;
    g.Boot();
    views::StartNewGame(g);
    g.Advance(1);
    tappedViews = g.State()["views"];
  }
  for (const char* key : {"Enter", "Space"}) {
    SCOPED_TRACE(key);
    TestGame g;
    g.Boot();
    Key(g, key);
    EXPECT_EQ(Scale(g, "Canvas/PlayerSelect"), 0.f) << "nothing focused, nothing pressed";
    auto focusOn = [&](const std::string& label) {
      std::string target;
      for (auto& c : Screen(g))
        if (c["label"] == label || c["path"] == label) target = c["path"];
      ASSERT_FALSE(target.empty()) << label << " is not on the screen";
      for (int i = 0; i < 20 && Focus(g) != target; ++i) Key(g, "Tab");
      ASSERT_EQ(Focus(g), target);
    };
    focusOn("新的生活");
    Key(g, key);
    EXPECT_EQ(Scale(g, "Canvas/PlayerSelect"), 1.f) << "the press opened the survivor selection";
    // A survivor card and the confirmation, all by keyboard, end where the taps do.
    focusOn("Canvas/PlayerSelect/Survivor1");
    Key(g, key);
    focusOn("就是我");
    Key(g, key);
    g.Advance(1);
    EXPECT_EQ(g.State()["views"], tappedViews);
  }
}

// In a choice panel the ring stays on the panel's buttons (the board is covered), the number
// keys pick a choice as tapping it would, and with developer keys they stay developer keys.
TEST(Keyboard, ChoicePanelFocusAndNumberKeys) {
  auto open = [](EvGame& e) {
    e.Call({{"tag", "Canvas"}, {"component", "ChoiceController"}}, "TurnInterface",
           {"一", 1, "描述", std::vector<std::string>{"甲", "乙", "丙"}, json::array(),
            std::vector<std::string>{"3041", "3042", "3043"}, 2});
    e.g.Advance(2);
  };
  json tapped;
  {
    EvGame e;
    open(e);
    views::MustTap(e.g, "乙");
    tapped = e.State();
  }
  {
    EvGame e;
    open(e);
    std::vector<std::string> ring = TabCycle(e.g);
    std::vector<std::string> buttons;
    for (auto& c : Screen(e.g)) buttons.push_back(c["path"]);
    EXPECT_EQ(Sorted(ring), Sorted(buttons));
    for (auto& path : ring) EXPECT_NE(path.find("ChoicePanel"), std::string::npos) << path << " is under the panel";
    ASSERT_EQ(ring.size(), 3u);
    for (auto& c : Screen(e.g)) {
      if (c["path"] == ring[1]) { EXPECT_EQ(c["label"], "乙") << "the choices in their order"; }
    }

    // The panel is rebuilt under the ring: its button is gone, and so is the focus.
    open(e);
    EXPECT_TRUE(Focus(e.g).is_null()) << Focus(e.g).dump();

    ASSERT_TRUE(e.g.Cmd(R"({"cmd":"devkeys","on":false})")["ok"].get<bool>());
    Key(e.g, "2");
    Key(e.g, "9");  // no ninth choice: nothing more
    json keyed = e.State();
    for (const char* part : {"panel", "survivor", "board", "journal"}) EXPECT_EQ(keyed[part], tapped[part]) << part;
    EXPECT_NE(keyed["panel"]["title"], "一") << "the second choice led on";
    EXPECT_FALSE(e.g.Cmd(R"({"cmd":"devkeys","on":"no"})")["ok"].get<bool>());
  }
  {
    EvGame e;
    open(e);
    json before = e.State();
    Key(e.g, "3");
    json after = e.State();
    EXPECT_EQ(after["panel"], before["panel"]) << "a developer's 3 picks nothing";
    EXPECT_EQ(after["survivor"]["backpack"]["foodCount"], before["survivor"]["backpack"]["foodCount"].get<int>() + 1)
        << "it adds food";
  }
}
