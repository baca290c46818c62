// Surviving the war: the end screen's scroll (hurried, or skipped once seen) and exit, and the ending of
// story mode 2 chosen by the moral score.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "DriverTestUtil.h"
#include "day/Ending.h"
#include "events/Events.h"
#include "platform/Audio.h"
#include "platform/Scene.h"
#include "platform/UI.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

bool Has(const json& list, const char* name) {
  for (auto& v : list)
    if (v == name) return true;
  return false;
}

struct EndGame {
  TestGame g;
  // On an empty store in memory, or on a store file that may hold what an earlier run kept.
  explicit EndGame(const std::string& prefsFile = "") {
    g.opts.prefs = prefsFile;
    BootFixtureDay(g);
  }
  plat::GameObject* Obj(const char* path) { return g.scene().Find(path); }
  float ContinueScale() { return Obj("Canvas/EndView/Continue")->localScale().x; }
  float SkipScale() { return Obj("Canvas/EndView/Skip")->localScale().x; }
  bool SeenStored() { return g.Cmd(R"({"cmd":"prefs","op":"has","key":"endingSeen"})")["value"].get<bool>(); }
  json Tap(const char* path) { return g.Cmd(json{{"cmd", "tap"}, {"target", {{"path", path}}}}); }
  void Show() { g.Cmd(R"({"cmd":"call","target":{"component":"EndController"},"method":"Show"})"); }
  // The last day end before the war ends, in the given story mode.
  void LastDayEnd(int mode, int goodAndEvil) {
    auto& pa = PlayerAttribute::getInstance();
    pa.gameMode = mode;
    pa.goodAndEvil = goodAndEvil;
    pa.day = 59;
    g.Cmd(R"({"cmd":"call","target":{"component":"OverDay"},"method":"OverThisDay"})");
    g.Advance(1.2);
  }
};

}  // namespace

TEST(EndScreen, SurvivalInStoryMode1ScrollsThenLeadsToTheMenu) {
  EndGame e;
  e.LastDayEnd(1, 0);
  json st = e.g.State();
  EXPECT_EQ(st["dayDisplay"], (json{{"active", true}, {"text", "战争结束了\n你活了下来"}}));
  EXPECT_EQ(st["survivor"]["day"], 60);
  e.g.Advance(2.0);  // 3.2 s: the hold is over
  st = e.g.State();
  EXPECT_TRUE(Has(st["views"], "EndView"));
  EXPECT_FALSE(Has(st["views"], "GameView"));
  EXPECT_FALSE(st["dayDisplay"]["active"].get<bool>());
  EXPECT_EQ(st["music"], json::array({"EndBGM"}));
  EXPECT_EQ(e.ContinueScale(), 0.f);
  e.g.Advance(1.0);
  EXPECT_EQ(e.g.State()["transition"], (json{{"alpha", 0.0}, {"blocking", false}}));

  json r = e.Tap("Canvas/EndView/Continue");
  EXPECT_FALSE(r["ok"].get<bool>()) << "Continue is hidden while the message scrolls";
  e.g.Advance(28.0);  // 29.2 s into the scroll
  EXPECT_EQ(e.ContinueScale(), 0.f);
  e.g.Advance(1.0);
  EXPECT_EQ(e.ContinueScale(), 1.f);
  plat::GameObject* msg = e.Obj("Canvas/EndView/Message");
  EXPECT_NEAR(msg->worldPosition().y, msg->RectSize().y - 400.f, 0.01f);

  r = e.Tap("Canvas/EndView/Continue");
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  st = e.g.State();
  EXPECT_TRUE(Has(st["views"], "MenuView"));
  EXPECT_FALSE(Has(st["views"], "EndView"));
  EXPECT_EQ(st["music"], json::array({"MenuBGM"}));
}

