// The settings view: each control changes one setting, applied and kept at once.
#include "ui/SettingsView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/UI.h"

namespace {

// Turns presses on the settings controls into changes of plat::Settings and draws the controls
// from what is stored there. Each setter checks its argument where needed, edits a copy of the
// current values through Change and calls Refresh. The view keeps no copy of the settings, so
// Refresh alone decides what looks picked. The order of the three name lists matters, because a
// name's index also selects its option object and, for speed and size, its scale.
const char* const kSpeeds[] = {"slow", "normal", "fast", "instant"};
const char* const kSizes[] = {"normal", "large", "larger"};
const char* const kMotions[] = {"off", "on", "system"};

// Returns -1 for a name not in the list; Require treats that as an error, and Refresh then shows
// no option as picked.
template <size_t N> int IndexOf(const char* const (&names)[N], const std::string& v) {
  for (size_t i = 0; i < N; ++i)
    if (v == names[i]) return static_cast<int>(i);
  return -1;
}

// The exception names the accepted values: "quick" as text speed gives unknown text speed "quick"
// (slow, normal, fast, instant).
template <size_t N> void Require(const char* const (&names)[N], const std::string& v, const char* what) {
  if (IndexOf(names, v) >= 0) return;
  std::string list;
  for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
  throw std::invalid_argument(std::string("unknown ") + what + " \"" + v + "\" (" + list + ")");
}

// Volumes move in whole steps, so ten presses from silence reach exactly 100 %.
float Stepped(float v, float step, int dir) {
  // Rounding to a step count first brings an off-grid volume back onto the grid and stops float
  // errors adding up: with step 0.1, 0.84 going up is 8 + 1 steps, so 0.9. The clamp holds 1.0
  // going up at 1.0.
  float steps = std::round(v / step) + static_cast<float>(dir);
  return std::clamp(steps * step, 0.f, 1.f);
}

void SetLabel(plat::GameObject* o, const std::string& text) {
  if (!o) return;
  if (auto* t = o->GetComponentInChildren<plat::Text>()) t->SetText(text);
}

// Rounds rather than truncates, so a float just below a whole percent does not show one too low.
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }

}  // namespace

void SettingsView::Awake() {
  std::map<std::string, float> speed, size;
  // Pairs names with scales by position and stops at the shorter list, so a name without a scale
  // gets no entry in the map.
  for (size_t i = 0; i < std::size(kSpeeds) && i < textSpeedScales.size(); ++i) speed[kSpeeds[i]] = textSpeedScales[i];
  for (size_t i = 0; i < std::size(kSizes) && i < textSizeScales.size(); ++i) size[kSizes[i]] = textSizeScales[i];
  plat::Settings::SetFactors(speed, size);
  plat::Settings::SetCrossFade(crossFadeSeconds);
}

void SettingsView::Update() {
  // A scale above 0 means the view is open. Refreshing each frame then also shows settings that
  // were changed from elsewhere.
  if (gameObject->localScale().x > 0) Refresh();
}

void SettingsView::Open() {
  gameObject->SetScale(1.f);
  Refresh();
  Click();
}

void SettingsView::Close() {
  gameObject->SetScale(0.f);
  Click();
}

void SettingsView::Click() {
  if (ClickVoice)
    if (auto* a = ClickVoice->GetComponent<plat::AudioSource>()) a->Play();
}

static void Change(const std::function<void(plat::SettingsValues&)>& edit) {
  // Works on a full copy, so the settings an edit does not touch go back unchanged.
  plat::SettingsValues v = plat::Settings::Current();
  edit(v);
  plat::Settings::Change(v);
}

