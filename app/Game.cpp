// Booting the game and parsing the command line.
#include "Game.h"

#include <future>
#include <iostream>
#include <random>

#include "AssetsLookup.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "data/LoadPlayerData.h"
#include "data/LoadRecordData.h"
#include "data/TableCheck.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SaveFiles.h"
#include "platform/SceneLoader.h"
#include "platform/Settings.h"
#include "platform/headless/Headless.h"
#include "state/PlayerAttribute.h"

// Turns command-line words into GameOptions, then brings up the process-wide services and a scene
// that has run one step. ParseOptions fills the options; Boot then finds the assets, seeds the
// random source, opens the preference store, settles the language, checks the tables and loads the
// scene, in that order. Much of this state lives in singletons and statics rather than in Game, so
// ResetProcessState has to clear it before another game starts in the same process. Boot's
// failures travel as messages with exit status 2, which BootOrReport prints.
void ResetProcessState() {
  LoadEventData::getInstance().dbDictionary.clear();
  LoadChoiceData::getInstance().dbDictionary.clear();
  LoadRecordData::getInstance().dbDictionary.clear();
  LoadPlayerData::getInstance().dbDictionary.clear();
  PlayerAttribute::getInstance().InitAttribute();
  plat::Random::ClearQueue();
  plat::Input::Reset();
  plat::Audio::TakePlayed();
  plat::ClearLog();
  plat::Prefs::Use(std::make_unique<plat::MemoryPrefs>());
  plat::SaveFiles::Use(nullptr);
  plat::Settings::Reset();
}

bool ResolveAssets(GameOptions& opts, std::string& error) {
  if (opts.assets.empty()) opts.assets = FindAssets(ProcessAssetsPlaces(), error);
  return !opts.assets.empty();
}

bool Game::Boot(const GameOptions& options, std::vector<std::string>& messages, int& exitStatus) {
  // Kept before anything else, because ResolveAssets fills in this copy and DataDir reads the
  // folder back from it.
  opts_ = options;
  if (std::string why; !ResolveAssets(opts_, why)) {
    messages.push_back(why);
    exitStatus = 2;
    return false;
  }
  const GameOptions& opts = opts_;
  plat::Resources::SetRoot(opts.assets);
  plat::Resources::SetDataDir(opts.data);
  // A given seed of 0 still counts as a seed, since the optional tells it from none; without one
  // the seed comes from random_device.
  plat::Random::Seed(opts.seed ? *opts.seed : std::random_device{}());
  plat::Input::SetDevKeys(opts.dev || opts.driver);
  // An empty path leaves the preference store and the save files as the process already has them.
  if (!opts.prefs.empty()) {
    std::string why;
    auto store = plat::OpenSqlitePrefs(opts.prefs, &why);
    if (!store) {
      messages.push_back("holdout: cannot keep the saved game in " + opts.prefs + ": " + why);
      exitStatus = 2;
      return false;
    }
    plat::Prefs::Use(std::move(store));
    // The game's own export and import use a file beside the store.
    plat::SaveFiles::Use(plat::FolderSaveFiles(std::filesystem::absolute(opts.prefs).parent_path()));
  }
  // Runs without a window (the driver, tests, tools, screenshots) do not follow the locale of the
  // shell they run in: the same command shows the same texts everywhere.
  if (!opts.systemLanguage.empty())
    plat::Settings::SetSystemLanguage(plat::LanguageOf(opts.systemLanguage));
  else if (!opts.headless && opts.screenshot.empty())
    plat::Settings::SetSystemLanguage(plat::DesktopLanguage());
  plat::Settings::Load();
  // Comes after the load, so that the stored setting cannot replace the language asked for.
  if (!opts.lang.empty()) plat::Settings::UseLanguage(opts.lang);
  // Content that would break play stops the game here, with the checker's messages.
  std::future<std::vector<CheckMessage>> check;
  // checkTablesLater wins over checkTablesAlongside. The thread gets its own copy of the folder
  // path, so it reads nothing from this Game while the scene loads.
  if (opts.checkTablesAlongside && !opts.checkTablesLater)
    check = std::async(std::launch::async, [dir = DataDir()] { return ::CheckTables(dir); });
  else if (!opts.checkTablesLater && !CheckTables(messages, exitStatus))
    return false;
  scene_ = std::make_unique<plat::Scene>();
  plat::Scene::SetCurrent(scene_.get());
  // The canvas has its height before anything reads a position.
  scene_->SetScreen({static_cast<float>(opts.screenW), static_cast<float>(opts.screenH)}, opts.safe);
  auto errors = plat::SceneLoader::Load(*scene_, opts.scene);
  // Comes before the test of the loader's errors: get() waits for the checker, and when the check
  // fails the loader's messages are left out. The current-scene pointer is cleared before scene_
  // is freed, so it is not left pointing at a dead scene.
  if (check.valid() && !TablesPlayable(check.get(), messages, exitStatus)) {
    plat::Scene::SetCurrent(nullptr);
    scene_.reset();
    return false;
  }
  if (!errors.empty()) {
    messages = errors;
    exitStatus = 2;
    return false;
  }
  scene_->Tick(plat::headless::kStep);
  return true;
}

