// The player's settings: what the store holds at start-up, how sounds follow the volumes,
// and that they outlive the saved game.
#include <unistd.h>

#include <filesystem>
#include <map>

#include "DriverTestUtil.h"
#include "platform/Settings.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A game whose store already holds `stored` under "settings" before it starts (absent when empty).
struct StoredSettingsGame {
  // The process id keeps test processes running at the same time off each other's store. Games
  // within one process reuse the name, so the constructor first removes what an earlier one left.
  fs::path file = fs::temp_directory_path() / ("holdout-settings-" + std::to_string(::getpid()) + ".db");
  TestGame g;
  explicit StoredSettingsGame(const std::string& stored) {
    fs::remove(file);
    {
      // The inner block closes this store before the game opens the same file, and Flush writes
      // the values out first.
      auto store = plat::OpenSqlitePrefs(file.string());
      if (!stored.empty()) store->Set("settings", stored);
      // This key is written in every case, so "nothing stored" means a store without settings
      // rather than a store that was never written to.
      store->Set("unrelated", "x");
      store->Flush();
    }
    // The path has to be set before Boot, because the settings are read at start-up.
    g.opts.prefs = file.string();
    g.Boot();
  }
  ~StoredSettingsGame() { fs::remove(file); }
  std::vector<std::string> SettingsLog() {
    std::vector<std::string> out;
    json lines = g.Cmd(R"({"cmd":"log"})")["lines"];
    // Searching backwards from position 0 can match only at the start, so this keeps just the
    // lines that begin with "settings:".
    for (auto& l : lines)
      if (l.get<std::string>().rfind("settings:", 0) == 0) out.push_back(l.get<std::string>());
    return out;
  }
};

// The whole settings object is compared with this one, so a field added to the reported settings
// must be added here and to `full` below.
const json kDefaults = {{"musicVolume", 1.0},    {"effectsVolume", 1.0},   {"musicMuted", false},
                        {"effectsMuted", false}, {"textSpeed", "normal"},  {"textSize", "normal"},
                        {"motion", "off"},       {"reducedMotion", false}, {"fullscreen", false},
                        {"language", "zh"}};

// The base is taken by value, so kDefaults and `full` stay unchanged for the other cases. Only
// top-level keys are replaced or added.
json With(json base, const json& changes) {
  for (auto it = changes.begin(); it != changes.end(); ++it) base[it.key()] = it.value();
  return base;
}

}  // namespace