void SettingsView::MusicDown() {
  Change([&](auto& v) { v.musicVolume = Stepped(v.musicVolume, volumeStep, -1); });
  Refresh();
}
void SettingsView::MusicUp() {
  Change([&](auto& v) {
    v.musicVolume = Stepped(v.musicVolume, volumeStep, +1);
    // Turning the volume up also unmutes, while turning it down leaves the mute as it is.
    v.musicMuted = false;
  });
  Refresh();
}
void SettingsView::ToggleMusicMute() {
  // Only the flag flips; the volume is kept, so unmuting returns to the earlier level.
  Change([](auto& v) { v.musicMuted = !v.musicMuted; });
  Refresh();
}
void SettingsView::EffectsDown() {
  Change([&](auto& v) { v.effectsVolume = Stepped(v.effectsVolume, volumeStep, -1); });
  Refresh();
  Click();  // heard at the new volume
}
void SettingsView::EffectsUp() {
  Change([&](auto& v) {
    v.effectsVolume = Stepped(v.effectsVolume, volumeStep, +1);
    v.effectsMuted = false;
  });
  Refresh();
  Click();
}
void SettingsView::ToggleEffectsMute() {
  Change([](auto& v) { v.effectsMuted = !v.effectsMuted; });
  Refresh();
  // Played after the change, so the click follows the new mute state.
  Click();
}

void SettingsView::SetTextSpeed(std::string speed) {
  // Throws before Change is reached, so a bad name leaves the stored setting alone.
  Require(kSpeeds, speed, "text speed");
  Change([&](auto& v) { v.textSpeed = speed; });
  Refresh();
}
void SettingsView::SetTextSize(std::string size) {
  Require(kSizes, size, "text size");
  Change([&](auto& v) { v.textSize = size; });
  Refresh();
}
void SettingsView::SetMotion(std::string motion) {
  Require(kMotions, motion, "motion setting");
  // This tests whether the platform reports a preference at all, not what it is: a reported "no
  // reduced motion" still allows "system".
  if (motion == "system" && !plat::Settings::SystemReducedMotion())
    throw std::invalid_argument("this platform tells no motion preference");
  Change([&](auto& v) { v.motion = motion; });
  Refresh();
}
void SettingsView::SetFullscreen(bool on) {
  if (!plat::Settings::FullscreenAvailable()) throw std::invalid_argument("there is no window to make fullscreen");
  Change([&](auto& v) { v.fullscreen = on; });
  Refresh();
}

static const plat::Str kMuted{"settings.muted", "静音"};

void SettingsView::SetLanguage(std::string lang) {
  if (!plat::Locale::Known(lang)) throw std::invalid_argument("no language " + lang + " (zh or en)");
  Change([&](auto& v) { v.language = lang; });
  Refresh();
}

// Redraws every control from the stored settings. It runs each frame while the view is open, so
// the helpers below write only where something differs.
void SettingsView::Refresh() {
  const plat::SettingsValues& v = plat::Settings::Current();
  SetLabel(MusicValue, v.musicMuted ? kMuted() : Percent(v.musicVolume));
  SetLabel(EffectsValue, v.effectsMuted ? kMuted() : Percent(v.effectsVolume));
  auto pick = [&](plat::GameObject* o, bool picked) {
    if (!o) return;
    // TouchLook is called only when the pressed state really flips, not on every frame.
    if (o->pressed != picked) {
      o->pressed = picked;  // what a screen reader says of the option
      plat::Scene::TouchLook();
    }
    if (auto* img = o->GetComponent<plat::Image>()) {
      const std::string& want = picked ? pickedSprite : unpickedSprite;
      if (img->sprite() != want) img->SetSprite(want);
    }
  };
  pick(MusicMute, v.musicMuted);
  pick(EffectsMute, v.effectsMuted);
  auto pickOne = [&](const std::vector<plat::GameObject*>& options, int picked) {
    for (size_t i = 0; i < options.size(); ++i) pick(options[i], static_cast<int>(i) == picked);
  };
  pickOne(SpeedOptions, IndexOf(kSpeeds, v.textSpeed));
  pickOne(SizeOptions, IndexOf(kSizes, v.textSize));
  pickOne(MotionOptions, IndexOf(kMotions, v.motion));
  // Matches the option order: index 0 is off, index 1 is on.
  pickOne(FullscreenOptions, v.fullscreen ? 1 : 0);
  const auto& langs = plat::Locale::Languages();
  // For a language not in the list, find returns the end, so the index equals the list's size and
  // none of the options for listed languages is picked.
  pickOne(LanguageOptions, static_cast<int>(std::find(langs.begin(), langs.end(), v.language) - langs.begin()));
  // "Follow the system" is offered only where the platform tells its preference.
  if (MotionOptions.size() > 2 && MotionOptions[2])
    MotionOptions[2]->SetActive(plat::Settings::SystemReducedMotion().has_value());
  if (FullscreenRow) FullscreenRow->SetActive(plat::Settings::FullscreenAvailable());
  // Comes after the fullscreen row is shown or hidden, because the placing depends on which rows
  // are active.
  PlaceRows();
}

