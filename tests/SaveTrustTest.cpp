// Trusting the saved game: saves the store refused are told, the store is read only when needed,
// what play needs beyond the saved record comes back, content updates and broken saves do not
// end a game, and a save travels as a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "DriverTestUtil.h"
#include "ViewTestUtil.h"
#include "day/SaveAndReload.h"
#include "events/Events.h"
#include "facilities/Facility.h"
#include "facilities/Trap.h"
#include "journal/Record.h"
#include "platform/Scene.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ojson = nlohmann::ordered_json;
using views::MustTap;
using views::Scale;

namespace {

const char* kSave = R"({"cmd":"call","target":{"tag":"Canvas","component":"SaveAndReload"},"method":"SaveData"})";
const char* kReload = R"({"cmd":"call","target":{"tag":"Canvas","component":"SaveAndReload"},"method":"ReloadData"})";
const char* kEndDay = R"({"cmd":"call","target":{"component":"OverDay"},"method":"OverThisDay"})";

// Root writes through any file mode, so when the tests run as root a game that must meet a
// read-only save as a player does gives up that power first. It stays root without the
// capabilities that pass file modes by, which reaches the build wherever it was cloned; where
// the system does not let it drop them, it runs as the unprivileged user instead, which needs
// every folder on the way to the build open to all.
enum class AsPlayer { Already, WithoutOverride, Nobody };

bool DropFileModeOverride() {
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
  return true;
}

AsPlayer HowToPlayAsPlayer() {
  static const AsPlayer how = [] {
    if (geteuid() != 0) return AsPlayer::Already;
    const pid_t pid = fork();
    if (pid == 0) _exit(DropFileModeOverride() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? AsPlayer::WithoutOverride : AsPlayer::Nobody;
  }();
  return how;
}

// A folder of its own for each test, open to the user the fault tests run the game as.
struct TempDir {
  fs::path dir;
  explicit TempDir(const std::string& name) {
    dir = fs::temp_directory_path() / ("holdout-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    chmod(dir.c_str(), 0755);
    if (HowToPlayAsPlayer() == AsPlayer::Nobody && chown(dir.c_str(), 65534, 65534) != 0)
      ADD_FAILURE() << "chown " << dir;
  }
  ~TempDir() {
    chmod(dir.c_str(), 0755);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string operator/(const std::string& f) const { return (dir / f).string(); }
};

// A memory store that counts its reads and can be made to fail, as a store on a locked or
// full disk fails.
class FaultyPrefs : public plat::MemoryPrefs {
 public:
  int reads = 0;
  plat::PrefFault readFault = plat::PrefFault::None, writeFault = plat::PrefFault::None;

 protected:
  plat::PrefRead Load(const std::string& key) override {
    ++reads;
    if (readFault != plat::PrefFault::None) return {std::nullopt, {readFault, "test store: refused"}};
    return MemoryPrefs::Load(key);
  }
  plat::PrefError Commit(const Changes& changes) override {
    if (writeFault != plat::PrefFault::None) return {writeFault, "test store: refused"};
    return MemoryPrefs::Commit(changes);
  }
};

FaultyPrefs& UseFaulty() {
  auto store = std::make_unique<FaultyPrefs>();
  FaultyPrefs& ref = *store;
  plat::Prefs::Use(std::move(store));
  return ref;
}

// Day 1 of a new game on the fixture tables, in the game view, with random sickness off.
void StartDay1(TestGame& g) {
  views::StartDay1(g);
  g.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
}

void EndDay(TestGame& g) {
  g.Cmd(kEndDay);
  g.Advance(4.5);
}

bool LogHas(const json& lines, const std::string& what) {
  for (auto& l : lines)
    if (l.get<std::string>().find(what) != std::string::npos) return true;
  return false;
}

// The value under a key of an SQLite store, read as the next start of the game would.
std::optional<std::string> StoredIn(const std::string& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW)
        out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

int StoredDay(const std::string& file) {
  auto text = StoredIn(file, "data");
  return text ? json::parse(*text)["day"].get<int>() : 0;
}

// A second connection to the store holding the lock a writer holds mid-transaction: nobody
// else can read or write until it lets go.
struct ExclusiveLock {
  sqlite3* db = nullptr;
  explicit ExclusiveLock(const std::string& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  void Release() {
    if (!db) return;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
  ~ExclusiveLock() { Release(); }
};

// The game as its own process, answering driver commands one line at a time. Started without
// root's power over file modes when asked (see HowToPlayAsPlayer), and with a limit on the size
// of the files it may grow when asked (a full disk).
class GameProcess {
 public:
  GameProcess(const std::vector<std::string>& args, bool unprivileged, rlim_t fileLimit = RLIM_INFINITY) {
    const AsPlayer how = unprivileged ? HowToPlayAsPlayer() : AsPlayer::Already;
    signal(SIGPIPE, SIG_IGN);  // a game that ended early fails the test's checks instead of ending it
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      close(in[1]);
      close(out[0]);
      if (how == AsPlayer::WithoutOverride && !DropFileModeOverride()) _exit(126);
      if (how == AsPlayer::Nobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
      if (fileLimit != RLIM_INFINITY) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of ending the game
        rlimit lim{fileLimit, fileLimit};
        setrlimit(RLIMIT_FSIZE, &lim);
      }
      std::vector<char*> argv{const_cast<char*>(HOLDOUT_BINARY)};
      for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(HOLDOUT_BINARY, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~GameProcess() {
    if (to_) fclose(to_);
    if (from_) fclose(from_);
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
  }
  json Cmd(const std::string& line) {
    std::fprintf(to_, "%s\n", line.c_str());
    std::fflush(to_);
    std::string answer;
    int c;
    while ((c = std::fgetc(from_)) != EOF && c != '\n') answer.push_back(static_cast<char>(c));
    json j = json::parse(answer, nullptr, false);
    return j.is_discarded() ? json{{"ok", false}, {"error", "no answer: " + answer}} : j;
  }
  json Cmd(const char* line) { return Cmd(std::string(line)); }
  json Cmd(const json& cmd) { return Cmd(cmd.dump()); }
  json State() { return Cmd(R"({"cmd":"state"})")["state"]; }
  void Advance(double s) { Cmd(json{{"cmd", "advance"}, {"seconds", s}}); }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

std::vector<std::string> DriverArgs(const std::string& prefs) {
  return {"--headless", "--driver", "--assets", HOLDOUT_SOURCE_ASSETS, "--data", FixturePath("dayend"), "--prefs",
          prefs,        "--seed",   "1"};
}

// A store holding a save of day 2 of a fixture game, made in this process.
void MakeDay2Store(const std::string& prefs) {
  TestGame g;
  g.opts.prefs = prefs;
  g.Boot(FixturePath("dayend"));
  StartDay1(g);
  EndDay(g);
  ASSERT_EQ(StoredDay(prefs), 2);
  plat::Prefs::Use(std::make_unique<plat::MemoryPrefs>());
}

// Continues the stored game in another process.
void ContinueSaved(GameProcess& p) {
  p.Cmd(R"({"cmd":"prefs","op":"get","key":"data"})");
  p.Cmd(R"({"cmd":"call","target":{"component":"MenuController"},"method":"ConinueGame"})");
  p.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
  p.Advance(0.5);
}

}  // namespace

// The store refuses the day end's save: the player is told at once and by a mark that stays, the
// game plays on, the log says why, and the stored save is the old one until a later save works.
TEST(SaveTrust, ASaveTheStoreRefusedIsReportedAndTheNextDayEndTriesAgain) {
  struct Case {
    const char* name;
    const char* toast;   // the reason the toast gives
    const char* logged;  // part of the log line
    bool unprivileged;
    rlim_t fileLimit;
    std::function<void(const TempDir&)> fault, mend;
  } cases[] = {
      {"a read-only file", "存档文件不能写入", "readonly", true, RLIM_INFINITY,
       [](const TempDir& t) { chmod((t / "prefs.db").c_str(), 0444); },
       [](const TempDir& t) { chmod((t / "prefs.db").c_str(), 0666); }},
      {"a read-only folder", "存档文件不能写入", "prefs.db", true, RLIM_INFINITY,
       [](const TempDir& t) {
         chmod((t / "prefs.db").c_str(), 0666);
         chmod(t.dir.c_str(), 0555);
       },
       [](const TempDir& t) { chmod(t.dir.c_str(), 0777); }},
      // Past the limit a write stops short, as on a disk that has filled up.
      {"a full disk", "磁盘已满或无法写入", "prefs.db", false, 64 * 1024 + 512, [](const TempDir&) {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t("refused");
    const std::string prefs = t / "prefs.db";
    MakeDay2Store(prefs);
    c.fault(t);
    GameProcess p(DriverArgs(prefs), c.unprivileged, c.fileLimit);
    ContinueSaved(p);
    ASSERT_EQ(p.State()["survivor"]["day"], 2) << "the saved game continues";
    // A save that cannot fit in what the disk has left.
    if (c.fileLimit != RLIM_INFINITY)
      p.Cmd(json{{"cmd", "set"},
                 {"target", {{"record", "PlayerAttribute"}}},
                 {"fields", {{"buffs", std::vector<int>(30000, 2001)}}}});
    p.Cmd(R"({"cmd":"log"})");
    p.Cmd(kEndDay);
    p.Advance(4.2);
    json st = p.State();
    EXPECT_EQ(st["toast"]["text"], std::string("保存失败：") + c.toast);
    EXPECT_EQ(st["saveError"], c.toast);
    EXPECT_EQ(st["save"], true) << "the old save is still there";
    EXPECT_TRUE(p.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/SaveMark"}})")["object"]["active"].get<bool>());
    json log = p.Cmd(R"({"cmd":"log"})")["lines"];
    EXPECT_FALSE(LogHas(log, "存档成功")) << log.dump();
    EXPECT_TRUE(LogHas(log, std::string("存档失败：") + c.toast)) << log.dump();
    EXPECT_TRUE(LogHas(log, c.logged)) << log.dump();
    EXPECT_EQ(StoredDay(prefs), 2) << "the stored save is the old one, whole";
    // The game plays on: day 3 is on the screen and its controls answer.
    EXPECT_EQ(st["survivor"]["day"], 3);
    EXPECT_EQ(st["status"]["labels"]["CurrentDay"], "第3天");
    EXPECT_FALSE(p.Cmd(R"({"cmd":"screen"})")["controls"].empty());
    p.Advance(3.0);
    EXPECT_TRUE(p.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/SaveMark"}})")["object"]["active"].get<bool>())
        << "the mark stays after the toast has gone";
    if (!c.mend) continue;
    c.mend(t);
    p.Cmd(kEndDay);
    p.Advance(4.2);
    st = p.State();
    EXPECT_EQ(st["toast"]["text"], "已自动保存");
    EXPECT_EQ(st["saveError"], nullptr);
    EXPECT_FALSE(
        p.Cmd(R"({"cmd":"get","target":{"path":"Canvas/GameView/SaveMark"}})")["object"]["active"].get<bool>());
    EXPECT_EQ(StoredDay(prefs), 4) << "the next day end saved";
  }
}

TEST(SaveTrust, ASaveWhileAnotherProgramHoldsTheStoreIsReportedAndRetried) {
  TempDir t("locked");
  const std::string prefs = t / "prefs.db";
  TestGame g;
  g.opts.prefs = prefs;
  g.Boot(FixturePath("dayend"));
  StartDay1(g);
  EndDay(g);
  ASSERT_EQ(StoredDay(prefs), 2);
  {
    ExclusiveLock lock(prefs);
    g.Cmd(R"({"cmd":"log"})");
    EndDay(g);
    json st = g.State();
    EXPECT_EQ(st["toast"]["text"], "保存失败：存档被另一个程序占用");
    EXPECT_EQ(st["saveError"], "存档被另一个程序占用");
    EXPECT_TRUE(views::Active(g, "Canvas/GameView/SaveMark"));
    json log = g.Cmd(R"({"cmd":"log"})")["lines"];
    EXPECT_TRUE(LogHas(log, "database is locked")) << log.dump();
    EXPECT_FALSE(LogHas(log, "存档成功")) << log.dump();
    // The mark tells why when tapped, after the day end's toast has gone and the day's event.
    g.Advance(3.0);
    g.Cmd(R"({"cmd":"call","target":{"path":"Canvas/GameView/PanelBG"},"method":"Click"})");
    MustTap(g, "未保存");
    EXPECT_EQ(g.State()["toast"]["text"], "保存失败：存档被另一个程序占用");
  }
  EXPECT_EQ(StoredDay(prefs), 2);
  EndDay(g);
  EXPECT_EQ(g.State()["toast"]["text"], "已自动保存");
  EXPECT_FALSE(views::Active(g, "Canvas/GameView/SaveMark"));
  EXPECT_EQ(StoredDay(prefs), 4);
  plat::Prefs::Use(std::make_unique<plat::MemoryPrefs>());
}

// The menu reads the store when it starts, after a write and when it comes back, never per frame.
TEST(SaveTrust, TheMenuDoesNotReadTheStoreEveryFrame) {
  TestGame g;
  g.Boot(FixturePath("dayend"));
  FaultyPrefs& store = UseFaulty();
  g.Advance(0.1);  // another store: read once
  store.reads = 0;
  g.Advance(2.0);
  EXPECT_EQ(store.reads, 0) << "idle on the menu";
  EXPECT_FALSE(views::Active(g, "Canvas/MenuView/Continue"));
  // A write is seen without reading, and the control follows it.
  g.Cmd(R"({"cmd":"prefs","op":"set","key":"data","value":"{}"})");
  g.Advance(0.5);
  EXPECT_TRUE(views::Active(g, "Canvas/MenuView/Continue"));
  // Back from a game: one read when the menu comes back, none after.
  g.scene().Find("Canvas/MenuView")->SetScale(0.f);
  g.Advance(0.5);
  store.reads = 0;
  g.scene().Find("Canvas/MenuView")->SetScale(1.f);
  g.Advance(2.0);
  EXPECT_EQ(store.reads, 1);
}

// While the store cannot be read, the menu acts as if a save were there: the new game still asks
// first, and 继续 says why it cannot go on.
TEST(SaveTrust, ALockedStoreAtTheMenuStillGuardsTheSave) {
  TempDir t("menu-locked");
  const std::string prefs = t / "prefs.db";
  MakeDay2Store(prefs);
  ExclusiveLock lock(prefs);
  TestGame g;
  g.opts.prefs = prefs;
  g.Boot(FixturePath("dayend"));  // the store opens though another program holds it
  g.Advance(0.1);
  EXPECT_TRUE(views::Active(g, "Canvas/MenuView/Continue"));
  EXPECT_EQ(g.State()["save"], true);
  MustTap(g, "继续");
  EXPECT_EQ(g.State()["toast"]["text"], "无法继续：存档被另一个程序占用");
  EXPECT_EQ(Scale(g, "Canvas/MenuView"), 1.f);
  EXPECT_EQ(Scale(g, "Canvas/GameView"), 0.f);
  for (const char* control : {"新的生活", "选择剧本"}) {
    SCOPED_TRACE(control);
    MustTap(g, control);
    json views = g.State()["views"];
    EXPECT_NE(
        std::find(views.begin(), views.end(), control == std::string("新的生活") ? "NewGamePanel" : "NewJubenPanel"),
        views.end())
        << views.dump();
    EXPECT_EQ(Scale(g, "Canvas/PlayerSelect"), 0.f);
    EXPECT_EQ(Scale(g, "Canvas/StorySelect"), 0.f);
    MustTap(g, "取消");
  }
  // Once the other program lets go, 继续 goes on with the game.
  lock.Release();
  MustTap(g, "继续");
  EXPECT_EQ(Scale(g, "Canvas/GameView"), 1.f);
  EXPECT_EQ(g.State()["survivor"]["day"], 2);
  plat::Prefs::Use(std::make_unique<plat::MemoryPrefs>());
}

TEST(SaveTrust, AStoreThatCannotBeOpenedIsExplainedAtStartUp) {
  TempDir t("open");
  std::ofstream(t / "not-a-store.db") << std::string(4096, 'x');
  fs::create_directories(t / "a-folder.db");
  struct Case {
    std::string file;
    const char* reason;
  } cases[] = {
      {t / "missing/prefs.db", "does not exist"},
      {t / "not-a-store.db", "is not a saved-game store: "},
      {t / "a-folder.db", "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ResetProcessState();
    Game game;
    GameOptions opts;
    opts.assets = HOLDOUT_SOURCE_ASSETS;
    opts.headless = opts.driver = true;
    opts.prefs = c.file;
    std::vector<std::string> msgs;
    int status = 0;
    EXPECT_FALSE(game.Boot(opts, msgs, status));
    EXPECT_EQ(status, 2);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_NE(msgs[0].find(c.file), std::string::npos) << msgs[0];
    EXPECT_NE(msgs[0].find(c.reason), std::string::npos) << msgs[0];
  }
}

// The trap's chance and the journal's once-only entries live in the second key: continuing puts
// them back, a new game starts them over.
TEST(SaveTrust, TrapChanceAndOnceOnlyJournalEntriesSurviveAContinueAndResetForANewGame) {
  TempDir t("extra");
  const std::string prefs = t / "prefs.db";
  {
    TestGame g;
    g.opts.prefs = prefs;
    g.Boot(FixturePath("dayend"));
    StartDay1(g);
    auto* trap = g.scene().FindComponent<Trap>();
    trap->state = 1;
    trap->probability = 40;
    g.scene().FindComponent<Record>()->repeatRecordIds = {1, 5};
    ASSERT_TRUE(g.Cmd(kSave)["result"].get<bool>());
    json extra = json::parse(*StoredIn(prefs, "dataExtra"));
    EXPECT_EQ(extra, json({{"trapProbability", 40}, {"repeatRecordIds", {1, 5}}, {"diary", json::array()}}));
    EXPECT_EQ(json::parse(*StoredIn(prefs, "data")).size(), 46u) << "the saved record keeps its own keys only";
  }
  TestGame g;  // a new start of the game
  g.opts.prefs = prefs;
  g.Boot(FixturePath("dayend"));
  MustTap(g, "继续");
  EXPECT_EQ(g.scene().FindComponent<Trap>()->probability, 40);
  EXPECT_EQ(g.scene().FindComponent<Record>()->repeatRecordIds, std::vector<int>({1, 5}));
  g.Cmd(R"({"cmd":"call","target":{"tag":"Canvas","component":"SaveAndReload"},"method":"InitData"})");
  EXPECT_EQ(g.scene().FindComponent<Trap>()->probability, 0) << "the scene's value";
  EXPECT_TRUE(g.scene().FindComponent<Record>()->repeatRecordIds.empty());
  EXPECT_FALSE(StoredIn(prefs, "dataExtra")) << "the new-game reset deletes the companion with the save";
  plat::Prefs::Use(std::make_unique<plat::MemoryPrefs>());
}

// A whole game on the shipped content, continued from a fresh start of the game every day, plays
// as one never interrupted: no once-only journal entry comes twice, the trap's chance goes on.
TEST(SaveTrust, AGameContinuedEveryDayNeverRepeatsAOnceOnlyEntryAndKeepsTheTrapsChance) {
  TempDir t("continued");
  const std::string prefs = t / "prefs.db";
  const int kDays = 20;
  std::vector<int> drawn;
  int probability = 0;
  for (int day = 1; day <= kDays; ++day) {
    TestGame g;
    g.opts.prefs = prefs;
    g.opts.seed = static_cast<uint64_t>(day);
    g.Boot();
    auto* trap = g.scene().FindComponent<Trap>();
    if (day == 1) {
      StartDay1(g);
      g.scene().Find("Canvas/GameView/Shelter/Trap")->GetComponent<Facility>()->facilityLevel = 1;
      trap->Refresh();
      trap->state = 1;
    } else {
      MustTap(g, "继续");
      ASSERT_EQ(g.State()["survivor"]["day"], day);
      EXPECT_EQ(trap->probability, probability) << "day " << day;
      g.Cmd(R"({"cmd":"set","target":{"component":"OverDay"},"fields":{"sickPro":0}})");
    }
    // Keep the survivor alive and the trap set; only the day ends move the journal.
    views::SetSurvivor(g, {{"backpack", {{"foodCount", 9}, {"waterCount", 9}}},
                           {"hungry", 0},
                           {"thirsty", 0},
                           {"sick", 0},
                           {"injured", 0},
                           {"hasWounded", false}});
    if (trap->state == 3) trap->state = 1, trap->probability = 0;
    EndDay(g);
    ASSERT_EQ(g.State()["survivor"]["day"], day + 1);
    drawn.push_back(g.scene().FindComponent<Record>()->recordId);
    probability = trap->probability;
  }
  std::map<int, int> times;
  for (int id : drawn)
    if (id != 0) ++times[id];
  for (auto& [id, n] : times) {
    auto& row = LoadRecordData::getInstance().dbDictionary.find(id)->second;
    if (row.repeatable == 0) { EXPECT_EQ(n, 1) << "once-only entry " << id << " drawn " << n << " times"; }
  }
  EXPECT_GT(times.size(), 10u) << "entries were drawn";
  plat::Prefs::Use(std::make_unique<plat::MemoryPrefs>());
}

TEST(SaveTrust, ASaveWithoutTheSecondKeyStillLoads) {
  TestGame g;
  g.Boot(FixturePath("dayend"));
  StartDay1(g);
  EndDay(g);
  auto* trap = g.scene().FindComponent<Trap>();
  trap->probability = 30;
  g.scene().FindComponent<Record>()->repeatRecordIds = {1};
  g.Cmd(R"({"cmd":"prefs","op":"delete","key":"dataExtra"})");
  g.Cmd(R"({"cmd":"log"})");
  EXPECT_TRUE(g.Cmd(kReload)["result"].get<bool>());
  EXPECT_TRUE(LogHas(g.Cmd(R"({"cmd":"log"})")["lines"], "存档里没有 dataExtra"));
  EXPECT_EQ(trap->probability, 0) << "as a new game has it";
  EXPECT_TRUE(g.scene().FindComponent<Record>()->repeatRecordIds.empty());
  EndDay(g);
  EXPECT_EQ(g.State()["survivor"]["day"], 3);
}

// A content update removed events and a journal entry that a save names: the save loads as it
// was stored, only the card and the entries of the missing ones are skipped (one log line each).
TEST(SaveTrust, ASaveNamingEventsTheTablesNoLongerHoldLoadsAndPlays) {
  TestGame g;
  g.Boot(FixturePath("dayend"));
  StartDay1(g);
  EndDay(g);
  ojson d = ojson::parse(*plat::Prefs::Get().Get("data"));
  d["events"] = {101, 999, 102};
  d["postEventsId"] = {998, 201};
  d["postEventsDay"] = {3, 4};
  d["repeatEventIds"] = {997, 201};
  d["endEventIds"] = {996};
  d["openEvents"] = {995, 101};
  d["openPostEvent"] = {994};
  d["firstEventId"] = 993;
  d["recordId"] = 992;
  g.Cmd(json{{"cmd", "prefs"}, {"op", "set"}, {"key", "data"}, {"value", d.dump(4)}});
  g.Cmd(R"({"cmd":"log"})");
  ASSERT_TRUE(g.Cmd(kReload)["result"].get<bool>());
  json log = g.Cmd(R"({"cmd":"log"})")["lines"];
  int skipped = 0;
  for (auto& l : log) skipped += l.get<std::string>().find("999") != std::string::npos;
  EXPECT_EQ(skipped, 1) << log.dump();
  EXPECT_TRUE(LogHas(log, "no event 993 to enter")) << log.dump();
  EXPECT_TRUE(LogHas(log, "entry 992 does not exist")) << log.dump();
  json board = g.State()["board"];
  std::vector<int> cards;
  for (auto& c : board["cards"]) cards.push_back(c["eventId"]);
  EXPECT_EQ(cards, std::vector<int>({101, 102}));
  EXPECT_EQ(board["repeatEventIds"], json({997, 201}));
  EXPECT_EQ(board["endEventIds"], json({996}));
  EXPECT_EQ(board["openEvents"], json({995, 101}));
  EXPECT_EQ(board["openPostEvents"], json({994}));
  EXPECT_EQ(board["postEvents"], json({{3, 998}, {4, 201}}));
  EXPECT_EQ(board["firstEventId"], 993);
  // And the game plays on: the day whose scheduled first event is gone, then the next.
  for (int day : {3, 4}) {
    EndDay(g);
    EXPECT_EQ(g.State()["survivor"]["day"], day);
    EXPECT_EQ(g.State()["toast"]["text"], "已自动保存");
  }
}

// The backup is the replaced save as a file, exactly as reading it and writing it out again gives it:
// the save this run wrote last, and one put in the store from outside (written compactly).
TEST(SaveTrust, TheBackupIsTheReplacedSaveAsAFile) {
  for (bool fromOutside : {false, true}) {
    SCOPED_TRACE(fromOutside ? "a save from outside" : "the save this run wrote");
    TestGame g;
    g.Boot(FixturePath("dayend"));
    StartDay1(g);
    EndDay(g);
    EndDay(g);
    auto& store = plat::Prefs::Get();
    if (fromOutside) {
      store.Set("data", ojson::parse(*store.Get("data")).dump());
      store.Set("dataExtra", ojson::parse(*store.Get("dataExtra")).dump());
      ASSERT_FALSE(store.Flush());
    }
    ojson want = ojson::object();
    want["game"] = "holdout";
    want["version"] = 1;
    want["data"] = ojson::parse(*store.Get("data"));
    want["dataExtra"] = ojson::parse(*store.Get("dataExtra"));
    ASSERT_FALSE(want["dataExtra"]["diary"].empty()) << "the companion carries the diary's lines";
    EndDay(g);
    ASSERT_EQ(g.State()["survivor"]["day"], 4);
    EXPECT_EQ(*store.Get("dataBackup"), want.dump(4));
  }
}

TEST(SaveTrust, ContinueOffersTheBackupWhenTheSaveCannotBeRead) {
  TestGame g;
  g.Boot(FixturePath("dayend"));
  StartDay1(g);
  EndDay(g);
  EXPECT_FALSE(plat::Prefs::Get().Has("dataBackup")) << "no save before the first";
  EndDay(g);
  ASSERT_EQ(g.State()["survivor"]["day"], 3);
  json backup = json::parse(*plat::Prefs::Get().Get("dataBackup"));
  EXPECT_EQ(backup["data"]["day"], 2) << "the save the day end replaced";
  EXPECT_TRUE(backup.contains("dataExtra"));

  g.Cmd(R"({"cmd":"call","target":{"component":"Exit"},"method":"ExitGame"})");
  g.Advance(0.5);
  g.Cmd(R"({"cmd":"prefs","op":"set","key":"data","value":"{\"gameMode\": 1, \"day\":"})");
  g.Advance(0.1);
  MustTap(g, "继续");
  EXPECT_EQ(Scale(g, "Canvas/BackupPanel"), 1.f);
  std::string question = views::Object(g, "Canvas/BackupPanel/Box/Question")["text"];
  EXPECT_NE(question.find("不是有效的JSON"), std::string::npos) << question;
  EXPECT_NE(question.find("第2天"), std::string::npos) << question;
  MustTap(g, "取消");
  EXPECT_EQ(Scale(g, "Canvas/BackupPanel"), 0.f);
  EXPECT_EQ(Scale(g, "Canvas/MenuView"), 1.f);
  MustTap(g, "继续");
  MustTap(g, "读取备份");
  EXPECT_EQ(Scale(g, "Canvas/BackupPanel"), 0.f);
  EXPECT_EQ(Scale(g, "Canvas/GameView"), 1.f);
  EXPECT_EQ(g.State()["survivor"]["day"], 2);
  EXPECT_EQ(g.State()["music"], json::array({"GameBGM"}));

  // Without a backup the toast says why.
  g.Cmd(R"({"cmd":"call","target":{"component":"Exit"},"method":"ExitGame"})");
  g.Advance(0.5);
  g.Cmd(R"({"cmd":"prefs","op":"delete","key":"dataBackup"})");
  g.Advance(0.1);
  MustTap(g, "继续");
  EXPECT_EQ(Scale(g, "Canvas/BackupPanel"), 0.f);
  EXPECT_EQ(g.State()["toast"]["text"], "存档无法读取：不是有效的JSON");
}

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun Holdout(const std::string& args) {
  ToolRun r;
  std::string cmd = std::string(HOLDOUT_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::map<std::string, std::string> Everything(const std::string& file) {
  std::map<std::string, std::string> all;
  for (const char* key : {"data", "dataExtra", "dataBackup"})
    if (auto v = StoredIn(file, key)) all[key] = *v;
  return all;
}

}  // namespace

TEST(SaveTrust, SaveExportAndImportOnTheCommandLine) {
  TempDir t("cli");
  const std::string from = t / "from.db", to = t / "to.db", file = t / "save.json";
  MakeDay2Store(from);
  const std::string opts = " --assets " + std::string(HOLDOUT_SOURCE_ASSETS) + " --data " + FixturePath("dayend");
  ToolRun r = Holdout("save export " + file + " --prefs " + from + opts);
  ASSERT_EQ(r.status, 0) << r.out;
  json exported = json::parse(std::ifstream(file));
  EXPECT_EQ(exported["game"], "holdout");
  EXPECT_EQ(exported["version"], 1);
  EXPECT_EQ(exported["data"], json::parse(*StoredIn(from, "data")));
  EXPECT_EQ(exported["dataExtra"], json::parse(*StoredIn(from, "dataExtra")));

  r = Holdout("save import " + file + " --prefs " + to + opts);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("imported day 2"), std::string::npos) << r.out;
  EXPECT_EQ(StoredIn(to, "data"), StoredIn(from, "data"));
  EXPECT_EQ(StoredIn(to, "dataExtra"), StoredIn(from, "dataExtra"));

  // What cannot be played is refused with the reason, and the store is left as it was.
  ojson good = ojson::parse(std::ifstream(file));
  auto with = [&](std::function<void(ojson&)> edit) {
    ojson j = good;
    edit(j);
    return j.dump(2);
  };
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"not JSON", "{\"data\": ", "不是有效的JSON"},
      {"not a save", "[1, 2]", "存档不是一个对象"},
      {"another game's file", with([](ojson& j) { j["game"] = "other"; }), "这不是坚守的存档文件"},
      {"a newer game's file", with([](ojson& j) { j["version"] = 2; }), "更新的游戏"},
      {"no record", with([](ojson& j) { j.erase("data"); }), "没有 data"},
      {"a key missing", with([](ojson& j) { j["data"].erase("day"); }), "缺少键 day"},
      {"a day out of range", with([](ojson& j) { j["data"]["day"] = 0; }), "day 超出范围"},
      {"an unknown survivor", with([](ojson& j) { j["data"]["playerId"] = 99; }), "playerId 99"},
      {"a broken companion", with([](ojson& j) { j["dataExtra"]["trapProbability"] = "x"; }), "trapProbability"},
      {"deep nesting", "{\"data\":" + std::string(5000, '[') + std::string(5000, ']') + "}", "嵌套太深"},
  };
  const auto before = Everything(to);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = t / "bad.json";
    std::ofstream(bad) << c.text;
    r = Holdout("save import " + bad + " --prefs " + to + opts);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    EXPECT_EQ(Everything(to), before);
  }
  r = Holdout("save import " + (t / "missing.json") + " --prefs " + to + opts);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("找不到存档文件"), std::string::npos) << r.out;
  EXPECT_EQ(Everything(to), before);
  // A bare saved-game record (the text of "data") is taken too, without a companion.
  std::ofstream(t / "bare.json") << *StoredIn(from, "data");
  r = Holdout("save import " + (t / "bare.json") + " --prefs " + to + opts);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(StoredIn(to, "dataExtra"));
  EXPECT_EQ(json::parse(*StoredIn(to, "dataBackup"))["data"], exported["data"]) << "the save it replaced";

  r = Holdout("save export " + file + " --prefs " + (t / "empty.db") + opts);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("没有存档"), std::string::npos) << r.out;
  EXPECT_EQ(Holdout("save").status, 2);
  EXPECT_EQ(Holdout("save copy x").status, 2);
}

// The same two actions from the about view: a file beside the store, toasts that say what happened.
TEST(SaveTrust, SaveExportAndImportInTheGame) {
  TempDir t("ingame");
  TestGame g;
  g.opts.prefs = t / "prefs.db";
  g.Boot(FixturePath("dayend"));
  const std::string file = t / "holdout-save.json";
  MustTap(g, "关于");
  MustTap(g, "导出存档");
  EXPECT_EQ(g.State()["toast"]["text"], "导出失败：没有存档");
  EXPECT_FALSE(fs::exists(file));
  MustTap(g, "导入存档");
  EXPECT_EQ(g.State()["toast"]["text"], "导入失败：找不到存档文件 " + file);
  MustTap(g, "返回");

  StartDay1(g);
  EndDay(g);
  g.Cmd(R"({"cmd":"call","target":{"component":"Exit"},"method":"ExitGame"})");
  g.Advance(0.5);
  MustTap(g, "关于");
  MustTap(g, "导出存档");
  EXPECT_EQ(g.State()["toast"]["text"], "存档已导出：" + file);
  ojson exported = ojson::parse(std::ifstream(file));
  EXPECT_EQ(exported["data"]["day"], 2);

  // Another device's file of a later day comes in and continues there.
  exported["data"]["day"] = 7;
  exported["dataExtra"]["trapProbability"] = 25;
  std::ofstream(file) << exported.dump(4);
  MustTap(g, "导入存档");
  EXPECT_EQ(g.State()["toast"]["text"], "已导入第7天的存档，点“继续”接着玩");
  MustTap(g, "返回");
  g.Advance(0.1);
  MustTap(g, "继续");
  EXPECT_EQ(g.State()["survivor"]["day"], 7);
  EXPECT_EQ(g.scene().FindComponent<Trap>()->probability, 25);

  // A broken file changes nothing.
  g.Cmd(R"({"cmd":"call","target":{"component":"Exit"},"method":"ExitGame"})");
  g.Advance(0.5);
  const std::string stored = *plat::Prefs::Get().Get("data");
  std::ofstream(file) << "{\"data\": {\"day\": 3}}";
  MustTap(g, "关于");
  MustTap(g, "导入存档");
  EXPECT_EQ(g.State()["toast"]["text"], "导入失败：缺少键 gameMode");
  EXPECT_EQ(*plat::Prefs::Get().Get("data"), stored);
  plat::Prefs::Use(std::make_unique<plat::MemoryPrefs>());
}
