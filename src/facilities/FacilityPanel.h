// The shared upgrade panel: confirms the next level of whichever facility opened it last, under the transition fade.
#pragma once
#include "platform/Component.h"

class PlayerAttribute;

class FacilityPanel : public plat::Component {
 public:
  plat::GameObject* currentFacility = nullptr;       // set by Facility.EnterUpgradeFacilityPanel
  plat::GameObject* TransitionBackground = nullptr;  // found by its tag at start
  PlayerAttribute* _playerAttribute = nullptr;
  plat::GameObject* repairVoice = nullptr;
  plat::GameObject* Tips = nullptr;
  plat::GameObject* Events = nullptr;  // the event board; its cards are refreshed after an upgrade

  void Start() override;
  // The confirm control: tests material, then hours, then builds under the transition fade.
  void UpgradeFacility();
  // The cancel control: closes the panel, nothing else changes.
  void Cancel();
};