TEST(EndScreen, StoryMode2EndingByMoralScore) {
  struct Case {
    int goodAndEvil;
    bool first;
  } cases[] = {{20, true}, {19, false}, {45, true}, {-3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goodAndEvil);
    EndGame e;
    auto* ending = e.g.scene().FindComponent<Ending>();
    ASSERT_NE(ending, nullptr);
    ASSERT_FALSE(ending->mode1Ending1.empty());
    ASSERT_NE(ending->mode1Ending1, ending->mode1Ending2);
    e.LastDayEnd(2, c.goodAndEvil);
    e.g.Advance(2.0 + 3.1);  // the hold, then the 3 s fade of the ending view
    json st = e.g.State();
    EXPECT_TRUE(Has(st["views"], "EndingView"));
    EXPECT_FALSE(Has(st["views"], "EndView"));
    auto* label = e.Obj("Canvas/EndingView/Ending")->GetComponent<plat::Text>();
    EXPECT_EQ(label->text(), c.first ? ending->mode1Ending1 : ending->mode1Ending2);
    EXPECT_EQ(e.Obj("Canvas/EndingView")->GetComponent<plat::CanvasGroup>()->alpha(), 1.f);
    EXPECT_EQ(st["transition"], (json{{"alpha", 1.0}, {"blocking", true}})) << "black and blocking under the ending";
    EXPECT_FALSE(st["save"].get<bool>()) << "nothing is saved the day the war ends";
    EXPECT_EQ(st["music"], json::array({c.first ? "Ending1BGM" : "Ending2BGM"})) << "the ending's own music alone";

    // The ending view's control moves on to the end screen, which uncovers the screen and scrolls
    // the ending's own closing words to the end-screen music.
    auto* message = e.Obj("Canvas/EndView/Message")->GetComponent<plat::Text>();
    const std::string generic = message->text();
    json r = e.Tap("Canvas/EndingView/Continue");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    e.g.Advance(1.1);
    st = e.g.State();
    EXPECT_TRUE(Has(st["views"], "EndView"));
    EXPECT_FALSE(Has(st["views"], "EndingView"));
    EXPECT_EQ(e.Obj("Canvas/EndingView")->GetComponent<plat::CanvasGroup>()->alpha(), 0.f);
    EXPECT_EQ(st["transition"], (json{{"alpha", 0.0}, {"blocking", false}}));
    EXPECT_EQ(st["music"], json::array({"EndBGM"}));
    EXPECT_EQ(message->text(), c.first ? ending->mode1Epilogue1 : ending->mode1Epilogue2);
    EXPECT_NE(message->text(), generic);

    // A later survival in another story (the same run) scrolls the end screen's own message again.
    e.Show();
    EXPECT_EQ(message->text(), generic);
  }
}

// Each ending has its own music and closing words, and the end screen's message is not one of them.
TEST(EndScreen, EachEndingHasItsOwnMusicAndClosingWords) {
  EndGame e;
  auto* ending = e.g.scene().FindComponent<Ending>();
  ASSERT_NE(ending, nullptr);
  ASSERT_TRUE(ending->mode1Music1 && ending->mode1Music2);
  auto clip = [](plat::GameObject* o) { return o->GetComponent<plat::AudioSource>()->clip; };
  EXPECT_NE(clip(ending->mode1Music1), clip(ending->mode1Music2));
  EXPECT_NE(clip(ending->mode1Music1), clip(e.Obj("Canvas/Audio/GameBGM")));
  EXPECT_NE(clip(ending->mode1Music1), clip(e.Obj("Canvas/Audio/EndBGM")));
  const std::string generic = e.Obj("Canvas/EndView/Message")->GetComponent<plat::Text>()->text();
  EXPECT_FALSE(ending->mode1Epilogue1.empty());
  EXPECT_FALSE(ending->mode1Epilogue2.empty());
  EXPECT_NE(ending->mode1Epilogue1, ending->mode1Epilogue2);
  EXPECT_NE(ending->mode1Epilogue1, generic);
  EXPECT_NE(ending->mode1Epilogue2, generic);
}

// The ending fades in over 3 s; its 继续 must not let the player skip a text not yet seen.
TEST(EndScreen, TheEndingsContinueTakesTapsOnlyOnceItCanBeSeen) {
  EndGame e;
  e.LastDayEnd(2, 20);
  auto* group = e.Obj("Canvas/EndingView")->GetComponent<plat::CanvasGroup>();
  int faint = 0;
  for (int frame = 0; frame < 600 && group->alpha() < plat::Scene::kVisibleAlpha; ++frame) {
    if (e.Obj("Canvas/EndingView")->localScale().x == 1.f) {
      ++faint;
      json r = e.Tap("Canvas/EndingView/Continue");
      ASSERT_FALSE(r["ok"].get<bool>()) << "alpha " << group->alpha();
      EXPECT_EQ(r["error"], "cannot tap: not visible yet: Canvas/EndingView/Continue");
      EXPECT_EQ(e.g.PointerTap("Canvas/EndingView/Continue")["tapped"], nullptr);
    }
    e.g.Cmd(R"({"cmd":"frames","n":1})");
  }
  EXPECT_GT(faint, 0) << "the ending was shown while still faint";
  EXPECT_TRUE(Has(e.g.State()["views"], "EndingView")) << "the ending is still there";
  EXPECT_EQ(e.g.PointerTap("Canvas/EndingView/Continue")["tapped"], "Canvas/EndingView/Continue");
  EXPECT_TRUE(Has(e.g.State()["views"], "EndView"));
}

TEST(EndScreen, ShowAgainRestartsTheScrollAndExitWorksEarly) {
  EndGame e;
  plat::GameObject* msg = e.Obj("Canvas/EndView/Message");
  plat::Vec3 origin = msg->localPosition();
  e.Show();
  e.g.Advance(20.0);
  EXPECT_GT(msg->localPosition().y, origin.y + 1.f) << "the message has moved";
  e.Show();
  EXPECT_EQ(msg->localPosition().y, origin.y) << "back to its start";
  EXPECT_EQ(e.ContinueScale(), 0.f);
  e.g.Advance(15.0);  // 35 s after the first Show, 15 s after the second
  EXPECT_EQ(e.ContinueScale(), 0.f) << "the first scroll no longer counts";
  e.g.Advance(15.5);
  EXPECT_EQ(e.ContinueScale(), 1.f);

  e.Show();
  e.g.Advance(5.0);
  e.g.Cmd(R"({"cmd":"call","target":{"component":"EndController"},"method":"Exit"})");
  json st = e.g.State();
  EXPECT_TRUE(Has(st["views"], "MenuView"));
  EXPECT_FALSE(Has(st["views"], "EndView"));
  EXPECT_EQ(st["music"], json::array({"MenuBGM"}));
}

