// The player's settings: reading and writing them, and what they mean for the engine.
#include "platform/Settings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Audio.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Snapshot.h"

namespace plat {
namespace {

// The one key in the preference store that Load reads and Change writes; the whole settings object
// is kept under it as JSON text.
const char* kKey = "settings";

SettingsValues g_values;
// Empty until the system's wish is known; ReducedMotion() then takes it as no reduction.
std::optional<bool> g_systemMotion;
std::string g_systemLanguage = Locale::kSource;
bool g_fullscreenAvailable = false;
// Factors until SetFactors brings others. Instant is 0, so TypewriterScale() returns zero for it.
std::map<std::string, float> g_speed{{"slow", 1}, {"normal", 1}, {"fast", 1}, {"instant", 0}};
std::map<std::string, float> g_size{{"normal", 1}, {"large", 1}, {"larger", 1}};
float g_crossFade = 0.2f;
std::vector<std::function<void()>> g_listeners;

bool OneOf(const std::string& v, std::initializer_list<const char*> allowed) {
  for (const char* a : allowed)
    if (v == a) return true;
  return false;
}

// The language comes from the system's, so SetSystemLanguage has to run before Load or FromJson to
// have a say in it.
SettingsValues Defaults() {
  SettingsValues v;
  v.language = g_systemLanguage;
  return v;
}

// Carries the current values into the engine. Listeners run last, so they see the language that
// was really settled on.
void Applied() {
  Audio::VolumesChanged();
  Scene::Touch();  // a text size lays every label out again
  // Locale::Use is tried only when the language differs from the current one. If it fails, the
  // setting itself falls back to the source language.
  if (g_values.language != Locale::Current() && !Locale::Use(g_values.language, Resources::Root()))
    g_values.language = Locale::kSource;
  // Loops over the live list, so a listener must not call OnChange or Reset from here.
  for (auto& fn : g_listeners) fn();
}

}  // namespace

const SettingsValues& Settings::Current() { return g_values; }

nlohmann::json Settings::ToJson(const SettingsValues& v) {
  // Whole percents, written as the numbers a player set (0.3, not 0.30000001).
  auto percent = [](float f) { return std::round(static_cast<double>(f) * 100) / 100; };
  // reducedMotion is true only for "on"; "system" writes false there, and FromJson relies on
  // "motion" to tell the two apart.
  nlohmann::json j{{"musicVolume", percent(v.musicVolume)},
                   {"effectsVolume", percent(v.effectsVolume)},
                   {"musicMuted", v.musicMuted},
                   {"effectsMuted", v.effectsMuted},
                   {"textSpeed", v.textSpeed},
                   {"textSize", v.textSize},
                   {"reducedMotion", v.motion == "on"},
                   {"motion", v.motion},
                   {"fullscreen", v.fullscreen},
                   {"language", v.language}};
  if (v.window) j["window"] = {{"x", v.window->x}, {"y", v.window->y}, {"w", v.window->w}, {"h", v.window->h}};
  return j;
}

// Judges each value on its own: a missing or bad one adds its key to problems and leaves the
// others to be read.
SettingsValues Settings::FromJson(const nlohmann::json& j, std::vector<std::string>& problems) {
  SettingsValues v = Defaults();
  if (!j.is_object()) {
    problems.push_back("not an object");
    return v;
  }
  auto volume = [&](const char* key, float& out) {
    auto it = j.find(key);
    // Out of range is refused, not clamped: 1.2 keeps the default, while 0.456 is rounded to 0.46.
    if (it != j.end() && it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 1)
      out = static_cast<float>(std::round(it->get<double>() * 100) / 100);
    else
      problems.push_back(key);
  };
  auto flag = [&](const char* key, bool& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_boolean())
      out = it->get<bool>();
    else
      problems.push_back(key);
  };
  auto choice = [&](const char* key, std::string& out, std::initializer_list<const char*> allowed) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string() && OneOf(it->get<std::string>(), allowed))
      out = it->get<std::string>();
    else
      problems.push_back(key);
  };
  volume("musicVolume", v.musicVolume);
  volume("effectsVolume", v.effectsVolume);
  flag("musicMuted", v.musicMuted);
  flag("effectsMuted", v.effectsMuted);
  choice("textSpeed", v.textSpeed, {"slow", "normal", "fast", "instant"});
  choice("textSize", v.textSize, {"normal", "large", "larger"});
  // "motion" tells "system" apart; a value that only says reducedMotion is honoured too.
  if (j.contains("motion")) {
    choice("motion", v.motion, {"off", "on", "system"});
  } else {
    // With neither key present, reduce stays false, so motion becomes "off" and reducedMotion is
    // listed as a problem.
    bool reduce = false;
    flag("reducedMotion", reduce);
    v.motion = reduce ? "on" : "off";
  }
  flag("fullscreen", v.fullscreen);
  // Stores written before there was a choice of language have none: the system's then.
  if (auto it = j.find("language"); it != j.end()) {
    if (it->is_string() && Locale::Known(it->get<std::string>()))
      v.language = it->get<std::string>();
    else
      problems.push_back("language");
  }
  // The window is only there once a desktop run has kept one: its absence is no problem.
  if (auto it = j.find("window"); it != j.end()) {
    // Filled aside and copied to v.window only when all four numbers are good, so a half-read
    // place is never used.
    WindowPlace w;
    bool ok = it->is_object();
    for (auto [key, out] : {std::pair{"x", &w.x}, {"y", &w.y}, {"w", &w.w}, {"h", &w.h}}) {
      if (!ok) break;
      auto f = it->find(key);
      // Fractions such as 10.5 are refused, and the limit keeps the cast within int. x and y may
      // be negative; w and h are tested further down.
      ok = f != it->end() && f->is_number_integer() && std::abs(f->get<long long>()) <= 100000;
      if (ok) *out = static_cast<int>(f->get<long long>());
    }
    if (ok && w.w > 0 && w.h > 0)
      v.window = w;
    else
      problems.push_back("window");
  }
  return v;
}

