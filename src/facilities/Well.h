// The water well: pays material to start a filling that grows one count per day end and yields water.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/SceneLoader.h"
#include "platform/Signal.h"

class PlayerAttribute;

class Well : public plat::Component {
 public:
  std::vector<int> harvests;  // water per harvest by level (index level − 1)
  int growthDay = 0;          // 0 idle; 1 on the day started; +1 per day end
  int harvestDay = 0;         // ready mark
  plat::GameObject* StateText = nullptr;
  plat::GameObject* ExpendPanel = nullptr;
  plat::GameObject* HarvestPanel = nullptr;
  plat::GameObject* ExpendContent = nullptr;
  plat::GameObject* HarvestContent = nullptr;
  int materialExpend = 0;
  PlayerAttribute* _playerAttribute = nullptr;
  plat::GameObject* Tips = nullptr;
  plat::Prefab* itemPrefab = nullptr;
  int level = 0;                           // the facility's level as of the last Refresh; yields use it
  plat::GameObject* TakeVoice = nullptr;   // starting a filling
  plat::GameObject* WaterVoice = nullptr;  // the harvest
  plat::GameObject* DamageVocie = nullptr;

  void Start() override;
  void Refresh();
  // One day end: a filling under way grows by one count.
  void Grow();
  void ClickState();
  void ConfirmExpend();
  void CancelExpend();
  void ConfirmHarvest();

  int Yield() const;      // + 2 while the survivor holds buff 2001
  bool CanStart() const;  // the survivor holds the material a filling costs

 private:
  plat::Connection dayEnded_;  // growth at each day end
};
