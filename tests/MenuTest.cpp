// The main menu: its views, the confirmation panels, story and survivor cards, the carousel, paged texts,
// and whole games begun or continued from it.
#include <gtest/gtest.h>

#include <algorithm>

#include "ViewTestUtil.h"
#include "platform/LineBreak.h"
#include "platform/UI.h"

using nlohmann::json;
using views::Active;
using views::HasSave;
using views::MustTap;
using views::Scale;
using views::SetSurvivor;
using views::Sounds;

namespace {

// Full views are shown and hidden by scale in these tests: 1 means the view shows, 0 that it is
// hidden. Controls and description panels are instead switched on and off, which is why those are
// checked with Active.
const char* kMenu = "Canvas/MenuView";

// An absent or non-string text comes back as an empty string, so a comparison with the expected
// words fails as an ordinary expectation instead of throwing from the json conversion.
std::string Text(TestGame& g, const std::string& path) {
  json t = views::Object(g, path)["text"];
  return t.is_string() ? t.get<std::string>() : "";
}

// Asks the running game's character table for the row, so the card and panel tests compare the
// labels with the table itself and need no edit when a name or description in it changes.
json PlayerRow(TestGame& g, int id) {
  return g.Cmd(
      json{{"cmd", "call"}, {"target", {{"record", "LoadPlayerData"}}}, {"method", "Row"}, {"args", {id}}})["result"];
}

// Stores the text as it stands, without going through SaveData, so a test can plant an empty or
// broken save. The frame afterwards is needed because the continue control is only brought up to
// date as frames run.
void PutSave(TestGame& g, const std::string& text) {
  g.Cmd(json{{"cmd", "prefs"}, {"op", "set"}, {"key", "data"}, {"value", text}});
  g.Cmd(R"({"cmd":"frames","n":1})");
}

}  // namespace

TEST(Menu, StartsOnTheMenuWithMenuMusicAndNoContinue) {
  TestGame g;
  g.Boot();
  EXPECT_EQ(Scale(g, kMenu), 1.f);
  EXPECT_EQ(Scale(g, "Canvas/GameView"), 0.f);
  EXPECT_EQ(g.State()["music"], json::array({"MenuBGM"}));
  json menu = g.Cmd(R"({"cmd":"get","target":{"component":"MenuController"}})");
  EXPECT_EQ(menu["fields"]["SaveAndReload"], "Canvas") << "taken from the object tagged Canvas at start";
  EXPECT_FALSE(Active(g, "Canvas/MenuView/Continue"));
  // An empty object is enough: the control depends on a save being stored, not on what it holds.
  // The test of the unreadable save below relies on the same rule.
  PutSave(g, "{}");
  EXPECT_TRUE(Active(g, "Canvas/MenuView/Continue")) << "the continue control follows the saved game every frame";
  g.Cmd(R"({"cmd":"prefs","op":"delete","key":"data"})");
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_FALSE(Active(g, "Canvas/MenuView/Continue"));
}

TEST(Menu, WithoutASaveTheControlsGoStraightOn) {
  struct Case {
    const char* control;
    const char* view;
    const char* other;
  } cases[] = {{"新的生活", "Canvas/PlayerSelect", "Canvas/StorySelect"},
               {"选择剧本", "Canvas/StorySelect", "Canvas/PlayerSelect"}};
  // Each case boots its own game, so the view opened and the survivor reset by one control cannot
  // make the other case pass.
  for (const auto& c : cases) {
    TestGame g;
    g.Boot();
    // Mode 2, survivor 3 and day 9 all differ from the reset values checked below (1, 6 and 1), so
    // a tap that opens the view without resetting the survivor fails the test.
    SetSurvivor(g, {{"gameMode", 2}, {"playerId", 3}, {"day", 9}});
    MustTap(g, c.control);
    EXPECT_EQ(Scale(g, c.view), 1.f) << c.control;
    EXPECT_EQ(Scale(g, c.other), 0.f) << c.control;
    EXPECT_EQ(Scale(g, kMenu), 0.f) << c.control;
    EXPECT_EQ(Scale(g, "Canvas/NewGamePanel"), 0.f);
    EXPECT_EQ(Scale(g, "Canvas/NewJubenPanel"), 0.f);
    // The new-game reset: survivor 6 on day 1, in story mode 1.
    json s = g.State()["survivor"];
    EXPECT_EQ(s["gameMode"], 1) << c.control;
    EXPECT_EQ(s["playerId"], 6) << c.control;
    EXPECT_EQ(s["day"], 1) << c.control;
  }
}

