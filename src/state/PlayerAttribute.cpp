// The survivor's shared record: reset, value-code changes and tests.
#include "state/PlayerAttribute.h"

#include <algorithm>
#include <cstdint>

#include "data/ValueCodes.h"
#include "state/Numbers.h"

namespace {
// Holds the survivor's record and applies value codes to it. ChangeValue looks the code up in the
// table and acts by its kind, ChangeValueTo overwrites a few targets directly, and the tests read
// the record without changing it. Codes 3 to 12 index this array in order, 3 being "foodCount" and
// 12 "manual2Count", so moving a key changes what a code means as well as the order of a new
// backpack.
const char* const kKeys[] = {"foodCount", "waterCount",  "medicineCount", "materialCount", "bandageCount",
                             "gunCount",  "manualCount", "glovesCount",   "lanternCount",  "manual2Count"};

// A restored save may carry a backpack without some key; it counts as 0 here.
int Held(const OrderedMap<std::string, int>& backpack, const char* key) {
  auto it = backpack.find(key);
  return it == backpack.end() ? 0 : it->second;
}
}  // namespace

PlayerAttribute* PlayerAttribute::_pa = nullptr;

PlayerAttribute& PlayerAttribute::getInstance() {
  if (_pa == nullptr) _pa = new PlayerAttribute();  // lives until the process ends
  return *_pa;
}

PlayerAttribute::PlayerAttribute() { InitAttribute(); }

void PlayerAttribute::InitAttribute() {
  gameMode = 1;
  playerId = 6;
  day = 1;
  time = 6;
  backpack.clear();
  // The first two keys, food and water, start at 3 and the rest at 0. The backpack was cleared
  // first, so the keys go in afresh in array order.
  for (int i = 0; i < 10; ++i) backpack.insert_or_assign(kKeys[i], i < 2 ? 3 : 0);
  hasWounded = false;
  hungry = 0;
  thirsty = 0;
  injured = 0;
  sick = 0;
  ifTakeMedicine = false;
  ifBandageWound = false;
  ifAutoEat = true;
  ifAutoDrink = true;
  isDie = false;
  buffs.clear();
  goodAndEvil = 0;
}

const char* PlayerAttribute::BackpackKey(int type) { return type >= 3 && type <= 12 ? kKeys[type - 3] : nullptr; }

void PlayerAttribute::ChangeValue(int type, int value) {
  const ValueCodeRange* code = FindValueCode(type);
  if (!code) return;
  switch (code->kind) {
    case ValueKind::Day: day = WrapAdd(day, value); break;
    case ValueKind::Hours: time = WrapAdd(time, value); break;
    case ValueKind::Count: {
      // A reference into the backpack, so the assignments below change the stored count. With 2
      // food, -5 gives -3 and then 0; the other counts have no such floor here.
      int& count = backpack[BackpackKey(type)];
      count = WrapAdd(count, value);
      if ((type == 3 || type == 4) && count < 0) count = 0;  // food and water never go below 0
      break;
    }
    case ValueKind::Percent: {
      // A percent code is the count code plus 100, so 103 scales food. With 5 held, -50 gives a
      // factor of 0.5 and 2.5, which rounds to 2.
      int& count = backpack[BackpackKey(type - 100)];
      float factor = static_cast<float>(value) / 100.0f + 1.0f;
      float product = factor * static_cast<float>(count);
      count = RoundHalfEven(product);
      break;
    }
    case ValueKind::Death: isDie = value != 0; break;
    case ValueKind::Severity: {
      // Code 1001 is the injury; the other code of this kind goes to sick.
      float& severity = type == 1001 ? injured : sick;
      severity += static_cast<float>(value);
      if (severity < 0) severity = 0;
      break;
    }
    case ValueKind::Wound: hasWounded = value != 0; break;
    case ValueKind::Need: {
      // This can raise a need but not lower it: at 2, a value of 1 leaves 2 and a value of 3 gives
      // 3.
      int& need = type == 1004 ? hungry : thirsty;
      if (need < value) need = value;
      break;
    }
    case ValueKind::Buff:
      // Each 1 adds another entry, even for a buff already there; any other value removes one
      // entry, the earliest.
      if (value == 1) {
        buffs.push_back(type);
      } else {
        auto it = std::find(buffs.begin(), buffs.end(), type);
        if (it != buffs.end()) buffs.erase(it);
      }
      break;
    case ValueKind::Moral: goodAndEvil = WrapAdd(goodAndEvil, value); break;
  }
}

void PlayerAttribute::ChangeValueTo(int type, int value) {
  // The value is stored as given, with no floor for food and water.
  if (type == 1) {
    day = value;
  } else if (type == 2) {
    time = value;
  } else if (type >= 3 && type <= 7) {
    backpack[BackpackKey(type)] = value;
  }
}

bool PlayerAttribute::IfEnoughResource(int type, int count) const {
  if (type < 3 || type > 7) return true;
  return Held(backpack, BackpackKey(type)) >= count;
}

bool PlayerAttribute::IfEnoughTime(int count) const {
  // 64-bit so that an absurd hour count is refused instead of overflowing.
  int64_t end = int64_t{time} + count;
  // The limit itself still fits: from hour 16, two more hours pass without a lantern, but three
  // need one.
  return end <= (Held(backpack, "lanternCount") >= 1 ? 22 : 18);
}

bool PlayerAttribute::needTreatment(int type) const {
  if (type == 1001) return injured >= 1.0f;
  if (type == 1002) return sick >= 1.0f;
  return false;
}
