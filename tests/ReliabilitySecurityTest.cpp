// Security: paths from tables and scene files stay in the assets folder, hand-edited saves
// are refused or played safely, and the driver rejects what it does not understand.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DriverTestUtil.h"
#include "data/TableCheck.h"
#include "day/SaveAndReload.h"
#include "events/Events.h"
#include "platform/Audio.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// The fixture folders, copied for this process: the watch below must see only this test's
// opens, not those of a parallel test, an editor or git reading the source tree.
struct PrivateFixtures {
  fs::path dir;
  PrivateFixtures() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("holdout-reliability-" + std::to_string(getpid()));
    // A folder left by an earlier process with the same id has to go first, because `fs::copy`
    // without an overwrite option fails on files that already exist.
    fs::remove_all(dir);
    fs::copy(fs::path(HOLDOUT_TEST_FIXTURES) / "reliability", dir, fs::copy_options::recursive);
  }
  ~PrivateFixtures() {
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the process.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
// These three globals are built in the order they are written, before any test runs, so the two
// paths below can use `kFixtures.dir`. Moving them above it would read an object that is not built
// yet. The copy lives until the process exits.
const PrivateFixtures kFixtures;
const fs::path kRoot = kFixtures.dir / "assets";
const fs::path kOutside = kFixtures.dir / "outside";

// Sees every open of a file in a folder (inotify), to show that a refused path was never opened.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& dir) {
    // Non-blocking, so that `Opened` can read until nothing is left; otherwise its last read would
    // wait for an event that may not come. The watch covers the files directly in the folder, not
    // those in its subfolders.
    fd_ = inotify_init1(IN_NONBLOCK);
    if (fd_ >= 0) wd_ = inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  // Tests assert this before relying on the watch, since a watch that was not set up also reports
  // no opens and would make every check for an empty list pass.
  bool ok() const { return fd_ >= 0 && wd_ >= 0; }
  // The names of the files opened since the last call.
  std::vector<std::string> Opened() {
    // One file can appear more than once, because opening it and reading from it are separate
    // events. Compare the list with an empty one or look for a name, but do not count its entries.
    std::vector<std::string> names;
    // Aligned because the bytes are read in place as `inotify_event`. The size leaves room for
    // many events, each a short header plus a name of at most 255 bytes and its terminator.
    alignas(inotify_event) char buf[4096];
    for (;;) {
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      // One read can return several events packed one after another, so the buffer is walked until
      // the n bytes are used up.
      for (char* p = buf; p < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        // Listing the folder (a file manager, git) is not reading a file in it.
        if (e->len && !(e->mask & IN_ISDIR)) names.push_back(e->name);
        // Events differ in size: `len` is the length of the name field with its padding, and is 0
        // when the event concerns the folder itself. Stepping by the header alone would land
        // inside a name.
        p += sizeof(inotify_event) + e->len;
      }
    }
    return names;
  }

 private:
  int fd_ = -1, wd_ = -1;
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += x + "\n";
  return s;
}

bool LogHas(const std::vector<std::string>& lines, const std::string& what) {
  // A match anywhere in a line is enough, so callers give only the part of the message that
  // matters. It serves loader errors and checker messages as well as the log.
  for (auto& l : lines)
    if (l.find(what) != std::string::npos) return true;
  return false;
}

// Paths that try to leave the assets folder, each aimed at a real file next to it.
std::vector<std::string> HostilePaths() {
  // Without an extension, like the other paths aimed at this file, because `Resolve` is given a
  // list of extensions to try.
  const std::string abs = fs::absolute(kOutside / "secret").string();
  // The list mixes parent steps, absolute paths, backslashes, a drive letter and a doubled slash.
  // The last entry holds a zero byte after `Sprites/ok` and needs its length spelled out, as a
  // plain literal would end there: 10 characters, the zero byte and 24 more make 35.
  return {"../outside/secret",
          "Sprites/../../outside/secret",
          "./../outside/secret",
          "Scenes/ok/../../../outside/secret",
          abs,
          "/etc/passwd",
          "..\\outside\\secret",
          "Sprites\\..\\..\\outside\\secret",
          "C:/outside/secret",
          "Sprites//../../outside/secret",
          std::string("Sprites/ok\0/../../../outside/secret", 35)};
}

}  // namespace