TEST(Menu, ASaveIsGuardedByAConfirmationPanel) {
  struct Case {
    const char* control;
    const char* panel;
    const char* view;
  } cases[] = {{"新的生活", "Canvas/NewGamePanel", "Canvas/PlayerSelect"},
               {"选择剧本", "Canvas/NewJubenPanel", "Canvas/StorySelect"}};
  for (const auto& c : cases) {
    TestGame g;
    g.Boot();
    PutSave(g, "{}");
    MustTap(g, c.control);
    EXPECT_EQ(Scale(g, c.panel), 1.f) << c.control;
    EXPECT_EQ(Scale(g, c.view), 0.f) << c.control;
    EXPECT_EQ(Scale(g, kMenu), 1.f) << c.control;
    EXPECT_EQ(Text(g, std::string(c.panel) + "/Box/Question"), "开始新的生活会删除现在的存档，确定吗？");
    MustTap(g, "取消");
    EXPECT_EQ(Scale(g, c.panel), 0.f) << c.control;
    EXPECT_TRUE(HasSave(g)) << "cancelling keeps the save";

    // The same control is tapped again after the cancel, so this half also shows that a cancelled
    // panel can be reopened in the same game.
    MustTap(g, c.control);
    MustTap(g, "确定");
    EXPECT_EQ(Scale(g, c.panel), 0.f) << c.control;
    EXPECT_EQ(Scale(g, c.view), 1.f) << c.control;
    EXPECT_EQ(Scale(g, kMenu), 0.f) << c.control;
    EXPECT_FALSE(HasSave(g)) << "opening the selection deletes the save";
    EXPECT_EQ(g.State()["survivor"]["gameMode"], 1);
    // The save is already gone here, but the continue control notices it only when a frame runs.
    g.Cmd(R"({"cmd":"frames","n":1})");
    EXPECT_FALSE(Active(g, "Canvas/MenuView/Continue"));
  }
}