// A store without a value, as on a first run, gives the defaults with no message; a read error or
// bad content gives a log line.
void Settings::Load() {
  g_values = Defaults();
  PrefRead r = Prefs::Get().Read(kKey);
  if (r.error) {
    Log("settings: the store cannot be read, using the defaults (" + r.error.detail + ")");
  } else if (r.value) {
    // The last argument turns exceptions off: broken text yields a discarded value, and g_values
    // keeps the defaults set above.
    nlohmann::json j = nlohmann::json::parse(*r.value, nullptr, false);
    std::vector<std::string> problems;
    if (j.is_discarded()) {
      problems.push_back("not JSON");
    } else {
      g_values = FromJson(j, problems);
    }
    if (!problems.empty()) {
      std::string list;
      for (auto& p : problems) list += (list.empty() ? "" : ", ") + p;
      Log("settings: unreadable or missing (" + list + "), using the defaults for these");
    }
  }
  // Runs on every path, since the defaults also have to reach the audio, the locale and the
  // listeners.
  Applied();
}

// Takes effect at once but is not written to the store, unlike Change. An unknown language is
// ignored.
void Settings::UseLanguage(const std::string& lang) {
  if (!Locale::Known(lang)) return;
  g_values.language = lang;
  Applied();
}

// Takes v as it is, without the checks of FromJson. It is applied before saving, so the new values
// hold for this session even when false is returned.
bool Settings::Change(const SettingsValues& v) {
  g_values = v;
  Applied();
  auto& store = Prefs::Get();
  store.Set(kKey, ToJson(v).dump());
  if (PrefError e = store.Flush()) {
    Log("settings: cannot keep them (" + e.detail + "), they last this session only");
    return false;
  }
  return true;
}

// Goes back to the built-in values without touching the store. Listeners are dropped, not called,
// and the speed and size factors and the cross-fade stay as they were set.
void Settings::Reset() {
  g_values = SettingsValues{};
  g_systemMotion.reset();
  g_systemLanguage = Locale::kSource;
  Locale::Reset();
  g_fullscreenAvailable = false;
  g_listeners.clear();
  Audio::VolumesChanged();
}

// The player's own "on" or "off" outranks the system; only "system" asks for its wish.
bool Settings::ReducedMotion() {
  if (g_values.motion == "system") return g_systemMotion.value_or(false);
  return g_values.motion == "on";
}
// Muting leaves the stored volume alone, so unmuting brings back the former level.
float Settings::MusicLevel() { return g_values.musicMuted ? 0.f : g_values.musicVolume; }
float Settings::EffectsLevel() { return g_values.effectsMuted ? 0.f : g_values.effectsVolume; }

float Settings::TypewriterScale() {
  // A speed name without a factor counts as 1, the designed pace.
  auto it = g_speed.find(g_values.textSpeed);
  return it == g_speed.end() ? 1.f : it->second;
}
float Settings::TextScale() {
  auto it = g_size.find(g_values.textSize);
  return it == g_size.end() ? 1.f : it->second;
}

float Settings::CrossFadeSeconds() { return g_crossFade; }
// Clamped to at most a fifth of a second: 0.5 becomes 0.2 and a negative value 0.
void Settings::SetCrossFade(float seconds) { g_crossFade = std::clamp(seconds, 0.f, 0.2f); }

void Settings::SetSystemReducedMotion(std::optional<bool> reduce) {
  g_systemMotion = reduce;
  Applied();
}
std::optional<bool> Settings::SystemReducedMotion() { return g_systemMotion; }

// Changes only what Defaults() will hand out; the language in use stays until a later Load.
void Settings::SetSystemLanguage(const std::string& lang) {
  g_systemLanguage = Locale::Known(lang) ? lang : Locale::kSource;
}
const std::string& Settings::SystemLanguage() { return g_systemLanguage; }

void Settings::SetFullscreenAvailable(bool available) { g_fullscreenAvailable = available; }
bool Settings::FullscreenAvailable() { return g_fullscreenAvailable; }

// Merges by name: names not passed keep their factor. Nothing is applied here, so labels already
// laid out are not touched by this call.
void Settings::SetFactors(const std::map<std::string, float>& speed, const std::map<std::string, float>& size) {
  for (auto& [k, f] : speed) g_speed[k] = f;
  for (auto& [k, f] : size) g_size[k] = f;
}

// A listener stays until Reset, so whatever fn captures has to live that long.
void Settings::OnChange(std::function<void()> fn) { g_listeners.push_back(std::move(fn)); }

// Reports the motion in effect: with "system" and a system that wants less motion, ToJson alone
// would say false where this says true. The window place is left out of the snapshot.
static StateSection settingsSection("settings", [](Scene&) {
  json j = Settings::ToJson(g_values);
  j["reducedMotion"] = Settings::ReducedMotion();
  j.erase("window");
  return j;
});

float ScaledFontSize(float designed) { return designed * Settings::TextScale(); }

}  // namespace plat
