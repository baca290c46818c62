// The full-screen catcher behind the panels: a tap on it leaves the event without choosing.
#pragma once
#include "platform/Component.h"

class PanelBG : public plat::Component {
 public:
  plat::GameObject* ChoicePanel = nullptr;
  plat::GameObject* FinishPanel = nullptr;
  plat::GameObject* Events = nullptr;

  // Hides both panels and itself and redraws the cards.
  void Click();
};
