// Boots the game: options, content checks, the preference store, the scene and its first frame.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Scene.h"

struct CheckMessage;

struct GameOptions {
  std::filesystem::path assets;  // empty: looked up (AssetsLookup.h)
  std::filesystem::path data;    // folder holding the four tables instead of assets/Data
  std::string prefs;             // SQLite file of the preference store; empty = default for the mode
  std::optional<uint64_t> seed;
  // --lang zh|en: the language of this run, over the stored setting (which it leaves as it is).
  // Without it a window run starts in the desktop's language until the player chooses one.
  std::string lang;
  // The language the platform reports where it is not the desktop's locale (the browser's
  // navigator.language); a window run without it reads the desktop's.
  std::string systemLanguage;
  bool dev = false;  // developer keys
  bool headless = false;
  bool driver = false;
  std::string scene = "Scenes/main";
  // The screen's shape (--size): headless it only shapes the canvas and the screenshots; the
  // window opens at this size when it is given, else at 540x960.
  int screenW = 720, screenH = 1280;
  bool screenGiven = false;
  plat::Insets safe;  // the parts of the screen the system covers (the web page reads them)
  // The tables are checked by the caller (Game::CheckTables) once the first frame shows, instead of
  // before the scene loads: the web page, whose first frame would otherwise wait for the check.
  bool checkTablesLater = false;
  // The tables are checked on another thread while the scene loads, and the check's messages are
  // the ones told when it fails: runs whose log is not echoed (a screenshot), so the loader's lines
  // about tables that fail the check are never seen.
  bool checkTablesAlongside = false;
  // Desktop
  bool fullscreen = false;
  std::string font;
  std::string screenshot;    // write one frame to this PNG and exit
  std::string driverScript;  // driver commands to play before the screenshot
};

class Game {
 public:
  // Sets up resources, random source, prefs; checks the tables; loads the scene and
  // runs its first frame. On failure returns false with the messages to print and the
  // exit status to use.
  bool Boot(const GameOptions& opts, std::vector<std::string>& messages, int& exitStatus);
  // Boot for the commands: a failure's messages go to stderr, a line each, and the exit status
  // to use is left in exitStatus.
  bool BootOrReport(const GameOptions& opts, int& exitStatus);
  // The check of the tables that Boot runs before the scene loads (unless checkTablesLater): false,
  // with the checker's messages and exit status 2, when content would break play.
  bool CheckTables(std::vector<std::string>& messages, int& exitStatus) const;
  plat::Scene& scene() { return *scene_; }
  const GameOptions& options() const { return opts_; }

 private:
  std::filesystem::path DataDir() const;
  // False, with the errors among the checker's messages and exit status 2, when there are any.
  static bool TablesPlayable(const std::vector<CheckMessage>& found, std::vector<std::string>& messages,
                             int& exitStatus);
  GameOptions opts_;
  std::unique_ptr<plat::Scene> scene_;
};

// A whole number from lo to hi written in plain decimal digits (no sign, no spaces, no
// more than the range holds); false otherwise.
bool ParseNumber(const std::string& text, uint64_t lo, uint64_t hi, uint64_t& out);

// The tables, the survivor, the random queue, the keys, the sounds, the log and the
// preference store live for the process; a fresh game in the same process starts them over.
void ResetProcessState();

// Fills in the assets folder when no --assets gave one; false, with the places looked in, when
// there is none.
bool ResolveAssets(GameOptions& opts, std::string& error);

// Parses the command line; false with a message on bad usage.
bool ParseOptions(const std::vector<std::string>& args, GameOptions& opts, std::string& error);