// Each case boots a game on a prepared store, then compares the complete settings and the log. A
// bad or absent field falls back alone while its valid neighbours are kept; text that is not a
// JSON object gives all the defaults.
TEST(Settings, StartUpReadsTheStoreFieldByField) {
  struct Case {
    const char* name;
    std::string stored;
    json expect;
    std::string logNames;  // the fields the log line names, empty = no log line
  };
  // All values but effectsMuted differ from the defaults, so a field that was not read shows up in
  // the comparison.
  const json full = {{"musicVolume", 0.3},  {"effectsVolume", 0.7}, {"musicMuted", true}, {"effectsMuted", false},
                     {"textSpeed", "fast"}, {"textSize", "larger"}, {"motion", "on"},     {"reducedMotion", true},
                     {"fullscreen", true},  {"language", "en"}};
  json older = full;  // written before the three-way motion choice: only reducedMotion
  // With motion gone, reducedMotion true must still give motion "on", and without a log line.
  older.erase("motion");
  // The log names are matched in order. In the volume-only case motion and language are absent
  // too, yet are not named; an invalid language is, as the "fr" case shows.
  const Case cases[] = {
      {"nothing stored", "", kDefaults, ""},
      {"everything stored", full.dump(), full, ""},
      {"only a volume", R"({"musicVolume":0.4})", With(kDefaults, {{"musicVolume", 0.4}}),
       "effectsVolume, musicMuted, effectsMuted, textSpeed, textSize, reducedMotion, fullscreen"},
      {"out of range and wrong kinds",
       With(full, {{"musicVolume", 2}, {"textSpeed", "ludicrous"}, {"fullscreen", "yes"}, {"language", "fr"}}).dump(),
       With(full, {{"musicVolume", 1.0}, {"textSpeed", "normal"}, {"fullscreen", false}, {"language", "zh"}}),
       "musicVolume, textSpeed, fullscreen, language"},
      {"reducedMotion alone", older.dump(), full, ""},
      {"not JSON", "{\"musicVolume\":", kDefaults, "not JSON"},
      {"not an object", "[1,2]", kDefaults, "not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The game lives for one pass of the loop, so its file is gone before the next case writes its
    // own under the same name.
    StoredSettingsGame sg(c.stored);
    json st = sg.g.State()["settings"];
    EXPECT_EQ(st, c.expect) << st.dump();
    auto lines = sg.SettingsLog();
    if (c.logNames.empty()) {
      EXPECT_TRUE(lines.empty()) << lines.size();
    } else {
      // All the rejected fields share one log line; a line for each field would fail here.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("(" + c.logNames + ")"), std::string::npos) << lines[0];
    }
  }
}

namespace {
// Holds what plays, and reports each source's volume whenever the settings change.
class VolumeBackend : public plat::AudioBackend {
 public:
  // These pointers are borrowed: the backend does not own the sources, and Forget must drop one
  // before it goes away. Playing a source twice lists it twice, and Forget removes both entries.
  std::vector<plat::AudioSource*> playing;
  std::vector<std::pair<std::string, float>> applied;
  void Play(plat::AudioSource& s) override { playing.push_back(&s); }
  void Stop(plat::AudioSource& s) override { Forget(s); }
  void Forget(plat::AudioSource& s) override { std::erase(playing, &s); }
  // The list is rebuilt on every call, so it holds the volumes after the latest change and not a
  // history.
  void VolumesChanged() override {
    applied.clear();
    for (auto* s : playing) applied.emplace_back(s->gameObject->name, plat::Audio::EffectiveVolume(*s));
  }
};
}  // namespace

// The effective volume is the designed volume times the channel's, or 0 when the channel is muted.
// In the first case the music gives 0.5 * 0.5 = 0.25 and the click 1 * 0.3 = 0.3. The last case
// stores no music volume, so the default 1 leaves 0.5.
TEST(Settings, SoundsPlayAtTheirChannelsVolume) {
  // Designed: GameBGM 0.5, ClickVoice 1.
  struct Case {
    const char* stored;
    float music, effect;
  } cases[] = {
      {R"({"musicVolume":0.5,"effectsVolume":0.3})", 0.25f, 0.3f},
      {R"({"musicVolume":0.5,"musicMuted":true,"effectsVolume":0.3})", 0.f, 0.3f},
      {R"({"effectsMuted":true})", 0.5f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StoredSettingsGame sg(c.stored);
    sg.g.State();  // forget what played at start-up
    // The music is started before the click, and the checks below rely on the sounds being
    // reported in that order.
    sg.g.Cmd(R"({"cmd":"call","target":{"component":"BGMController"},"method":"RefreshBGM","args":[2]})");
    sg.g.Cmd(R"({"cmd":"call","target":{"path":"Canvas/Audio/ClickVoice"},"method":"Play"})");
    json sounds = sg.g.State()["sounds"];
    ASSERT_EQ(sounds.size(), 2u) << sounds.dump();
    EXPECT_EQ(sounds[0]["source"], "GameBGM");
    EXPECT_FLOAT_EQ(sounds[0]["volume"].get<float>(), c.music);
    EXPECT_EQ(sounds[1]["source"], "ClickVoice");
    EXPECT_FLOAT_EQ(sounds[1]["volume"].get<float>(), c.effect);
  }
}

TEST(Settings, AChangeReachesWhatIsPlayingAndIsKept) {
  StoredSettingsGame sg("");
  VolumeBackend backend;
  // The backend is set after the game has booted but before the music starts, so it records this
  // play and nothing from start-up.
  plat::Audio::SetBackend(&backend);
  sg.g.Cmd(R"({"cmd":"call","target":{"component":"BGMController"},"method":"RefreshBGM","args":[2]})");
  // Change takes a full set of values, so the current ones are copied and one field is edited; the
  // other settings keep what they had.
  plat::SettingsValues v = plat::Settings::Current();
  v.musicVolume = 0.2f;
  plat::Settings::Change(v);
  // The backend is a local variable, so it is detached before the first ASSERT, which could leave
  // the test early and let the audio layer keep a pointer to a dead object.
  plat::Audio::SetBackend(nullptr);
  ASSERT_EQ(backend.applied.size(), 1u);
  EXPECT_EQ(backend.applied[0].first, "GameBGM");
  // The designed 0.5 times the new channel volume 0.2 gives 0.1.
  EXPECT_FLOAT_EQ(backend.applied[0].second, 0.1f);
  // Kept apart from the game: a new game and a deleted save leave it in the store.
  sg.g.Cmd(R"({"cmd":"call","target":{"component":"SaveAndReload"},"method":"ClearData"})");
  sg.g.Cmd(R"({"cmd":"call","target":{"component":"SaveAndReload"},"method":"InitData"})");
  // The value is read from the store itself, since the running game's settings could still be
  // right after the stored copy was lost.
  json stored = json::parse(sg.g.Cmd(R"({"cmd":"prefs","op":"get","key":"settings"})")["value"].get<std::string>());
  EXPECT_FLOAT_EQ(stored["musicVolume"].get<float>(), 0.2f);
}

namespace {
const std::string kView = "Canvas/SettingsView/";
// Building the command as JSON takes care of quoting the path. The reply's "ok" says whether the
// tap worked, so callers that depend on it check it.
json TapPath(TestGame& g, const std::string& path) { return g.Cmd(json{{"cmd", "tap"}, {"target", {{"path", path}}}}); }
std::string Label(TestGame& g, const std::string& path) {
  return g.Cmd(json{{"cmd", "get"}, {"target", {{"path", path}}}})["object"]["text"].get<std::string>();
}
bool Shows(TestGame& g, const std::string& view) {
  json views = g.State()["views"];
  return std::find(views.begin(), views.end(), view) != views.end();
}
}  // namespace

// All the steps run in one game, so each starts from the settings the previous one left. After
// each, the reported settings, the two volume labels and the stored copy must agree.
TEST(SettingsView, EachControlChangesItsSettingAtOnce) {
  TestGame g;
  g.Boot();
  ASSERT_TRUE(TapPath(g, "Canvas/MenuView/Settings")["ok"].get<bool>());
  ASSERT_TRUE(Shows(g, "SettingsView"));
  EXPECT_EQ(Label(g, kView + "Music/Value"), "100%");
  // Volumes move by 0.1 and stop at the ends: three taps down give 0.7, five up from there stop at
  // 1.0, and eleven down from 1.0 stop at 0. Muting changes the label but keeps the volume, so
  // unmuting can bring it back.
  struct Step {
    std::vector<std::string> taps;
    json expect;  // the settings fields that must then hold
    std::string musicLabel, effectsLabel;
  } steps[] = {
      {{"Music/Down", "Music/Down", "Music/Down"}, {{"musicVolume", 0.7}}, "70%", "100%"},
      {{"Music/Up", "Music/Up", "Music/Up", "Music/Up", "Music/Up"}, {{"musicVolume", 1.0}}, "100%", "100%"},
      {{"Music/Mute"}, {{"musicVolume", 1.0}, {"musicMuted", true}}, "静音", "100%"},
      // Raising a muted channel unmutes it.
      {{"Music/Down", "Music/Up"}, {{"musicVolume", 1.0}, {"musicMuted", false}}, "100%", "100%"},
      {std::vector<std::string>(11, "Effects/Down"), {{"effectsVolume", 0.0}}, "100%", "0%"},
      {{"Effects/Up", "Effects/Mute"}, {{"effectsVolume", 0.1}, {"effectsMuted", true}}, "100%", "静音"},
      {{"TextSpeed/Instant"}, {{"textSpeed", "instant"}}, "100%", "静音"},
      {{"TextSpeed/Slow"}, {{"textSpeed", "slow"}}, "100%", "静音"},
      {{"TextSize/Larger"}, {{"textSize", "larger"}}, "100%", "静音"},
      {{"Motion/On"}, {{"motion", "on"}, {"reducedMotion", true}}, "100%", "静音"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.expect.dump());
    for (auto& t : s.taps) ASSERT_TRUE(TapPath(g, kView + t)["ok"].get<bool>()) << t;
    json st = g.State()["settings"];
    // JSON numbers are compared exactly, so three steps down must read as 0.7 itself, with no
    // rounding drift from repeated steps or from a float widened to double.
    for (auto it = s.expect.begin(); it != s.expect.end(); ++it) EXPECT_EQ(st[it.key()], it.value()) << it.key();
    EXPECT_EQ(Label(g, kView + "Music/Value"), s.musicLabel);
    EXPECT_EQ(Label(g, kView + "Effects/Value"), s.effectsLabel);
    // What the view shows is what the store keeps.
    json kept = json::parse(g.Cmd(R"({"cmd":"prefs","op":"get","key":"settings"})")["value"].get<std::string>());
    for (auto it = s.expect.begin(); it != s.expect.end(); ++it) EXPECT_EQ(kept[it.key()], it.value()) << it.key();
  }
  // The picked option is pressed in, the others are not.
  auto sprite = [&](const std::string& p) {
    return g.Cmd(json{{"cmd", "get"}, {"target", {{"path", kView + p}}}})["object"]["image"].get<std::string>();
  };
  // Slow was tapped last in its row and Instant just before it, so this also shows that the
  // earlier choice is released.
  EXPECT_EQ(sprite("TextSpeed/Slow"), "Sprites/ui/toggle_on");
  EXPECT_EQ(sprite("TextSpeed/Instant"), "Sprites/ui/button_small");
  // No window and no system preference headless: neither fullscreen nor "follow the system" is offered.
  json screen = g.Cmd(R"({"cmd":"screen"})")["controls"];
  std::map<std::string, float> top;  // each control's top edge on the canvas
  for (auto& c : screen) {
    // Finding the prefix nowhere in the path rules out every control of the fullscreen row,
    // whatever its options are called.
    EXPECT_EQ(c["path"].get<std::string>().find(kView + "Fullscreen"), std::string::npos) << c["path"];
    EXPECT_NE(c["path"], kView + "Motion/System");
    top[c["path"].get<std::string>()] = c["rect"][1].get<float>();
  }
  // The hidden row leaves no gap: the rows below it move up by one row.
  const float pitch = top[kView + "Motion/Off"] - top[kView + "TextSize/Normal"];
  EXPECT_GT(pitch, 0);
  // Language and then Hints follow Motion, so Hints is two rows down; a gap left for the hidden
  // row would make it three.
  EXPECT_FLOAT_EQ(top[kView + "Hints/Again"] - top[kView + "Motion/Off"], 2 * pitch)
      << "Language sits where 全屏 would";
  json bad =
      g.Cmd(R"({"cmd":"call","target":{"component":"SettingsView"},"method":"SetTextSpeed","args":["ludicrous"]})");
  EXPECT_FALSE(bad["ok"].get<bool>());
  EXPECT_NE(bad["error"].get<std::string>().find("unknown text speed \"ludicrous\""), std::string::npos) << bad;
  // The refused call must leave the last valid choice, Slow, in place.
  EXPECT_EQ(g.State()["settings"]["textSpeed"], "slow");
}

// Each switch says whether it is on (the page's aria-pressed): in every row of options exactly the
// chosen one, and each mute while its channel is muted; the volume steps and 返回 are no switches.
TEST(SettingsView, EachOptionSaysWhetherItIsTheChosenOne) {
  TestGame g;
  g.Boot();
  ASSERT_TRUE(TapPath(g, "Canvas/MenuView/Settings")["ok"].get<bool>());
  // Returns the switches that are on, in the order the screen lists them, with the view's path cut
  // off. A control without a "pressed" field is no switch, which differs from a switch that
  // reports false.
  auto pressed = [&] {
    std::vector<std::string> on, switches;
    json screen = g.Cmd(R"({"cmd":"screen"})");
    for (auto& c : screen["controls"]) {
      if (!c.contains("pressed")) continue;
      // Cutting by length relies on every switch on the screen lying under the settings view.
      std::string path = c["path"].get<std::string>().substr(kView.size());
      switches.push_back(path);
      if (c["pressed"].get<bool>()) on.push_back(path);
    }
    // The count is checked on each call, so a switch that loses its state is noticed even while it
    // is off. Motion adds two and not three because its System option is hidden here.
    EXPECT_EQ(switches.size(), 13u) << "two mutes, four speeds, three sizes, two motions, two languages: "
                                    << ::testing::PrintToString(switches);
    return on;
  };
  // Steps build on each other, and the first, with no taps, checks the defaults. Music/Mute is
  // tapped in the second step and again in the third, so it must be off by then. The `on` lists
  // follow screen order because the vectors are compared element by element.
  struct Step {
    std::vector<std::string> taps;
    std::vector<std::string> on;
  } steps[] = {
      {{}, {"TextSpeed/Normal", "TextSize/Normal", "Motion/Off", "Language/Chinese"}},
      {{"TextSpeed/Fast", "Music/Mute"},
       {"Music/Mute", "TextSpeed/Fast", "TextSize/Normal", "Motion/Off", "Language/Chinese"}},
      {{"TextSize/Larger", "Motion/On", "Effects/Mute", "Music/Mute"},
       {"Effects/Mute", "TextSpeed/Fast", "TextSize/Larger", "Motion/On", "Language/Chinese"}},
      {{"Language/English"}, {"Effects/Mute", "TextSpeed/Fast", "TextSize/Larger", "Motion/On", "Language/English"}},
      {{"Language/Chinese"}, {"Effects/Mute", "TextSpeed/Fast", "TextSize/Larger", "Motion/On", "Language/Chinese"}},
  };
  for (const Step& s : steps) {
    for (auto& t : s.taps) ASSERT_TRUE(TapPath(g, kView + t)["ok"].get<bool>()) << t;
    EXPECT_EQ(pressed(), s.on) << "after " << ::testing::PrintToString(s.taps);
  }
}

// The view is opened from the menu and then from the exit panel, and closing it must bring back
// whichever it came from. Both ways of closing are tried: the Escape key and the Close button.
TEST(SettingsView, BackClosesItToWhereItWasOpened) {
  TestGame g;
  g.Boot();
  TapPath(g, "Canvas/MenuView/Settings");
  g.Cmd(R"({"cmd":"key","key":"Escape"})");
  // After Escape the game is advanced by 0.2 before the views are checked; after Close below they
  // are checked at once.
  g.Advance(0.2);
  EXPECT_FALSE(Shows(g, "SettingsView"));
  EXPECT_TRUE(Shows(g, "MenuView"));
  // In play the exit panel opens it, and going back returns to the panel.
  g.Cmd(R"({"cmd":"call","target":{"component":"Exit"},"method":"EnterExitPanel"})");
  ASSERT_TRUE(TapPath(g, "Canvas/ExitPanel/Box/Settings")["ok"].get<bool>());
  EXPECT_TRUE(Shows(g, "SettingsView"));
  g.Cmd(R"({"cmd":"key","key":"Escape"})");
  g.Advance(0.2);
  EXPECT_FALSE(Shows(g, "SettingsView"));
  EXPECT_TRUE(Shows(g, "ExitPanel"));
  // Opening the settings a second time from the same panel also shows that the panel still takes
  // taps after the first return.
  TapPath(g, "Canvas/ExitPanel/Box/Settings");
  TapPath(g, kView + "Close");
  EXPECT_FALSE(Shows(g, "SettingsView"));
  EXPECT_TRUE(Shows(g, "ExitPanel"));
}
