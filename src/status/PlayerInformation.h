// The status panel: reads the survivor every frame and redraws its counts, hour, day and condition
// signs when any of them changed,
// and offers eating, drinking, treatment and the automatic switches.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace plat {
class Text;
}
class PlayerAttribute;

class PlayerInformation : public plat::Component {
 public:
  // Objects whose labels show the counts, the hour and the day.
  plat::GameObject *Food = nullptr, *Water = nullptr, *Medicine = nullptr, *Material = nullptr, *Bandage = nullptr;
  plat::GameObject *Time = nullptr, *Day = nullptr;
  // Their labels, taken at start.
  plat::Text *FoodCount = nullptr, *WaterCount = nullptr, *MedicineCount = nullptr, *MaterialCount = nullptr,
             *BandageCount = nullptr, *CurrentTime = nullptr, *CurrentDay = nullptr;

  plat::GameObject *Hungry_full = nullptr, *Hungry = nullptr, *Hungry_bad = nullptr;
  plat::GameObject *Thirsty = nullptr, *Thirsty_bad = nullptr;
  plat::GameObject *Injured_small = nullptr, *Injured = nullptr, *Injured_big = nullptr;
  plat::GameObject *Injured_samll_cure = nullptr, *Injured_cure = nullptr, *Injured_Big_cure = nullptr;
  plat::GameObject *Sick_small = nullptr, *Sick = nullptr, *Sick_big = nullptr;
  plat::GameObject *Sick_samll_cure = nullptr, *Sick_cure = nullptr, *Sick_Big_cure = nullptr;
  plat::GameObject *Wounded = nullptr, *Dying = nullptr;
  plat::GameObject *Gun = nullptr, *Manual = nullptr, *Gloves = nullptr, *Lantern = nullptr, *Manual2 = nullptr;
  plat::GameObject *AutoEatSign = nullptr, *AutoDrinkSign = nullptr;

  plat::GameObject* Tips = nullptr;    // the toast object
  plat::GameObject* Record = nullptr;  // the journal, carrying Record
  plat::GameObject *EatVoice = nullptr, *DrinkVoice = nullptr, *TakeMedicineVoice = nullptr,
                   *BandageWoundVoice = nullptr, *ClickVoice = nullptr;

  PlayerAttribute* _playerAttribute = nullptr;

  void Start() override;
  void Update() override;

  void Refresh();
  void RefreshHungry();
  void RefreshThirsty();
  void RefreshInjured();
  void RefreshSick();
  void RefreshDying();

  void Eat();
  void Drink();
  void TakeMedicine();
  void BandageWound();
  void AutoEat();
  void AutoDrink();

  // The indicator and sign fields by name, in declaration order (the driver's view of the panel).
  std::vector<std::pair<const char*, plat::GameObject*>> Indicators() const;

 private:
  void DevKeys();
  PlayerAttribute& Survivor();

  // What the panel was last drawn from: everything Refresh reads of the survivor, and the
  // language's generation (the clock's and the day's words).
  struct Shown {
    std::vector<std::pair<std::string, int>> backpack;
    int day = 0, time = 0, hungry = 0, thirsty = 0;
    float injured = 0, sick = 0;
    bool hasWounded = false, ifTakeMedicine = false, ifBandageWound = false, ifAutoEat = false, ifAutoDrink = false;
    uint64_t language = 0;
  };
  bool ShowsSurvivor();  // true when the panel was drawn from the survivor as it is now
  void Remember();
  Shown shown_;
  bool drawn_ = false;
};