TEST(ReliabilitySecurity, ResourcePathsLeavingTheAssetsFolderAreRefusedLoggedAndNeverOpened) {
  // The root is shared by the whole process, so each test that changes it sets it back to the
  // shipped assets before it ends.
  plat::Resources::SetRoot(kRoot);
  OpenWatch watch(kOutside);
  ASSERT_TRUE(watch.ok());
  plat::ClearLog();
  // Shows first that the root works. With a wrong root every path below would fail to resolve, and
  // the refusals would prove nothing.
  ASSERT_TRUE(plat::Resources::Resolve("Sprites/ok", plat::Resources::PictureExts()))
      << "the folder itself is readable";
  for (const std::string& p : HostilePaths()) {
    SCOPED_TRACE(p);
    // The same path goes through the check itself and then through pictures, sounds and texts,
    // since each of these lookups has to refuse it.
    EXPECT_FALSE(plat::Resources::IsSafePath(p));
    EXPECT_FALSE(plat::Resources::Resolve(p, plat::Resources::PictureExts()));
    EXPECT_FALSE(plat::Resources::Resolve(p, plat::Resources::AudioExts()));
    EXPECT_FALSE(plat::Resources::LoadText(p));
    EXPECT_TRUE(LogHas(plat::TakeLogLines(), "resource: refused path " + p));
  }
  // Read once after the loop, so it covers all the paths and all the ways of loading them.
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);

  // The watch does see an open (in a folder of its own: the tests run side by side).
  const fs::path dir = fs::temp_directory_path() / ("holdout-watch-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "f") << "x";
  // Set up after the file is written, so that the open which created it is not counted and only
  // the `ReadFile` below can be the cause of an event.
  OpenWatch seen(dir);
  plat::ReadFile(dir / "f");
  auto opened = seen.Opened();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.front(), "f");
  fs::remove_all(dir);
}

TEST(ReliabilitySecurity, SceneFileIncludesPicturesAndClipsCannotLeaveTheAssetsFolder) {
  plat::Resources::SetRoot(kRoot);
  OpenWatch watch(kOutside);
  ASSERT_TRUE(watch.ok());
  plat::ClearLog();
  json children = json::array();
  // Every path is tried on three routes a scene file offers: an include, a picture's sprite and a
  // sound's clip.
  for (const std::string& p : HostilePaths()) {
    if (p.find('\0') != std::string::npos) continue;  // a scene text cannot hold it as such
    children.push_back({{"include", p}});
    children.push_back({{"name", "Pic"}, {"components", {{"Image", {{"sprite", p}}}}}});
    children.push_back({{"name", "Snd"}, {"components", {{"AudioSource", {{"clip", p}, {"playOnAwake", true}}}}}});
  }
  // Placed after all the refused entries, so finding its object also shows that a refusal does not
  // stop the rest of the list from loading.
  children.push_back({{"include", "Scenes/ok"}});
  // The braces matter: nlohmann turns a list of pairs that each start with a text into an object,
  // so the extra pair of braces around the canvas is what makes `objects` an array with one entry.
  json scene = {{"objects", {{{"name", "Canvas"}, {"children", children}}}}};

  plat::Scene s;
  plat::Scene::SetCurrent(&s);
  auto errors = plat::SceneLoader::LoadText(s, scene.dump(), "hostile.json");
  auto log = plat::TakeLogLines();
  EXPECT_NE(s.Find("Canvas/Inside"), nullptr) << "an include inside the folder loads\n" << Joined(errors);
  EXPECT_EQ(s.Find("Canvas/Secret"), nullptr) << "no include outside the folder loads";
  for (const std::string& p : HostilePaths()) {
    if (p.find('\0') != std::string::npos) continue;
    SCOPED_TRACE(p);
    // The loader goes on after an error, so the messages for all the paths stand in one list and
    // each path is looked up in it by its own text.
    bool reported = false;
    for (auto& e : errors) reported |= e.find("include: cannot read " + p) != std::string::npos;
    EXPECT_TRUE(reported) << Joined(errors);
    EXPECT_TRUE(LogHas(log, "resource: refused path " + p)) << Joined(log);
  }
  // Clips are resolved when a backend plays them; every backend resolves through the resources.
  for (auto* c : s.Components("AudioSource")) {
    // The cast relies on the lookup by name returning only components registered as `AudioSource`;
    // the compiler cannot check it.
    auto* a = static_cast<plat::AudioSource*>(c);
    EXPECT_FALSE(plat::Resources::Resolve(a->clip, plat::Resources::AudioExts())) << a->clip;
  }
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
  // The scene is a local variable, so the current scene must be cleared before it is destroyed, or
  // later code would hold a pointer to a dead object.
  plat::Scene::SetCurrent(nullptr);
  // Drops any sounds recorded here, so that a later test in this process does not find them among
  // its own.
  plat::Audio::TakePlayed();
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
}

