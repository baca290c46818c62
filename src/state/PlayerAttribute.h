// The survivor's one shared record and the value-code operations that change and test it.
//
// The value codes and what each changes are the table of data/ValueCodes.h. Any other code
// changes nothing, passes IfEnoughResource and fails needTreatment.
#pragma once
#include <string>
#include <vector>

#include "platform/OrderedMap.h"

class PlayerAttribute {
 public:
  int gameMode = 1;
  int playerId = 6;
  int day = 1;
  int time = 6;
  // Exactly the ten keys of InitAttribute, in that order; no operation adds or removes one.
  OrderedMap<std::string, int> backpack;
  bool hasWounded = false;
  int hungry = 0;
  int thirsty = 0;
  float injured = 0;
  float sick = 0;
  bool ifTakeMedicine = false;
  bool ifBandageWound = false;
  bool ifAutoEat = true;
  bool ifAutoDrink = true;
  bool isDie = false;
  std::vector<int> buffs;
  int goodAndEvil = 0;

  // The process-wide survivor, created (and reset) on the first call, never released.
  static PlayerAttribute& getInstance();

  // A fresh, reset survivor (tests); the game uses getInstance().
  PlayerAttribute();
  PlayerAttribute(const PlayerAttribute&) = delete;
  PlayerAttribute& operator=(const PlayerAttribute&) = delete;

  // Back to the state of a new game: survivor 6, mode 1, day 1, hour 6, 3 food, 3 water.
  void InitAttribute();

  // Changes the target of `type` by the signed `value` (negative spends).
  void ChangeValue(int type, int value);
  // Sets the target of codes 1..7 to `value`; other codes do nothing.
  void ChangeValueTo(int type, int value);
  // Codes 3..7: the count held is at least `count`; every other code: true.
  bool IfEnoughResource(int type, int count) const;
  // `count` more hours fit into the day: until hour 22 with a lantern, else 18.
  bool IfEnoughTime(int count) const;
  // 1001: injured >= 1; 1002: sick >= 1; every other code: false.
  bool needTreatment(int type) const;

  // The backpack key of codes 3..12 ("foodCount" ... "manual2Count"), else nullptr.
  static const char* BackpackKey(int type);

 private:
  static PlayerAttribute* _pa;
};
