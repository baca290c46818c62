// The end screen after surviving the war: a message that scrolls up to the end music, then a way back to the menu.
// A hold on the screen hurries the scroll, a tap moves it on; once a game has seen it to its end, later
// ones can skip it.
#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Tween.h"

class BGMController;

class EndController : public plat::Component {
 public:
  plat::GameObject* Message = nullptr;   // the scrolling message; its rect height sets how far it travels
  plat::GameObject* Continue = nullptr;  // hidden until the message has scrolled
  plat::GameObject* MenuView = nullptr;  // shown by itself only when no menu hears EndScreenLeft
  BGMController* _bgmController = nullptr;
  plat::Vec3 originPosition{0, 0, 0};  // the message's local position at start
  plat::GameObject* EndingView = nullptr;
  plat::GameObject* GameView = nullptr;
  plat::GameObject* TransitionBackground = nullptr;
  plat::GameObject* Skip = nullptr;  // shown while scrolling, when an earlier game saw the scroll end
  float hurrySpeed = 1;              // the scroll's pace while the screen is held
  float tapHurry = 0;                // seconds of the scroll a tap moves it on
  std::string originMessage;  // the message as the scene sets it, shown after every story but the endings of mode 2

  void Start() override;
  void Update() override;

  // Opens the end screen over whatever was showing and uncovers the screen.
  void Show();
  // Puts the message back at its start and hides Continue.
  void Init();
  // Scrolls the message for 30 seconds; Continue shows when it ends.
  void ShowMessage();
  // Leaves for the main menu.
  void Exit();
  // A tap on the screen: the scroll moves on by tapHurry seconds.
  void Hurry();
  // Skip: the message at its end and Continue shown, as when the scroll ends.
  void SkipScroll();
  // Whether a game has seen the scroll to its end (kept in the preference store, apart from the save).
  static bool Seen();

 private:
  plat::TweenHandle scroll_;
};
