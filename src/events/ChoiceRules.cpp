// Reading choice rows and drawing their amounts, shared by the card, the first event and the buttons.
#include "events/ChoiceRules.h"

#include <algorithm>
#include <climits>

#include "data/Cells.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "state/Numbers.h"
#include "state/PlayerAttribute.h"

namespace choice {

// Turns a choice row's '|'-separated cells into panel parts and drawn amounts. Both ways of
// entering an event take the same path: FindEntry finds the row, ReadPanel splits it,
// ApplyConditions overwrites some targets in place, and DrawChanges rolls the amounts. Lists are
// matched by position, so entry i of one belongs to entry i of its partner. Nothing is kept
// between calls, and the player state is changed only through the caller's callback.
std::string PieceAt(const std::vector<std::string>& pieces, size_t i) { return i < pieces.size() ? pieces[i] : ""; }

int IntOr(const std::string& text, int fallback) {
  int v = 0;
  return ParseInt(text, v) ? v : fallback;
}

// With turnInterface "1|Rest" the type is 1 and the description "Rest"; pieces after a second '|'
// are dropped. An unreadable type becomes 0, which closes the panels.
Panel ReadPanel(const LoadChoiceData::ChoiceData& row, const std::string& title) {
  Panel p;
  p.title = title;
  auto ti = Split(row.turnInterface, '|');
  if (!ParseInt(PieceAt(ti, 0), p.panelType)) {
    plat::Log("choice " + std::to_string(row.id) + ": panel type \"" + PieceAt(ti, 0) + "\" is not a number");
    p.panelType = 0;
  }
  p.description = PieceAt(ti, 1);
  p.labels = Split(row.choices, '|');
  p.targets = Split(row.turnEvent, '|');
  return p;
}

void ApplyConditions(const LoadChoiceData::ChoiceData& row, const PlayerAttribute& pa, bool withBuff,
                     std::vector<std::string>& targets) {
  auto conditions = Split(row.specialCondition, '|');
  auto replacements = Split(row.specialTurnEvent, '|');
  auto gun = pa.backpack.find("gunCount");
  bool hasGun = gun != pa.backpack.end() && gun->second >= 1;
  bool hasBuff = std::find(pa.buffs.begin(), pa.buffs.end(), 2003) != pa.buffs.end();
  for (size_t i = 0; i < conditions.size(); ++i) {
    // An unreadable code becomes 0, which matches no condition, so that button keeps its target.
    // While a gun is held, "0|1" replaces only targets[1].
    int code = IntOr(conditions[i], 0);
    bool holds = (code == 1 && hasGun) || (code == 2 && withBuff && hasBuff);
    if (!holds) continue;
    if (i >= targets.size() || i >= replacements.size()) {
      plat::Log("choice " + std::to_string(row.id) + ": condition " + std::to_string(i) + " has no button to replace");
      continue;
    }
    targets[i] = replacements[i];
  }
}

// The first code decides for the whole row: "0|3" draws nothing, not even for code 3.
bool HasChanges(const LoadChoiceData::ChoiceData& row) {
  return IntOr(PieceAt(Split(row.dataChangeType, '|'), 0), 0) != 0;
}

// Injury 2.7 counts as level 2, a factor of 0.6, so an amount of 10 becomes 6.
int InjuryScaled(int amount, float injured) {
  int k = TruncToInt(injured);
  float factor = 1.0f + static_cast<float>(k) * -0.2f;
  return RoundHalfEven(factor * static_cast<float>(amount));
}

int AdjustAmount(int rowType, int code, int amount, const PlayerAttribute& pa) {
  if (rowType == 2) {
    if (pa.playerId == 2 && code == 6) {
      // The bonus comes before the injury scaling and each step rounds: 5 gives 7.5, cut to 7, and
      // injury level 1 then gives 5.6, rounded to 6.
      amount = TruncToInt(static_cast<float>(amount) * 1.5f);
      plat::Log("提高了材料的获取");
    }
    if (code != 2) amount = InjuryScaled(amount, pa.injured);
  } else if (rowType == 1) {
    if (pa.playerId == 1 && code != 2) amount = WrapAdd(amount, 1);
  }
  return amount;
}

OrderedMap<int, int> DrawChanges(const LoadChoiceData::ChoiceData& row, const PlayerAttribute& pa, bool adjust,
                                 const std::function<void(int, int)>& each) {
  OrderedMap<int, int> changes;
  if (!HasChanges(row)) return changes;
  auto codes = Split(row.dataChangeType, '|');
  auto ranges = Split(row.dataChangeValue, '|');
  for (size_t i = 0; i < codes.size(); ++i) {
    int code = 0, lo = 0, hi = 0;
    if (!ParseInt(codes[i], code)) {
      plat::Log("choice " + std::to_string(row.id) + ": change code \"" + codes[i] + "\" is not a number, skipped");
      continue;
    }
    if (!ParseIntPair(PieceAt(ranges, i), lo, hi)) {
      plat::Log("choice " + std::to_string(row.id) + ": change range \"" + PieceAt(ranges, i) +
                "\" is malformed, skipped");
      continue;
    }
    // Both ends included; the top end cannot step past the int range.
    int amount = plat::Random::Range(lo, hi < INT_MAX ? hi + 1 : INT_MAX);
    // pa is read afresh on each pass, so whatever the callback changed for an earlier code counts
    // here.
    if (adjust) amount = AdjustAmount(row.type, code, amount, pa);
    if (each) each(code, amount);
    changes.insert_or_assign(code, amount);
  }
  return changes;
}

Entry FindEntry(int eventId, const LoadEventData& events, const LoadChoiceData& choices) {
  Entry e;
  auto ev = events.dbDictionary.find(eventId);
  if (ev == events.dbDictionary.end()) {
    plat::Log("events: no event " + std::to_string(eventId) + " to enter, no panel opened");
    return e;
  }
  // Set before the row lookup, so an entry can hold an event and no row; callers test row.
  e.event = &ev->second;
  int choiceId = ev->second.openEvent;
  auto row = choices.dbDictionary.find(choiceId);
  if (row == choices.dbDictionary.end()) {
    plat::Log("events: event " + std::to_string(eventId) + " opens choice " + std::to_string(choiceId) +
              ", which does not exist; no panel opened");
    return e;
  }
  e.row = &row->second;
  return e;
}

}  // namespace choice
