// The player's settings (volumes, text speed and size, motion, the window), kept in the
// preference store under "settings", apart from the saved game.
//
//   plat::SettingsValues v = plat::Settings::Current();
//   v.musicVolume = 0.5f;
//   plat::Settings::Change(v);   // applied at once, then written to the store
//
// A stored value that cannot be read, or lacks a field, falls back to the default for
// what is missing, with a log line; the rest of it is kept.
#pragma once
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace plat {

// Where and how large the desktop window was; none until a desktop run has kept one.
struct WindowPlace {
  int x = 0, y = 0, w = 0, h = 0;
};

struct SettingsValues {
  float musicVolume = 1, effectsVolume = 1;  // 0..1
  bool musicMuted = false, effectsMuted = false;
  std::string textSpeed = "normal";  // slow, normal, fast, instant
  std::string textSize = "normal";   // normal, large, larger
  // "off", "on", or "system": what the platform reports (off where it reports nothing).
  std::string motion = "off";
  bool fullscreen = false;
  std::optional<WindowPlace> window;
  // The language texts are shown in (Locale.h): "zh" or "en"; the system's, where a store has none.
  std::string language = "zh";
};

class Settings {
 public:
  static const SettingsValues& Current();
  // Applies at once (volumes of what is playing too) and writes them to the store.
  static bool Change(const SettingsValues& v);
  // Shows `lang` for this session without writing it to the store (--lang).
  static void UseLanguage(const std::string& lang);
  // Reads them from the store (at start-up); defaults where the store has nothing usable.
  static void Load();
  // Back to the defaults without touching the store (a fresh process in tests).
  static void Reset();

  static nlohmann::json ToJson(const SettingsValues& v);
  // Fills `out` from `j`, field by field; a field that is missing or wrong keeps its
  // default and is named in `problems`.
  static SettingsValues FromJson(const nlohmann::json& j, std::vector<std::string>& problems);

  // The effective state, as the game applies it.
  static bool ReducedMotion();
  static float MusicLevel();    // 0 when muted
  static float EffectsLevel();  // 0 when muted
  // How long a typewriter line takes, as a share of its designed duration (0 = at once).
  static float TypewriterScale();
  // How much larger than designed every text is drawn.
  static float TextScale();
  // The longest a fade that is only decoration takes under reduced motion (Tween.h, Calm).
  static float CrossFadeSeconds();

  // The platform's own reduced-motion preference, where it has one (the browser).
  static void SetSystemReducedMotion(std::optional<bool> reduce);
  static std::optional<bool> SystemReducedMotion();

  // The language the platform reports (the desktop's locale, the browser's navigator.language):
  // the default of `language` until the player chooses one. Chinese where it names none we ship.
  static void SetSystemLanguage(const std::string& lang);
  static const std::string& SystemLanguage();

  // Whether the platform has a window that can go fullscreen (the desktop).
  static void SetFullscreenAvailable(bool available);
  static bool FullscreenAvailable();

  // The factors for each text speed and text size, as the scene file sets them.
  static void SetFactors(const std::map<std::string, float>& speed, const std::map<std::string, float>& size);
  static void SetCrossFade(float seconds);

  // Called after every change, for whatever must follow at once (a fullscreen switch).
  static void OnChange(std::function<void()> fn);
};

// A Text's font size as drawn: the designed size times the text-size setting.
float ScaledFontSize(float designed);

}  // namespace plat