TEST(ReliabilitySecurity, LinksThatLeadOutOfTheAssetsOrDataFolderAreRefusedAndNeverOpened) {
  // The links are made here: the fixtures in git hold plain files only.
  const fs::path links = kFixtures.dir / "links";
  // The folder lies inside the private copy and is removed with it. `remove_all` deletes a link
  // itself and does not follow it, so the files in the outside folder are not touched through
  // these links.
  for (const char* d : {"Scenes", "Sprites", "Voices", "Data"}) fs::create_directories(links / d);
  fs::copy_file(kRoot / "Scenes" / "ok.json", links / "Scenes" / "ok.json");
  fs::copy_file(kRoot / "Sprites" / "ok.svg", links / "Sprites" / "ok.svg");
  // Plain copies of the other tables, so that `record.csv` is the one table here that is a link.
  for (const char* t : {"event", "choice", "player"})
    fs::copy_file(kFixtures.dir / "sounds" / (std::string(t) + ".csv"), links / "Data" / (std::string(t) + ".csv"));
  fs::create_symlink(kOutside / "secret.json", links / "Scenes" / "secret.json");
  fs::create_symlink(kOutside / "secret.svg", links / "Sprites" / "secret.svg");
  fs::create_symlink(kOutside / "secret.ogg", links / "Voices" / "secret.ogg");
  // A linked folder rather than a linked file: `Sprites/out/secret` has no parent step in its text
  // and ends in an ordinary file, so only following the whole path shows that it leaves the root.
  fs::create_symlink(kOutside, links / "Sprites" / "out");
  fs::create_symlink(kOutside / "secret.csv", links / "Data" / "record.csv");
  fs::create_symlink("ok.svg", links / "Sprites" / "alias.svg");  // stays inside: followed

  plat::Resources::SetRoot(links);
  // Opening a file through a link is reported in the folder where the file really lies, so
  // watching the outside folder catches opens made through any of the links.
  OpenWatch watch(kOutside);
  ASSERT_TRUE(watch.ok());
  plat::ClearLog();
  EXPECT_TRUE(plat::Resources::Resolve("Sprites/alias", plat::Resources::PictureExts()));
  // A null list of extensions marks a path that is read as text through `LoadText`; the others go
  // through `Resolve` with the given extensions.
  const std::pair<const char*, const std::vector<std::string>*> refused[] = {
      {"Scenes/secret", nullptr},
      {"Sprites/secret", &plat::Resources::PictureExts()},
      {"Sprites/out/secret", &plat::Resources::PictureExts()},
      {"Voices/secret", &plat::Resources::AudioExts()},
      {"Data/record", nullptr},
  };
  for (const auto& [path, exts] : refused) {
    SCOPED_TRACE(path);
    if (exts) {
      // This overload of `Resolve` hands back the reason, which tells a refused link from a file
      // that simply does not exist. Both would return nothing.
      std::string why;
      EXPECT_FALSE(plat::Resources::Resolve(path, *exts, why));
      EXPECT_NE(why.find("a link leads out of"), std::string::npos) << why;
    } else {
      EXPECT_FALSE(plat::Resources::LoadText(path));
    }
  }
  auto log = plat::TakeLogLines();
  EXPECT_TRUE(LogHas(log, "resource: cannot use Scenes/secret: a link leads out of")) << Joined(log);

  plat::Scene s;
  plat::Scene::SetCurrent(&s);
  // A good include and a linked one side by side: the first must load and the second must be
  // reported, in the same pass.
  json scene = {
      {"objects", {{{"name", "Canvas"}, {"children", {{{"include", "Scenes/ok"}}, {{"include", "Scenes/secret"}}}}}}}};
  auto errors = plat::SceneLoader::LoadText(s, scene.dump(), "links.json");
  EXPECT_NE(s.Find("Canvas/Inside"), nullptr) << Joined(errors);
  EXPECT_TRUE(LogHas(errors, "include: cannot read Scenes/secret")) << Joined(errors);
  plat::Scene::SetCurrent(nullptr);

  // The checker reads the tables as the game does, and names the table it will not follow.
  std::vector<std::string> texts;
  // The first argument is the tables' folder and the second the assets root. The tables lie inside
  // that root here, so a link from `Data` to the outside folder leaves both.
  for (auto& m : CheckTables(links / "Data", links)) texts.push_back(FormatMessage(m));
  EXPECT_TRUE(LogHas(texts, "record.csv: table file cannot be read: a link leads out of")) << Joined(texts);
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
}

