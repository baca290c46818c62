// Pausing while the player is away: no time passes for fades, holds, typewriters, toasts or
// delayed sounds, the sounds hold in the backend, and everything goes on exactly from there.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DriverTestUtil.h"
#include "events/Events.h"
#include "platform/Audio.h"
#include "platform/Scene.h"
#include "platform/Snapshot.h"

using nlohmann::json;

namespace {

// Day 1 on tables whose events change nothing, the game view showing, as a day end begins.
struct DayEndGame {
  TestGame g;
  DayEndGame() {
    BootFixtureDay(g);
    g.Cmd(R"({"cmd":"call","target":{"component":"BGMController"},"method":"RefreshBGM","args":[2]})");
    json r = g.Cmd(R"({"cmd":"call","target":{"component":"OverDay"},"method":"OverThisDay"})");
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
  }
  // Everything a player could see or the game could hold, with the typed part of every journal
  // line, and the clock; not the record of sounds, which reading empties.
  json Seen() {
    json only = json::array();
    for (const std::string& s : plat::StateSectionNames())
      if (s != "sounds" && s != "paused") only.push_back(s);
    json out = g.Cmd(json{{"cmd", "state"}, {"only", only}})["state"];
    out["journalTyped"] = g.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/Journal/RecordContent"}})")["object"];
    out["time"] = g.scene().time();
    return out;
  }
  json Focus(bool focused) { return g.Cmd(json{{"cmd", "focus"}, {"focused", focused}}); }
};

// Says what the game asks of the audio backend, in order.
class HeardBackend : public plat::AudioBackend {
 public:
  std::vector<std::string> heard;
  void Play(plat::AudioSource& s) override { heard.push_back("play " + s.gameObject->name); }
  void Stop(plat::AudioSource&) override {}
  void SetPaused(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
};

}  // namespace

TEST(Pause, NothingMovesWhileAwayAndEverythingGoesOnFromThere) {
  // Away during the fade to black, the day display's hold, the uncover, the journal's typewriter
  // with the saved toast showing, and the toast fading: each time the game, once back, reaches
  // the end of the day exactly as a game that was never left.
  const double kEnd = 9.0;
  DayEndGame never;
  never.g.Advance(kEnd);
  const json expected = never.Seen();
  for (double away : {0.5, 2.0, 3.8, 4.6, 6.5}) {
    SCOPED_TRACE("away at " + std::to_string(away) + " s");
    DayEndGame d;
    d.g.Advance(away);
    const json before = d.Seen();
    json r = d.Focus(false);
    EXPECT_EQ(r, (json{{"ok", true}, {"paused", true}}));
    EXPECT_TRUE(d.g.State()["paused"].get<bool>());
    d.g.Advance(30);
    EXPECT_EQ(d.Seen(), before) << "thirty seconds away changed nothing";
    EXPECT_EQ(d.Focus(true), (json{{"ok", true}, {"paused", false}}));
    EXPECT_FALSE(d.g.State()["paused"].get<bool>());
    d.g.Advance(kEnd - away);
    EXPECT_EQ(d.Seen(), expected);
  }
}

TEST(Pause, DelayedSoundsWaitAndSoundsHoldInTheBackend) {
  TestGame g;
  g.Boot();
  HeardBackend backend;
  plat::Audio::SetBackend(&backend);
  auto delayed = [&] { return g.State()["delayedSounds"]; };
  g.Cmd(R"({"cmd":"call","target":{"path":"Canvas/Audio/ClickVoice"},"method":"PlayDelayed","args":[0.5]})");
  EXPECT_EQ(delayed(), json::parse(R"([{"source":"ClickVoice","clip":"Voices/ui/click","in":0.5}])"));
  g.Advance(0.2);
  g.Cmd(R"({"cmd":"focus","focused":false})");
  g.Advance(5);
  EXPECT_EQ(delayed()[0]["in"], 0.3) << "the delay did not run down while away";
  g.Cmd(R"({"cmd":"focus","focused":false})");  // told twice: one pause
  g.Cmd(R"({"cmd":"focus","focused":true})");
  g.Advance(0.25);
  EXPECT_EQ(delayed()[0]["in"], 0.05);
  EXPECT_EQ(backend.heard, (std::vector<std::string>{"pause", "resume"})) << "not played before its time";
  g.Advance(0.1);
  EXPECT_EQ(delayed(), json::array());
  EXPECT_EQ(backend.heard, (std::vector<std::string>{"pause", "resume", "play ClickVoice"}));
  plat::Audio::SetBackend(nullptr);

  for (const char* bad : {R"({"cmd":"focus"})", R"({"cmd":"focus","focused":"no"})"}) {
    json r = g.Cmd(bad);
    EXPECT_FALSE(r["ok"].get<bool>()) << bad;
  }
  EXPECT_FALSE(g.State()["paused"].get<bool>()) << "a refused focus changes nothing";
}