TEST(Menu, StoryCards) {
  TestGame g;
  g.Boot();
  MustTap(g, "选择剧本");
  const std::string sel = "Canvas/StorySelect/";
  // Lists the open description panels in the fixed order of the array. Comparing the result with a
  // one-element vector therefore checks two things at once: the expected panel is open and the
  // other four are closed.
  auto panelsActive = [&] {
    std::vector<std::string> on;
    for (const char* p : {"FirstStoryPanel", "DisplayPnael", "DisplayPnael1", "DisplayPnael2", "DisplayPnael3"})
      if (Active(g, sel + p)) on.push_back(p);
    return on;
  };
  // Reading the sounds also clears them. A call whose result is dropped, like this one, discards
  // what earlier taps played, so the next check sees only the sounds of its own taps.
  Sounds(g);

  // A story still being written: a toast and nothing else, not even the selection sound.
  MustTap(g, sel + "Card3");
  EXPECT_TRUE(Sounds(g).empty());
  EXPECT_EQ(g.State()["toast"]["text"], "开发中，敬请期待~");
  EXPECT_EQ(Scale(g, "Canvas/StorySelect"), 1.f);
  g.Advance(1.0);
  EXPECT_GT(g.State()["toast"]["alpha"].get<double>(), 0.9);

  MustTap(g, sel + "Card2/About");
  EXPECT_EQ(panelsActive(), std::vector<std::string>{"DisplayPnael"});
  EXPECT_EQ(Sounds(g), std::vector<std::string>{"EnterEvent"});
  // Every story has a description, the one that cannot be started yet too; one shows at a time.
  MustTap(g, sel + "Card1/About");
  EXPECT_EQ(panelsActive(), std::vector<std::string>{"FirstStoryPanel"});
  MustTap(g, sel + "Card3/About");
  EXPECT_EQ(panelsActive(), std::vector<std::string>{"DisplayPnael1"}) << "story 3 is told in mode 3's panel";
  // Modes 3 to 5 have their own panels; without descMode the card's storyMode picks.
  for (auto [mode, panel] :
       std::vector<std::pair<int, std::string>>{{3, "DisplayPnael1"}, {4, "DisplayPnael2"}, {5, "DisplayPnael3"}}) {
    // The same card is pointed at each mode in turn by writing its descMode. The panel's number
    // trails the mode by two: mode 3 opens DisplayPnael1, mode 5 opens DisplayPnael3.
    g.Cmd(json{{"cmd", "set"},
               {"target", {{"path", sel + "Card3"}, {"component", "Story"}}},
               {"fields", {{"descMode", mode}}}});
    MustTap(g, sel + "Card3/About");
    EXPECT_EQ(panelsActive(), std::vector<std::string>{panel}) << mode;
  }
  // A descMode of 0 counts as not set, so the card falls back on its storyMode. That is 0 for this
  // card and matches no panel, yet the tap must still close DisplayPnael3, left open by the last
  // round of the loop.
  g.Cmd(json{
      {"cmd", "set"}, {"target", {{"path", sel + "Card3"}, {"component", "Story"}}}, {"fields", {{"descMode", 0}}}});
  MustTap(g, sel + "Card3/About");
  EXPECT_TRUE(panelsActive().empty()) << "story mode 0 names no description";
  // Each panel closes with its own 关闭.
  for (auto [card, panel] :
       std::vector<std::pair<std::string, std::string>>{{"Card1", "FirstStoryPanel"}, {"Card2", "DisplayPnael"}}) {
    MustTap(g, sel + card + "/About");
    MustTap(g, sel + panel + "/Close");
    EXPECT_TRUE(panelsActive().empty()) << panel;
  }
  // Drops the sounds of the description and closing taps, so that the check below hears only the
  // card being chosen.
  Sounds(g);

  MustTap(g, sel + "Card2");
  EXPECT_EQ(Sounds(g), std::vector<std::string>{"EnterEvent"});
  EXPECT_EQ(Scale(g, "Canvas/StorySelect"), 0.f);
  EXPECT_EQ(Scale(g, "Canvas/PlayerSelect"), 1.f);
  EXPECT_EQ(g.State()["survivor"]["gameMode"], 2);
}