TEST(ReliabilitySecurity, SoundCellsLeavingTheSoundFolderStopTheGameAndAreRefusedInPlay) {
  // Before play: the checker names each cell, and the game does not start on such tables.
  const fs::path tables = kFixtures.dir / "sounds";
  auto messages = CheckTables(tables, fs::path(HOLDOUT_SOURCE_ASSETS));
  std::vector<std::string> texts;
  for (auto& m : messages) texts.push_back(FormatMessage(m));
  // The last name stays below the sound folder and is still refused: a clip must be a plain file
  // name, so even a subfolder is too much.
  for (const char* clip : {"\"../../outside/secret\"", "\"/etc/passwd\"", "\"..\\outside\\secret\"", "\"sub/secret\""})
    EXPECT_TRUE(LogHas(texts, std::string("soundEffect: clip name ") + clip + " must be a plain file name"))
        << clip << "\n"
        << Joined(texts);
  {
    // Games share state across the process, such as the tables behind `getInstance`. This block
    // boots a `Game` directly, so it clears that state itself first, and the game is gone again at
    // the end of the block.
    ResetProcessState();
    Game game;
    GameOptions opts;
    opts.assets = HOLDOUT_SOURCE_ASSETS;
    opts.data = tables;
    opts.headless = opts.driver = true;
    std::vector<std::string> msgs;
    int status = 0;
    EXPECT_FALSE(game.Boot(opts, msgs, status));
    // The status is checked as well as the result, so that a start that fails in some other way is
    // not taken for a refusal of the tables.
    EXPECT_EQ(status, 2);
  }

  // In play (a table that skipped the checker): the sound is refused and logged, nothing plays.
  OpenWatch watch(kOutside);
  ASSERT_TRUE(watch.ok());
  TestGame g;
  g.Boot(FixturePath("dayend"));
  // A reference into the shared table that the running game reads, so each cell written below
  // takes effect at once and never passes through the checker. The row must stay in the table as
  // long as the reference is used.
  auto& row = LoadChoiceData::getInstance().dbDictionary.find(1)->second;
  const std::string abs = fs::absolute(kOutside / "secret").string();
  // The last cell is aimed at filters that merely cut out parent steps: taking `../` out of each
  // `....//` leaves `../`, so the name would become `../../outside/secret`.
  for (const std::string& cell : std::vector<std::string>{"../../outside/secret~0", abs + "~0", "..\\outside\\secret~0",
                                                          "sub/secret~0", "....//....//outside/secret~0"}) {
    SCOPED_TRACE(cell);
    row.soundEffect = cell;
    // Swaps the views by hand, since a scale of 0 hides a view. The event can then be tapped
    // without playing through the start of a new game.
    g.scene().Find("Canvas/MenuView")->SetScale(0.f);
    g.scene().Find("Canvas/GameView")->SetScale(1.f);
    g.Cmd(R"({"cmd":"call","target":{"component":"Events"},"method":"EnterEvent","args":[101]})");
    // This log and the state after it are read and thrown away, so that lines and sounds from
    // before the tap are not counted as its result.
    g.Cmd(R"({"cmd":"log"})");
    g.State();
    json tap = g.Cmd(R"({"cmd":"tap","text":"离开"})");
    ASSERT_TRUE(tap["ok"].get<bool>()) << tap.dump();
    g.Advance(0.1);
    json log = g.Cmd(R"({"cmd":"log"})")["lines"];
    bool refused = false;
    for (auto& l : log) refused |= l.get<std::string>().find("refused, not a clip name") != std::string::npos;
    EXPECT_TRUE(refused) << log.dump();
    json st = g.State();
    // Other sources may still play on a tap, so the check is only that nothing came from the one
    // which plays the cell's clip.
    for (auto& snd : st["sounds"]) EXPECT_NE(snd["source"], "SoundEffect") << snd.dump();
  }
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
}

