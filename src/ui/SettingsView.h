// The settings view: volumes, text speed and size, motion, fullscreen and language, each applied
// the moment the player picks it.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"

class SettingsView : public plat::Component {
 public:
  plat::GameObject* MusicValue = nullptr;  // the "80%" label
  plat::GameObject* EffectsValue = nullptr;
  plat::GameObject* MusicMute = nullptr;  // toggles, pressed in while muted
  plat::GameObject* EffectsMute = nullptr;
  std::vector<plat::GameObject*> SpeedOptions;       // slow, normal, fast, instant
  std::vector<plat::GameObject*> SizeOptions;        // normal, large, larger
  std::vector<plat::GameObject*> MotionOptions;      // off, on, system
  std::vector<plat::GameObject*> FullscreenOptions;  // off, on
  plat::GameObject* FullscreenRow = nullptr;         // shown only where there is a window
  // Every row, top to bottom: a row the platform hides gives its place to the rows below it.
  std::vector<plat::GameObject*> Rows;
  std::vector<plat::GameObject*> LanguageOptions;  // zh, en: in the order of plat::Locale::Languages()
  plat::GameObject* ClickVoice = nullptr;
  // How long typing takes at slow, normal, fast, instant, as a share of the designed duration.
  std::vector<float> textSpeedScales{1, 1, 1, 0};
  // How large texts are drawn at normal, large, larger.
  std::vector<float> textSizeScales{1, 1, 1};
  float volumeStep = 0.1f;
  // Under reduced motion, the longest a decorative fade takes (at most 0.2 s).
  float crossFadeSeconds = 0.2f;
  std::string pickedSprite = "Sprites/ui/toggle_on";
  std::string unpickedSprite = "Sprites/ui/button_small";

  void Awake() override;
  void Update() override;
  void Open();
  void Close();
  void MusicDown();
  void MusicUp();
  void ToggleMusicMute();
  void EffectsDown();
  void EffectsUp();
  void ToggleEffectsMute();
  void SetTextSpeed(std::string speed);
  void SetTextSize(std::string size);
  void SetMotion(std::string motion);
  void SetFullscreen(bool on);
  // Every text shown switches at once, in the menu and in a game in progress alike.
  void SetLanguage(std::string lang);

 private:
  void Refresh();
  void PlaceRows();
  std::vector<plat::Vec2> rowPlaces_;  // the rows' places as designed
  void Click();
};
