// The garden: pays food, water and material to start a crop that grows one count per day end and yields food.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/SceneLoader.h"
#include "platform/Signal.h"

class PlayerAttribute;

class Garden : public plat::Component {
 public:
  std::vector<int> harvests;  // food per harvest by level (index level − 1)
  int growthDay = 0;          // 0 idle; 1 on the day started; +1 per day end
  int harvestDay = 0;         // ready mark, 2 lower while a second manual is held
  plat::GameObject* StateText = nullptr;
  plat::GameObject* ExpendPanel = nullptr;
  plat::GameObject* HarvestPanel = nullptr;
  plat::GameObject* ExpendContent = nullptr;
  plat::GameObject* HarvestContent = nullptr;
  int foodExpend = 0;
  int waterExpend = 0;
  int materialExpend = 0;
  PlayerAttribute* _playerAttribute = nullptr;
  plat::GameObject* Tips = nullptr;
  plat::Prefab* itemPrefab = nullptr;
  int level = 0;  // the facility's level as of the last Refresh; yields use it
  plat::GameObject* TakeVoice = nullptr;
  plat::GameObject* DamageVocie = nullptr;

  void Start() override;
  void Refresh();
  // One day end: a crop under way grows by one count.
  void Grow();
  void ClickState();
  void ConfirmExpend();
  void CancelExpend();
  void ConfirmHarvest();

  // The growth count from which the crop can be harvested, from the backpack as it is now.
  int ReadyMark() const;
  // Whether the survivor holds what starting a crop costs.
  bool CanStart() const;
  int Yield() const;

 private:
  plat::Connection dayEnded_;  // growth at each day end
};
