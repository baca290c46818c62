// The trap: set with bait and material, it gains catch chance at each day end and a daily draw decides a catch.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/SceneLoader.h"
#include "platform/Signal.h"

class PlayerAttribute;

class Trap : public plat::Component {
 public:
  std::vector<int> successPercentDaily;  // chance added per day end by level (index level − 1)
  int probability = 0;                   // accumulated chance of this setting; 0 after each emptying
  plat::GameObject* StateText = nullptr;
  plat::GameObject* ExpendPanel = nullptr;
  plat::GameObject* HarvestPanel = nullptr;
  plat::GameObject* ExpendContent = nullptr;
  plat::GameObject* HarvestContent = nullptr;
  int foodExpend = 0;
  int materialExpend = 0;
  int harvest = 0;  // food per catch at every level
  PlayerAttribute* _playerAttribute = nullptr;
  plat::GameObject* Tips = nullptr;
  plat::Prefab* itemPrefab = nullptr;
  int level = 0;  // the facility's level as of the last Refresh; the daily draw uses it
  int state = 0;  // 0 idle, 1 set, 3 caught
  plat::GameObject* TakeVoice = nullptr;
  plat::GameObject* DamageVocie = nullptr;

  void Start() override;
  void Refresh();
  // A new game's chance: the value the scene gave the trap.
  void ResetProbability() { probability = startProbability_; }
  // The day end's draw: while set, the chance grows and a draw from 1 to the bound may catch.
  void GenHarvest();
  void ClickState();
  void ConfirmExpend();
  void CancelExpend();
  void ConfirmHarvest();

  // Top of the daily draw: 100, 70 with a manual; 40 lower for survivor 4.
  int DrawBound() const;
  bool CanStart() const;  // the survivor holds the bait and material setting costs

 private:
  int startProbability_ = 0;
  plat::Connection dayEnded_;  // the daily draw at each day end
};