// A hand-edited save: refused whole when it cannot be read or does not fit the game; when
// it is read, the game plays on from it. Nothing outside the store is read or written.
TEST(ReliabilitySecurity, HostileSavesAreRefusedOrPlayedSafely) {
  const fs::path dir = fs::temp_directory_path() / ("holdout-hostile-" + std::to_string(getpid()));
  // A store left by an earlier process with the same id would otherwise be opened as this game's
  // save, and its files would be counted at the end.
  fs::remove_all(dir);
  fs::create_directories(dir);
  OpenWatch watch(kOutside);
  ASSERT_TRUE(watch.ok());

  TestGame g;
  // Set before the game boots, and a real file rather than memory, so that the listing at the end
  // can show which files were written.
  g.opts.prefs = (dir / "prefs.db").string();
  BootFixtureDay(g);
  plat::Scene& s = g.scene();
  auto* sr = s.FindWithTag("Canvas")->GetComponent<SaveAndReload>();
  // Ending the day makes the game write a save of its own, and the 4.5 seconds let that finish.
  // Every case is this real save with one thing altered, so a refusal comes from the alteration.
  g.Cmd(R"({"cmd":"call","target":{"component":"OverDay"},"method":"OverThisDay"})");
  g.Advance(4.5);
  const std::string base = *plat::Prefs::Get().Get("data");
  // Ordered, so that keys keep their places when the save is written out again and a case differs
  // from the real save only where it was edited.
  const ojson B = ojson::parse(base);

  // Edits a copy, so cases do not build on one another and the parsed save stays as it was.
  auto with = [&](std::function<void(ojson&)> edit) {
    ojson j = B;
    edit(j);
    return j.dump();
  };
  auto set = [&](const char* key, ojson v) { return with([=](ojson& j) { j[key] = v; }); };
  // The save with its day written as the given number text.
  auto dayAs = [&](const std::string& number) {
    // A number such as 1e400 fits no JSON value, so it has to be put in as text. The day is first
    // set to 7, and then the one digit after the six characters `"day":` is replaced. The opening
    // quote keeps the search from matching a longer key.
    std::string t = set("day", 7);
    return t.replace(t.find("\"day\":7") + 6, 1, number);
  };
  // 100000 levels would exhaust the stack of a reader that calls itself for each level, so the
  // text has to be turned down by its depth.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string secret = fs::absolute(kOutside / "secret").string();

  struct Case {
    const char* name;
    std::string text;
    bool read;  // restored (and then played on) rather than refused
  } cases[] = {
      {"empty", "", false},
      {"not JSON", "存档", false},
      {"null", "null", false},
      {"a list", "[1,2,3]", false},
      {"a number", "42", false},
      {"a text", "\"data\"", false},
      {"deep nesting", deep, false},
      {"deep nesting in a value",
       [&] {
         // The same replacement as for the day, with 9 as the length of `"events":`. The nesting
         // then sits inside an otherwise complete save instead of being the whole text.
         std::string t = set("events", 7);
         return t.replace(t.find("\"events\":7") + 9, 1, deep);
       }(),
       false},
      {"cut short", base.substr(0, base.size() / 2), false},
      {"a key missing", with([](ojson& j) { j.erase("recordId"); }), false},
      {"day a text", set("day", "5"), false},
      {"day a fraction", set("day", 5.5), false},
      {"day a boolean", set("day", true), false},
      {"day null", set("day", nullptr), false},
      {"hasWounded a number", set("hasWounded", 1), false},
      {"injured a text", set("injured", "1"), false},
      {"buffs a text", set("buffs", "2001"), false},
      {"buffs of texts", set("buffs", ojson::array({"a"})), false},
      {"events an object", set("events", ojson{{"a", 1}}), false},
      {"events of fractions", set("events", ojson::array({1.5})), false},
      {"day past any number", dayAs("1e400"), false},
      {"day beyond 64 bits", dayAs("99999999999999999999"), false},
      {"day beyond 32 bits", set("day", 2147483648LL), false},
      {"food beyond 32 bits", set("foodCount", -2147483649LL), false},
      {"injured beyond a float", set("injured", 1e39), false},
      {"sick beyond a float", set("sick", -1e39), false},
      {"time past the day", set("time", 31), false},
      {"time negative", set("time", -1), false},
      {"unknown survivor", set("playerId", 99), false},
      {"unknown mode", set("gameMode", 6), false},
      {"mode 0", set("gameMode", 0), false},
      {"unknown board event", set("events", ojson::array({999999})), true},
      {"unknown scheduled event", with([](ojson& j) {
         // Ids and days are two lists paired by position, and each gets one entry. The lengths
         // agree, so the unknown id is all that is odd, and that does not refuse a save.
         j["postEventsId"] = ojson::array({999999});
         j["postEventsDay"] = ojson::array({5});
       }),
       true},
      {"scheduled lists of two lengths", set("postEventsDay", ojson::array({5})), false},
      {"unknown open event", set("openEvents", ojson::array({-1})), true},
      {"unknown first event", set("firstEventId", 424242), true},
      {"unknown journal entry", set("recordId", 777777), true},
      {"a level past the last upgrade", set("gardenLevel", 99), false},
      {"a negative level", set("fenceLevel", -1), false},
      {"an unknown trap state", set("trapState", 2), false},
      {"a path for an id", set("firstEventId", "../../outside/secret"), false},
      {"an absolute path for an id", set("recordId", secret), false},
      {"a path in a list", set("events", ojson::array({"C:\\x"})), false},
      {"a path for the survivor", set("playerId", "..\\..\\outside\\secret"), false},
      // Read: the values fit their types and the tables; the game must play on from them.
      {"an unknown key naming a file", with([&](ojson& j) { j["file"] = secret; }), true},
      {"the most food and water", with([](ojson& j) {
         // The largest 32-bit number is taken for these two amounts, although the same number is
         // refused for the day and for hunger and thirst below.
         j["foodCount"] = 2147483647;
         j["waterCount"] = 2147483647;
       }),
       true},
      {"the lowest moral score", set("goodAndEvil", -2147483648LL), true},
      {"the largest injury", set("injured", 3.4028234e38), true},
      {"the largest sickness", set("sick", 3.4028234e38), true},
      {"the last day there is", set("day", 2147483647), false},
      {"the hungriest survivor", set("hungry", -2147483648LL), false},
      {"the most sated survivor", set("hungry", 2147483647), false},
      {"the thirstiest survivor", set("thirsty", -2147483648LL), false},
      {"the least thirsty survivor", set("thirsty", 2147483647), false},
      {"a garden growing for ever", with([](ojson& j) {
         // Level 1 is taken together with a growth of 1000000 further down, so it is the size of
         // the counter that refuses this save and not the level.
         j["gardenLevel"] = 1;
         j["gardenGrowthDay"] = 2147483647;
       }),
       false},
      {"a well flowing for ever", with([](ojson& j) {
         j["wellLevel"] = 1;
         j["wellgrowthDay"] = 2147483647;
       }),
       false},
      {"facilities worn for ever", with([](ojson& j) {
         j["gardenLevel"] = j["trapLevel"] = j["wellLevel"] = 1;
         j["gardenUseCount"] = j["trapUseCount"] = j["wellUseCount"] = 2147483647;
       }),
       false},
      // The same counters at the largest value taken: a million days on.
      {"day a million", set("day", 1000000), true},
      {"hunger and thirst a million either way", with([](ojson& j) {
         // One counter is negative and the other positive, so the bound is tried on both sides of
         // zero.
         j["hungry"] = -1000000;
         j["thirsty"] = 1000000;
       }),
       true},
      {"growth and wear a million days on", with([](ojson& j) {
         j["gardenLevel"] = j["trapLevel"] = j["wellLevel"] = 1;
         j["gardenGrowthDay"] = j["wellgrowthDay"] = 1000000;
         j["gardenUseCount"] = j["trapUseCount"] = j["wellUseCount"] = 1000000;
       }),
       true},
      {"a giant buff list", set("buffs", ojson(std::vector<int>(200000, 2001))), true},
      {"a giant repeat list", set("repeatEventIds", ojson(std::vector<int>(200000, 101))), true},
      {"a giant end list", set("endEventIds", ojson(std::vector<int>(200000, 102))), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written straight into the store under the game's own key, past the code that normally makes
    // a save, so that `ReloadData` meets the text exactly as given.
    plat::Prefs::Get().Set("data", c.text);
    // Gathered from the running game and not from the store, so it can show below whether a
    // refused save left any of its values behind.
    const std::string before = SaveAndReload::ToText(sr->Collect());
    g.Cmd(R"({"cmd":"log"})");
    bool read = sr->ReloadData();
    json log = g.Cmd(R"({"cmd":"log"})")["lines"];
    EXPECT_EQ(read, c.read) << log.dump();
    if (!read) {
      EXPECT_EQ(SaveAndReload::ToText(sr->Collect()), before) << "a refused save changes nothing";
      EXPECT_NE(log.dump().find("读档失败"), std::string::npos) << log.dump();
      // The game still stands on the ordinary save, so there is nothing to play on from or put
      // back; the next case overwrites the refused text in the store.
      continue;
    }
    // Play on: a day end, the board, the status panel.
    g.Cmd(R"({"cmd":"call","target":{"component":"OverDay"},"method":"OverThisDay"})");
    // As long as the first day end above, so that the whole change of day runs on the restored
    // values, including the save it writes.
    g.Advance(4.5);
    EXPECT_TRUE(g.Cmd(R"({"cmd":"state"})")["ok"].get<bool>());
    EXPECT_TRUE(g.Cmd(R"({"cmd":"screen"})")["ok"].get<bool>());
    // Back to the ordinary save for the next case.
    plat::Prefs::Get().Set("data", base);
    ASSERT_TRUE(sr->ReloadData());
  }
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
  std::vector<std::string> files;
  for (auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename().string());
  // Tests how the name begins, so side files that the store keeps next to `prefs.db` are allowed
  // too.
  for (auto& f : files) EXPECT_EQ(f.rfind("prefs.db", 0), 0u) << "the store is the only file written: " << f;
  // The store is shared by the process. It is switched to one in memory before the folder goes, so
  // that nothing later writes to files that have been removed.
  plat::Prefs::Use(std::make_unique<plat::MemoryPrefs>());
  fs::remove_all(dir);
}

// The driver answers everything it does not understand with an error that names the fault,
// and keeps running.
TEST(ReliabilitySecurity, TheDriverRejectsWhatItDoesNotUnderstand) {
  TestGame g;
  g.Boot();
  // Several numbers are chosen so that cutting them to 32 bits would give a usable value:
  // 4294967397 is 2^32 + 101 and would enter event 101, and 4294967297 would become 1. They show
  // that the range is checked before the number is narrowed.
  struct Case {
    std::string line;
    const char* error;  // part of the error text
  } cases[] = {
      {"", "malformed command"},
      {"{", "malformed command"},
      {"{\"cmd\":\"state\"} trailing", "malformed command"},
      {std::string(100000, '[') + std::string(100000, ']'), "nested more than 64 levels deep"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"buffs":)" + std::string(100000, '[') +
           std::string(100000, ']') + "}}",
       "nested more than 64 levels deep"},
      {"[]", "a command is a JSON object"},
      {"42", "a command is a JSON object"},
      {"\"state\"", "a command is a JSON object"},
      {"{}", "missing \"cmd\""},
      {R"({"cmd":1})", "\"cmd\" must be a text"},
      {R"({"cmd":"explode"})", "unknown command \"explode\""},
      {R"({"cmd":"call"})", "missing \"target\""},
      {R"({"cmd":"call","target":"Events","method":"GenEvents"})", "\"target\" must be an object"},
      {R"({"cmd":"call","target":{"file":"/etc/passwd"},"method":"GenEvents"})", "unknown target key \"file\""},
      {R"({"cmd":"call","target":{"component":"Nope"},"method":"GenEvents"})", "unknown component Nope"},
      {R"({"cmd":"call","target":{"component":"Events"}})", "missing \"method\""},
      {R"({"cmd":"call","target":{"component":"Events"},"method":"system"})", "unknown operation system"},
      {R"({"cmd":"call","target":{"component":"Events"},"method":"EnterEvent","args":[]})", "takes 1 argument"},
      {R"({"cmd":"call","target":{"component":"Events"},"method":"EnterEvent","args":"101"})",
       "\"args\" must be a list"},
      {R"({"cmd":"call","target":{"component":"Events"},"method":"EnterEvent","args":["../x"]})", "Events.EnterEvent"},
      {R"({"cmd":"call","target":{"component":"EventController","index":-1},"method":"EnterEvent"})",
       "no EventController number -1"},
      {R"({"cmd":"call","target":{"component":"Events","index":1e30},"method":"GenEvents"})",
       "\"index\" must be an integer"},
      {R"({"cmd":"call","target":{"path":"../../etc/passwd"},"method":"Click"})", "no object at path ../../etc/passwd"},
      {R"({"cmd":"call","target":{"record":"Nope"},"method":"Row","args":[1]})", "unknown record Nope"},
      {R"({"cmd":"tap","text":"不存在的按钮"})", "no control labelled"},
      {R"({"cmd":"tap","text":5})", "\"text\" must be a text"},
      {R"({"cmd":"advance","seconds":-1})", "\"seconds\" must be a number"},
      {R"({"cmd":"advance","seconds":1e300})", "\"seconds\" must be a number"},
      {R"({"cmd":"advance","seconds":"1"})", "\"seconds\" must be a number"},
      {R"({"cmd":"frames","n":1.5})", "\"n\" must be an integer"},
      {R"({"cmd":"frames","n":-3})", "\"n\" must be an integer"},
      {R"({"cmd":"rng","values":["a"]})", "\"values\" must be a list of integers"},
      {R"({"cmd":"rng","values":5})", "\"values\" must be a list of integers"},
      // integers past 32 bits are refused, never wrapped (4294967301 is not 5, 2^64 - 1 is not -1)
      {R"({"cmd":"rng","values":[3,4294967301]})", "\"values\" must be a list of integers"},
      {R"({"cmd":"rng","values":[18446744073709551615]})", "entry 0 is 18446744073709551615"},
      {R"({"cmd":"rng","values":[-2147483649]})", "\"values\" must be a list of integers"},
      {R"({"cmd":"call","target":{"component":"Events","index":4294967296},"method":"GenEvents"})",
       "\"index\" must be an integer"},
      {R"({"cmd":"frames","n":4294967297})", "\"n\" must be an integer"},
      {R"({"cmd":"frames","n":18446744073709551615})", "\"n\" must be an integer"},
      {R"({"cmd":"call","target":{"record":"LoadEventData"},"method":"Row","args":[4294967297]})", "Row takes an id"},
      {R"({"cmd":"call","target":{"component":"Record"},"method":"GetRandomInListByWeight","args":[[[1,4294967296]]]})",
       "pairs of 32-bit integers"},
      {R"({"cmd":"call","target":{"component":"Events"},"method":"EnterEvent","args":[4294967397]})",
       "Events.EnterEvent"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"day":4294967297}})", "integer out of range"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"day":18446744073709551615}})",
       "integer out of range"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"backpack":{"foodCount":4294967301}}})",
       "count of foodCount must be a 32-bit integer"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"nope":1}})",
       "unknown field PlayerAttribute.nope"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"day":"../x"}})", "PlayerAttribute.day"},
      {R"({"cmd":"set","target":{"record":"PlayerAttribute"},"fields":[1]})", "\"fields\" must be an object"},
      {R"({"cmd":"get","target":{}})", "target names no component, record or object"},
      {R"({"cmd":"prefs","op":"drop","key":"data"})", "unknown prefs op \"drop\""},
      {R"({"cmd":"prefs","op":"get"})", "missing \"key\""},
      {R"({"cmd":"prefs","op":"set","key":"data","value":7})", "\"value\" must be a text"},
      {R"({"cmd":"key"})", "missing \"key\""},
  };
  // Taken before the first case, because some of them try to set this very field.
  const std::string dayBefore = g.State()["survivor"]["day"].dump();
  for (const Case& c : cases) {
    // Shortened, since the deeply nested lines are over 200000 characters long and would flood the
    // output of a failing test.
    SCOPED_TRACE(c.line.substr(0, 120));
    json a = g.Cmd(c.line);
    ASSERT_TRUE(a.is_object());
    EXPECT_FALSE(a["ok"].get<bool>());
    std::string err = a.value("error", "");
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    // Searching at position 0 tests only the beginning. The reply has to name the fault in the
    // command, so an internal error does not pass even if its text happens to contain the expected
    // words.
    EXPECT_EQ(err.rfind("internal error", 0), std::string::npos) << err;
  }
  EXPECT_EQ(g.State()["survivor"]["day"].dump(), dayBefore) << "nothing rejected changed the game";
  // One of the refused lists starts with a good value, 3, before 4294967301. An empty queue shows
  // that the whole list is checked before anything is queued.
  EXPECT_EQ(g.State()["rng"], json::array()) << "a refused list queues none of its values";
  EXPECT_TRUE(g.Cmd(R"({"cmd":"state"})")["ok"].get<bool>()) << "the driver keeps running";
}