TEST(Menu, PagedTextTurnsWithItsControls) {
  TestGame g;
  g.Boot();
  MustTap(g, "选择剧本");
  const std::string panel = "Canvas/StorySelect/DisplayPnael";
  MustTap(g, "Canvas/StorySelect/Card2/About");
  g.Cmd(R"({"cmd":"frames","n":2})");
  json pages =
      g.Cmd(json{{"cmd", "get"}, {"target", {{"path", panel}, {"component", "DisplayStory"}}}})["fields"]["contents"];
  // An assertion rather than an expectation, because pages 0 to 2 are indexed below and a shorter
  // list would make those comparisons meaningless.
  ASSERT_EQ(pages.size(), 3u) << "the story of mode 2 is told on three pages";
  EXPECT_EQ(Text(g, panel + "/Content"), pages[0]);
  EXPECT_FALSE(Active(g, panel + "/Previous"));
  EXPECT_TRUE(Active(g, panel + "/Next"));
  Sounds(g);

  // The text is swapped at once and only its alpha takes time: 0 right after the tap, somewhere
  // between at 0.5 s, and exactly 1 at 1.1 s (0.5 + 0.6).
  MustTap(g, panel + "/Next");
  EXPECT_EQ(Text(g, panel + "/Content"), pages[1]);
  EXPECT_EQ(views::Object(g, panel + "/Content")["alpha"], 0.0) << "a new page fades in from nothing";
  EXPECT_EQ(Sounds(g), std::vector<std::string>{"TurnBook"});
  g.Advance(0.5);
  double mid = views::Object(g, panel + "/Content")["alpha"].get<double>();
  EXPECT_GT(mid, 0.0);
  EXPECT_LT(mid, 1.0);
  g.Advance(0.6);
  EXPECT_EQ(views::Object(g, panel + "/Content")["alpha"], 1.0);
  EXPECT_TRUE(Active(g, panel + "/Previous"));
  EXPECT_TRUE(Active(g, panel + "/Next"));

  MustTap(g, panel + "/Next");
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(Text(g, panel + "/Content"), pages[2]);
  EXPECT_FALSE(Active(g, panel + "/Next"));
  MustTap(g, panel + "/Previous");
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(Text(g, panel + "/Content"), pages[1]);
  // Two sounds, not three: these are the turn to the third page and the turn back. The sound of
  // the first turn was already taken by the earlier reading.
  EXPECT_EQ(Sounds(g), (std::vector<std::string>{"TurnBook", "TurnBook"}));

  // A one-page text shows neither control.
  const std::string one = "Canvas/StorySelect/DisplayPnael2";
  // Card3 is borrowed to reach the panel of mode 4, whose text has a single page. Being both first
  // and last, that page must hide both controls.
  g.Cmd(json{{"cmd", "set"},
             {"target", {{"path", "Canvas/StorySelect/Card3"}, {"component", "Story"}}},
             {"fields", {{"descMode", 4}}}});
  MustTap(g, "Canvas/StorySelect/Card3/About");
  g.Cmd(R"({"cmd":"frames","n":2})");
  ASSERT_EQ(
      g.Cmd(json{{"cmd", "get"}, {"target", {{"path", one}, {"component", "DisplayStory"}}}})["fields"]["contents"]
          .size(),
      1u);
  EXPECT_FALSE(Active(g, one + "/Previous"));
  EXPECT_FALSE(Active(g, one + "/Next"));
}

TEST(Menu, CarouselShowsEachPictureForSixSeconds) {
  TestGame g;
  g.Boot();
  const std::string pic = "Canvas/MenuView/Pic";
  auto image = [&] { return views::Object(g, pic)["image"].get<std::string>(); };
  auto alpha = [&] { return views::Object(g, pic)["alpha"].get<double>(); };
  EXPECT_EQ(image(), "Sprites/menu/carousel1");
  g.Advance(1.5);
  EXPECT_GT(alpha(), 0.0);
  EXPECT_LT(alpha(), 1.0);
  g.Advance(1.49);  // just before 3 s: almost fully in
  EXPECT_GT(alpha(), 0.99);
  const char* order[] = {"Sprites/menu/carousel2", "Sprites/menu/carousel3", "Sprites/menu/carousel1",
                         "Sprites/menu/carousel2"};
  // 1.5 + 1.49 + 3.51 makes 6.5 s, half a second into the second picture. With steps of 6 s the
  // loop then looks at 6.5, 12.5, 18.5 and 24.5 s, each time early in a fade-in, hence the alpha
  // below 0.5. The third look finds carousel1 again, as the list wraps around.
  g.Advance(3.51);  // 6.5 s
  for (const char* want : order) {
    EXPECT_EQ(image(), want) << "at " << g.scene().time();
    EXPECT_LT(alpha(), 0.5);
    g.Advance(6.0);
  }
  // It runs whichever view is shown.
  MustTap(g, "关于");
  std::string before = image();
  // Six seconds is one picture's whole turn, so with three different pictures the image must have
  // changed, wherever in its turn the first reading fell.
  g.Advance(6.0);
  EXPECT_NE(image(), before);
}