// The k-th shown row takes the k-th designed place, so a hidden row leaves no gap.
void SettingsView::PlaceRows() {
  // The designed places are recorded once, on the first call, before any row has been moved;
  // reading them later would pick up shifted positions.
  if (rowPlaces_.empty())
    for (auto* row : Rows) rowPlaces_.push_back(row ? row->anchoredPosition : plat::Vec2{});
  size_t next = 0;
  for (auto* row : Rows) {
    // A hidden row does not advance next. With three rows and the second hidden, the third takes
    // place 1; once the second is back, the third returns to place 2.
    if (!row || !row->activeSelf()) continue;
    if (row->anchoredPosition.x != rowPlaces_[next].x || row->anchoredPosition.y != rowPlaces_[next].y)
      row->SetAnchoredPosition(rowPlaces_[next]);
    ++next;
  }
}

// Click, Refresh and PlaceRows are left out of the method table, as they are private steps of the
// controls registered here.
static plat::Registrar<SettingsView> reg(
    "SettingsView",
    {plat::Field("MusicValue", &SettingsView::MusicValue), plat::Field("EffectsValue", &SettingsView::EffectsValue),
     plat::Field("MusicMute", &SettingsView::MusicMute), plat::Field("EffectsMute", &SettingsView::EffectsMute),
     plat::Field("SpeedOptions", &SettingsView::SpeedOptions), plat::Field("SizeOptions", &SettingsView::SizeOptions),
     plat::Field("MotionOptions", &SettingsView::MotionOptions),
     plat::Field("FullscreenOptions", &SettingsView::FullscreenOptions), plat::Field("Rows", &SettingsView::Rows),
     plat::Field("FullscreenRow", &SettingsView::FullscreenRow),
     plat::Field("LanguageOptions", &SettingsView::LanguageOptions),
     plat::Field("ClickVoice", &SettingsView::ClickVoice),
     plat::Field("textSpeedScales", &SettingsView::textSpeedScales),
     plat::Field("textSizeScales", &SettingsView::textSizeScales), plat::Field("volumeStep", &SettingsView::volumeStep),
     plat::Field("crossFadeSeconds", &SettingsView::crossFadeSeconds),
     plat::Field("pickedSprite", &SettingsView::pickedSprite),
     plat::Field("unpickedSprite", &SettingsView::unpickedSprite)},
    {plat::Method("Open", &SettingsView::Open), plat::Method("Close", &SettingsView::Close),
     plat::Method("MusicDown", &SettingsView::MusicDown), plat::Method("MusicUp", &SettingsView::MusicUp),
     plat::Method("ToggleMusicMute", &SettingsView::ToggleMusicMute),
     plat::Method("EffectsDown", &SettingsView::EffectsDown), plat::Method("EffectsUp", &SettingsView::EffectsUp),
     plat::Method("ToggleEffectsMute", &SettingsView::ToggleEffectsMute),
     plat::Method("SetTextSpeed", &SettingsView::SetTextSpeed), plat::Method("SetTextSize", &SettingsView::SetTextSize),
     plat::Method("SetMotion", &SettingsView::SetMotion), plat::Method("SetFullscreen", &SettingsView::SetFullscreen),
     plat::Method("SetLanguage", &SettingsView::SetLanguage)});
