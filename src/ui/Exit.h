// The exit panel: asks whether to leave play for the main menu (the game view's 菜单 and the back key open it).
#pragma once
#include "platform/Component.h"

class BGMController;

class Exit : public plat::Component {
 public:
  plat::GameObject* MainView = nullptr;
  plat::GameObject* ExitPanel = nullptr;
  plat::GameObject* ClickVoice = nullptr;
  BGMController* _bgmController = nullptr;
  void Start() override;
  void EnterExitPanel();
  void ExitExitPanel();
  // Leaves for a clean main menu: every other view and panel closed, the narration stopped.
  void ExitGame();
};