// The menu's decorations (the floating title, the pulsing line, the carousel) stand still while the
// menu is hidden, and go on from there when it shows again: as if the hidden time had not passed.
TEST(Menu, DecorationsWaitWhileTheMenuIsHidden) {
  auto look = [](TestGame& g) {
    // The title's top edge: it floats up and down, and its pivot is that edge, so the hidden menu's zero
    // scale leaves it where it stood.
    return json{{"title", views::Object(g, "Canvas/MenuView/Title")["rect"][1]},
                {"line", views::Object(g, "Canvas/MenuView/Hint")["alpha"]},
                {"picture", views::Object(g, "Canvas/MenuView/Pic")["alpha"]},
                {"image", views::Object(g, "Canvas/MenuView/Pic")["image"]}};
  };
  // Two games run in step: one leaves the menu and comes back, the other stays as the yardstick.
  // At the end both have had 1.8 s of visible menu (1.3 + 0.5), though the first has also spent
  // 7.7 s away from it.
  TestGame left, stayed;
  left.Boot();
  stayed.Boot();
  left.Advance(1.3);
  stayed.Advance(1.3);
  const json before = look(left);
  // The two games must match before they part, or the comparison at the end would prove nothing
  // about the hidden time.
  ASSERT_EQ(before, look(stayed));
  // These are preconditions: the decorations have to be caught in motion. At a resting value,
  // standing still and moving on could look the same.
  ASSERT_GT(before["line"].get<double>(), 0.0);
  ASSERT_LT(before["line"].get<double>(), 1.0) << "caught mid-pulse";
  ASSERT_LT(before["picture"].get<double>(), 1.0) << "caught mid-fade";

  left.Cmd(R"({"cmd":"call","target":{"component":"MenuController"},"method":"SelectPlayer","args":[1]})");
  ASSERT_EQ(Scale(left, kMenu), 0.f);
  // Longer than a picture's whole turn. If hidden time counted, the carousel would stand at 9 s
  // (1.3 + 7.7) and already show its second picture, so the image alone would give it away.
  left.Advance(7.7);
  EXPECT_EQ(look(left), before) << "nothing moved while the menu was hidden";
  // Coming back must not use up any menu time itself, since the look is compared with the earlier
  // one before time is advanced again.
  left.Cmd(R"({"cmd":"call","target":{"component":"MenuController"},"method":"ExitPlayerSelect"})");
  ASSERT_EQ(Scale(left, kMenu), 1.f);
  EXPECT_EQ(look(left), before);

  left.Advance(0.5);
  stayed.Advance(0.5);
  EXPECT_NE(look(left), before) << "the decorations go on once it shows";
  EXPECT_EQ(look(left), look(stayed)) << "from where they stood";
}

TEST(Menu, ACarouselOfOnePictureRepeatsIt) {
  TestGame g;
  g.Boot();
  g.Cmd(R"({"cmd":"set","target":{"component":"MenuController"},"fields":{"Pics":["Sprites/menu/carousel3"]}})");
  const std::string pic = "Canvas/MenuView/Pic";
  // 8.98 s is one turn of 6 s plus 2.98 s, just short of the full fade-in at 3 s. Another 6 s
  // lands on the same point of the third turn, so both looks expect the same picture, nearly
  // opaque.
  g.Advance(8.98);  // the second round is almost 3 s in
  EXPECT_EQ(views::Object(g, pic)["image"], "Sprites/menu/carousel3");
  EXPECT_GT(views::Object(g, pic)["alpha"].get<double>(), 0.99);
  g.Advance(6.0);
  EXPECT_EQ(views::Object(g, pic)["image"], "Sprites/menu/carousel3");
  EXPECT_GT(views::Object(g, pic)["alpha"].get<double>(), 0.99);
}