// Held, the scroll runs five times as fast; each tap moves it on by three seconds. Both add up.
TEST(EndScreen, HoldingOrTappingHurriesTheScroll) {
  {
    SCOPED_TRACE("hold");
    EndGame e;
    e.Show();
    e.g.Advance(1.0);
    // A point of the screen away from its controls; the message itself takes no taps.
    json down = e.g.Pointer("down", 100, 300, true);
    ASSERT_EQ(down["control"], "Canvas/EndView") << down.dump();
    e.g.Advance(5.5);  // 1 + 27.5 s of the scroll
    EXPECT_EQ(e.ContinueScale(), 0.f);
    e.g.Advance(0.2);  // 1 + 28.5 s
    EXPECT_EQ(e.ContinueScale(), 0.f);
    e.g.Advance(0.2);  // 1 + 29.5 s: past 30 s
    EXPECT_EQ(e.ContinueScale(), 1.f) << "a 30 s scroll held from its first second is over 5.8 s later";
    e.g.Pointer("up", 100, 300, true);
  }
  {
    SCOPED_TRACE("taps");
    EndGame e;
    e.Show();
    e.g.Advance(1.0);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(e.Tap("Canvas/EndView")["ok"].get<bool>());
    e.g.Advance(1.5);  // 1 + 27 + 1.5 s
    EXPECT_EQ(e.ContinueScale(), 0.f);
    e.Tap("Canvas/EndView");
    e.g.Cmd(R"({"cmd":"frames","n":1})");
    EXPECT_EQ(e.ContinueScale(), 1.f);
    plat::GameObject* msg = e.Obj("Canvas/EndView/Message");
    EXPECT_NEAR(msg->worldPosition().y, msg->RectSize().y - 400.f, 0.01f) << "the message ends where it always ends";
  }
  {
    SCOPED_TRACE("let go");
    EndGame e;
    e.Show();
    e.g.Advance(1.0);
    e.g.Pointer("down", 100, 300, true);
    e.g.Advance(1.0);  // 1 + 5 s
    e.g.Pointer("cancel", 0, 0, true);
    e.g.Advance(23.9);  // 29.9 s: the normal pace again
    EXPECT_EQ(e.ContinueScale(), 0.f);
    e.g.Advance(0.2);
    EXPECT_EQ(e.ContinueScale(), 1.f);
  }
}

// Skip shows only once a game has seen the scroll to its end; the mark is kept in the store beside the
// settings, so it outlives the run and the saved game.
TEST(EndScreen, SkipOnceTheScrollWasSeenToItsEnd) {
  fs::path file = fs::temp_directory_path() / ("holdout-ending-" + std::to_string(::getpid()) + ".db");
  fs::remove(file);
  {
    EndGame e(file.string());
    e.Show();
    EXPECT_EQ(e.SkipScale(), 0.f) << "never seen: the scroll is told whole";
    e.g.Advance(20.0);
    e.g.Cmd(R"({"cmd":"call","target":{"component":"EndController"},"method":"Exit"})");
    e.Show();
    EXPECT_EQ(e.SkipScale(), 0.f) << "left before its end: still not seen";
    EXPECT_FALSE(e.SeenStored());
    e.g.Advance(30.1);
    EXPECT_EQ(e.ContinueScale(), 1.f);
    EXPECT_TRUE(e.SeenStored());
    e.g.Cmd(R"({"cmd":"call","target":{"tag":"Canvas","component":"SaveAndReload"},"method":"ClearData"})");
    e.Show();
    EXPECT_EQ(e.SkipScale(), 1.f) << "seen in this run, whatever became of the saved game";
  }
  EndGame e(file.string());
  e.Show();
  EXPECT_EQ(e.SkipScale(), 1.f) << "seen in an earlier run";
  e.g.Advance(1.1);
  plat::GameObject* msg = e.Obj("Canvas/EndView/Message");
  ASSERT_TRUE(e.Tap("Canvas/EndView/Skip")["ok"].get<bool>());
  EXPECT_EQ(e.ContinueScale(), 1.f) << "at once";
  EXPECT_EQ(e.SkipScale(), 0.f);
  EXPECT_NEAR(msg->worldPosition().y, msg->RectSize().y - 400.f, 0.01f);
  ASSERT_TRUE(e.Tap("Canvas/EndView/Continue")["ok"].get<bool>());
  EXPECT_TRUE(Has(e.g.State()["views"], "MenuView"));
  fs::remove(file);
}