std::filesystem::path Game::DataDir() const { return opts_.data.empty() ? opts_.assets / "Data" : opts_.data; }

bool Game::TablesPlayable(const std::vector<CheckMessage>& found, std::vector<std::string>& messages, int& exitStatus) {
  // Missing clips are only logged in play; `holdout check` reports them.
  bool bad = false;
  // Goes through the whole list, so one run tells every error. exitStatus keeps its value when
  // there is none.
  for (auto& m : found) {
    if (m.warning) continue;
    bad = true;
    messages.push_back(FormatMessage(m));
  }
  if (bad) exitStatus = 2;
  return !bad;
}

bool Game::CheckTables(std::vector<std::string>& messages, int& exitStatus) const {
  // The :: is needed: the member of the same name hides the free function that does the checking.
  return TablesPlayable(::CheckTables(DataDir()), messages, exitStatus);
}

bool Game::BootOrReport(const GameOptions& options, int& exitStatus) {
  std::vector<std::string> messages;
  if (Boot(options, messages, exitStatus)) return true;
  for (auto& m : messages) std::cerr << m << '\n';
  return false;
}

bool ParseNumber(const std::string& text, uint64_t lo, uint64_t hi, uint64_t& out) {
  // UINT64_MAX has twenty digits; leading zeros count toward the length too.
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so v never wraps. With v at 1844674407370955161, a digit of 5
    // passes and gives exactly UINT64_MAX, while a 6 lowers the limit to 1844674407370955160 and
    // is refused.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

static bool ParseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  uint64_t pw, ph;
  // "390x844" splits into 390 and 844. A second x, as in "390x844x2", stays in the right half and
  // fails as a non-digit. w and h are written only once both halves are good.
  if (!ParseNumber(s.substr(0, x), 100, 16384, pw) || !ParseNumber(s.substr(x + 1), 100, 16384, ph)) return false;
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
  return true;
}

bool ParseOptions(const std::vector<std::string>& args, GameOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps i past the value, so the loop does not read it as an option. The next word is taken
    // whatever it looks like: "--scene --dev" makes "--dev" the scene name.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless")
      o.headless = true;
    else if (a == "--driver")
      o.driver = true;
    else if (a == "--dev")
      o.dev = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--assets") {
      if (!value(v)) return false;
      o.assets = v;
    } else if (a == "--data") {
      if (!value(v)) return false;
      o.data = v;
    } else if (a == "--prefs") {
      if (!value(v)) return false;
      o.prefs = v;
    } else if (a == "--scene") {
      if (!value(v)) return false;
      o.scene = v;
    } else if (a == "--font") {
      if (!value(v)) return false;
      o.font = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      o.screenshot = v;
    } else if (a == "--driver-script") {
      if (!value(v)) return false;
      o.driverScript = v;
    } else if (a == "--size" || a == "--window") {
      if (!value(v)) return false;
      if (!ParseSize(v, o.screenW, o.screenH)) {
        error = a + " wants WxH (100 to 16384 each), such as 390x844";
        return false;
      }
      o.screenGiven = true;
    } else if (a == "--lang") {
      if (!value(v)) return false;
      if (!plat::Locale::Known(v)) {
        error = "--lang wants zh or en, not " + v;
        return false;
      }
      o.lang = v;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      uint64_t seed;
      if (!ParseNumber(v, 0, UINT64_MAX, seed)) {
        error = "--seed wants a whole number from 0 to 18446744073709551615, not " + v;
        return false;
      }
      o.seed = seed;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}