TEST(Menu, AboutViewOpensAndCloses) {
  TestGame g;
  g.Boot();
  MustTap(g, "关于");
  EXPECT_EQ(Scale(g, "Canvas/AboutView"), 1.f);
  std::string credits = Text(g, "Canvas/AboutView/Credits");
  EXPECT_NE(credits.find("fonts-noto-cjk"), std::string::npos);
  EXPECT_NE(credits.find("fonts-wqy-microhei"), std::string::npos);
  EXPECT_NE(credits.find("sox"), std::string::npos);
  MustTap(g, "返回");
  EXPECT_EQ(Scale(g, "Canvas/AboutView"), 0.f);
  EXPECT_EQ(Scale(g, kMenu), 1.f);
}

TEST(Menu, SurvivorCardsAndTheirPanel) {
  TestGame g;
  g.Boot();
  MustTap(g, "新的生活");
  for (int id = 1; id <= 6; ++id) {
    // Survivor ids start at 1, and the card names carry the same number, so one index serves both
    // the table and the path.
    json row = PlayerRow(g, id);
    ASSERT_TRUE(row.is_object()) << "the character table has survivor " << id;
    EXPECT_EQ(Text(g, "Canvas/PlayerSelect/Survivor" + std::to_string(id) + "/Name"), row["name"]);
  }
  const std::string panel = "Canvas/PlayerSelect/PlayerPanel";
  EXPECT_EQ(Scale(g, panel), 0.f);
  Sounds(g);
  MustTap(g, "Canvas/PlayerSelect/Survivor3");
  EXPECT_EQ(Scale(g, panel), 1.f);
  EXPECT_EQ(Text(g, panel + "/Box/Name"), PlayerRow(g, 3)["name"]);
  EXPECT_EQ(Text(g, panel + "/Box/Desc"), PlayerRow(g, 3)["desc"]);
  EXPECT_EQ(Sounds(g), std::vector<std::string>{"EnterEvent"});
  // Tap reports through its ok field whether the tap was accepted, which suits a tap that has to
  // be refused.
  EXPECT_FALSE(views::Tap(g, "Canvas/PlayerSelect/Survivor4")["ok"].get<bool>()) << "the panel covers the cards";
  MustTap(g, "再想想");
  EXPECT_EQ(Scale(g, panel), 0.f);
  EXPECT_EQ(Sounds(g), std::vector<std::string>{"EnterEvent"});
  // 6 is what the new-game reset put there. Survivor 3's panel was opened and dismissed, so
  // looking at a survivor must not yet choose one.
  EXPECT_EQ(g.State()["survivor"]["playerId"], 6) << "cancelling chooses nobody";

  // Survivor 5 rather than 6, as 6 is already set by the reset and choosing it would not show
  // whether the button stores anything.
  MustTap(g, "Canvas/PlayerSelect/Survivor5");
  MustTap(g, "就是我");
  EXPECT_EQ(g.State()["survivor"]["playerId"], 5);
  EXPECT_EQ(Scale(g, panel), 0.f);
  EXPECT_EQ(Scale(g, "Canvas/PlayerSelect"), 0.f);
  EXPECT_EQ(Scale(g, "Canvas/GuideView"), 1.f);
}

