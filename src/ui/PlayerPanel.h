// The survivor detail panel: name and story of one survivor, confirm to start the game.
#pragma once
#include "platform/Component.h"

class LoadPlayerData;
class PlayerAttribute;

class PlayerPanel : public plat::Component {
 public:
  int playerId = 0;
  plat::GameObject* Name = nullptr;
  plat::GameObject* Desc = nullptr;
  LoadPlayerData* _loadPlayerData = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;
  plat::GameObject* EnterEvent = nullptr;  // tagged "EnterEvent", found at start
  plat::GameObject* MenuView = nullptr;

  void Start() override;
  void Refresh();
  void Confirm();
  void Cancel();
};
