// A survivor card of the survivor selection: opens the detail panel for its survivor.
#pragma once
#include "platform/Component.h"

class LoadPlayerData;

class PlayerItem : public plat::Component {
 public:
  int playerId = 0;
  plat::GameObject* Name = nullptr;
  plat::GameObject* PlayerPanel = nullptr;  // tagged "PlayerPanel", found at start
  LoadPlayerData* _loadPlayerData = nullptr;
  plat::GameObject* EnterEvent = nullptr;  // tagged "EnterEvent", found at start

  void Start() override;
  void Click();
};