// The whole road from the menu into day 1, once by the new-game control and once through the stories.
TEST(Menu, NewGameEndToEnd) {
  // The taps are made in order, each by label or by path. The skip flag picks how the narration is
  // left: 跳过 after 4.2 s, or 继续 after 14.2 s.
  struct Case {
    std::vector<std::string> taps;
    int gameMode, playerId;
    bool skip;
  } cases[] = {
      {{"新的生活", "Canvas/PlayerSelect/Survivor1", "就是我"}, 1, 1, false},
      {{"选择剧本", "Canvas/StorySelect/Card2", "Canvas/PlayerSelect/Survivor3", "就是我"}, 2, 3, true},
  };
  for (const auto& c : cases) {
    TestGame g;
    g.Boot();
    for (auto& t : c.taps) MustTap(g, t);
    // Taken before the narration is left, so the music checked against this snapshot further down
    // is still the menu's.
    json st = g.State();
    EXPECT_EQ(st["survivor"]["gameMode"], c.gameMode);
    EXPECT_EQ(st["survivor"]["playerId"], c.playerId);
    EXPECT_EQ(st["survivor"]["day"], 1);
    EXPECT_EQ(Scale(g, "Canvas/GuideView"), 1.f);
    // Day 1 is ready under the narration: a board and its first event's panel.
    json ev = g.Cmd(R"({"cmd":"get","target":{"component":"Events"}})")["fields"];
    EXPECT_NE(ev["firstEventId"], 0) << "the first event was drawn";
    EXPECT_FALSE(
        g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/Board/Events"}})")["object"]["children"].empty());
    EXPECT_EQ(Scale(g, "Canvas/GameView/ChoicePanel"), 1.f) << "the first event is entered";
    EXPECT_EQ(st["music"], json::array({"MenuBGM"}));

    if (c.skip) {
      g.Advance(4.2);
      MustTap(g, "跳过");
    } else {
      g.Advance(14.2);
      MustTap(g, "继续");
    }
    // The music and the game view change with the tap itself, while the guide view is only
    // expected to be gone after another 2.1 s.
    EXPECT_EQ(g.State()["music"], json::array({"GameBGM"}));
    EXPECT_EQ(Scale(g, "Canvas/GameView"), 1.f);
    g.Advance(2.1);
    EXPECT_EQ(Scale(g, "Canvas/GuideView"), 0.f);
    EXPECT_EQ(Scale(g, kMenu), 0.f);
    EXPECT_FALSE(HasSave(g)) << "nothing is saved before the first day end";
    EXPECT_EQ(g.State()["status"]["labels"]["CurrentDay"], "第1天");
  }
}

TEST(Menu, ContinueRestoresTheSavedDay) {
  TestGame g;
  g.Boot();
  views::StartDay1(g, 2);
  SetSurvivor(g, {{"day", 5}, {"time", 9}, {"backpack", {{"foodCount", 4}, {"materialCount", 12}}}, {"sick", 1.4}});
  ASSERT_TRUE(g.Cmd(R"({"cmd":"call","target":{"tag":"Canvas","component":"SaveAndReload"},"method":"SaveData"})")["ok"]
                  .get<bool>());
  // The survivor and the board are noted right after saving and before anything else is changed,
  // so they describe what the save holds.
  json saved = g.State()["survivor"];
  json savedBoard = g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/Board/Events"}})")["object"]["children"];

  // Play on, then leave for the menu.
  SetSurvivor(g, {{"day", 6}, {"backpack", {{"foodCount", 0}}}, {"sick", 3.0}});
  g.Cmd(R"({"cmd":"call","target":{"component":"Exit"},"method":"ExitGame"})");
  g.Cmd(R"({"cmd":"frames","n":1})");
  EXPECT_EQ(g.State()["music"], json::array({"MenuBGM"}));
  ASSERT_TRUE(Active(g, "Canvas/MenuView/Continue"));

  MustTap(g, "继续");
  g.Cmd(R"({"cmd":"frames","n":2})");
  json st = g.State();
  // Entering the first event again may change counts and hours; these only the save sets.
  for (const char* k : {"gameMode", "playerId", "day", "sick", "injured", "hasWounded", "ifAutoEat"})
    EXPECT_EQ(st["survivor"][k], saved[k]) << k;
  EXPECT_EQ(st["music"], json::array({"GameBGM"}));
  EXPECT_EQ(Scale(g, kMenu), 0.f);
  EXPECT_EQ(Scale(g, "Canvas/GuideView"), 0.f);
  EXPECT_EQ(Scale(g, "Canvas/GameView"), 1.f);
  EXPECT_EQ(Scale(g, "Canvas/GameView/ChoicePanel"), 1.f) << "the saved first event opens again";
  // Only the number of events on the board is compared. A board with as many but different events
  // would still pass here.
  EXPECT_EQ(g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/Board/Events"}})")["object"]["children"].size(),
            savedBoard.size());
  EXPECT_EQ(st["status"]["labels"]["CurrentDay"], "第5天");
}

TEST(Menu, ASaveThatCannotBeReadKeepsThePlayerOnTheMenu) {
  TestGame g;
  g.Boot();
  SetSurvivor(g, {{"day", 3}, {"backpack", {{"foodCount", 2}}}});
  json before = g.State()["survivor"];
  // The text breaks off where the value of day should stand. gameMode comes before the break, but
  // it must not be applied either: the survivor is later compared whole with the copy taken above.
  PutSave(g, "{\"gameMode\": 1, \"day\": ");
  ASSERT_TRUE(Active(g, "Canvas/MenuView/Continue"));
  MustTap(g, "继续");
  EXPECT_EQ(g.State()["toast"]["text"], "存档无法读取：不是有效的JSON");
  EXPECT_EQ(Scale(g, kMenu), 1.f);
  EXPECT_EQ(Scale(g, "Canvas/GameView"), 0.f);
  EXPECT_EQ(Scale(g, "Canvas/GuideView"), 0.f);
  EXPECT_EQ(g.State()["music"], json::array({"MenuBGM"}));
  EXPECT_EQ(g.State()["survivor"], before);
  g.Advance(1.0);
  EXPECT_GT(g.State()["toast"]["alpha"].get<double>(), 0.9);
  EXPECT_TRUE(views::Tap(g, "新的生活")["ok"].get<bool>()) << "the menu still answers";
}

// The help popup's and the about view's lines, punctuation included, stay well inside what frames
// them: the panel's drawn border, the screen's edge.
TEST(Menu, HelpAndAboutTextsKeepOffTheirFrames) {
  TestGame g;
  g.Boot();
  g.Cmd(R"({"cmd":"call","target":{"path":"Canvas/MenuView/Help"},"method":"Display","args":[]})");
  g.Cmd(R"({"cmd":"call","target":{"component":"MenuController"},"method":"EnterAboutView","args":[]})");
  g.Advance(1);
  struct Case {
    const char* label;
    const char* frame;
    bool vertical;  // the text's block is also kept off the frame's top and bottom
  };
  for (const Case& c : {Case{"Canvas/MenuView/HelpPopup/Box/Text", "Canvas/MenuView/HelpPopup/Box", true},
                        Case{"Canvas/AboutView/Credits", "Canvas/AboutView", false}}) {
    plat::GameObject* label = g.scene().Find(c.label);
    plat::GameObject* frame = g.scene().Find(c.frame);
    ASSERT_TRUE(label && frame) << c.label;
    // The rectangles are read directly from the scene objects, so the layout is brought up to date
    // first.
    g.scene().UpdateLayout();
    plat::Rect l = label->WorldRect(), f = frame->WorldRect();
    auto* t = label->GetComponent<plat::Text>();
    float widest = 0, lines = 0;
    // Breaks the text to the label's own width using estimated glyph widths, then keeps the widest
    // line and the line count, which the margin checks below are built on.
    for (const auto& line : plat::BreakLines(plat::EstimateGlyphs(t->text(), t->fontSize), l.w)) {
      widest = std::max(widest, line.width);
      ++lines;
    }
    EXPECT_LE(widest, l.w) << c.label;
    EXPECT_GE(l.x - f.x, 48) << c.label;
    // The right margin is measured from the end of the widest line, counted from the label's left
    // edge, not from the label's own right edge. For a frame from 0 to 800, a label at 60 and a
    // widest line of 690, it is 800 - 750 = 50, which passes.
    EXPECT_GE((f.x + f.w) - (l.x + widest), 48) << c.label;
    if (c.vertical) {
      // The block is taken as centred on the label's middle, so half its height lies on each side.
      // Ten lines of size 30 at spacing 1.5 make 450, reaching 225 above and below the middle.
      float block = lines * t->fontSize * t->lineSpacing, mid = l.y + l.h / 2;
      EXPECT_GE(mid - block / 2 - f.y, 48) << c.label;
      EXPECT_GE((f.y + f.h) - (mid + block / 2), 48) << c.label;
    }
  }
}
