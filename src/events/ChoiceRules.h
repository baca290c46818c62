// What entering an event and resolving a choice share: reading a choice row's cells and drawing its amounts.
//
// The tables are checked before play, but nothing here trusts them: a missing list
// entry reads as "", a malformed number or range is logged and skipped.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "platform/OrderedMap.h"

class PlayerAttribute;

namespace choice {

// Entry i of a split cell, "" past its end.
std::string PieceAt(const std::vector<std::string>& pieces, size_t i);
// A decimal integer, or `fallback` when the text is not one.
int IntOr(const std::string& text, int fallback);

// An event and its entry choice row, as both ways of entering an event look them up.
struct Entry {
  const LoadEventData::EventData* event = nullptr;
  const LoadChoiceData::ChoiceData* row = nullptr;  // null (and logged) when either is missing
};
Entry FindEntry(int eventId, const LoadEventData& events, const LoadChoiceData& choices);

// The parts of a choice row a panel is built from.
struct Panel {
  std::string title;
  int panelType = 0;
  std::string description;
  std::vector<std::string> labels;   // choices
  std::vector<std::string> targets;  // turnEvent, after the button conditions
};
Panel ReadPanel(const LoadChoiceData::ChoiceData& row, const std::string& title);

// Button conditions: code 1 holds while a gun is held; code 2 while buff 2003 is active,
// honoured only where `withBuff` is true. A holding condition swaps in specialTurnEvent.
void ApplyConditions(const LoadChoiceData::ChoiceData& row, const PlayerAttribute& pa, bool withBuff,
                     std::vector<std::string>& targets);

// True when the row's first change code reads as a non-zero integer.
bool HasChanges(const LoadChoiceData::ChoiceData& row);

// The survivor adjustments of a drawn amount, by the row's type: type 2 gives survivor 2
// half as much material again (toward zero) and scales every code but hours by the injury
// level; type 1 gives survivor 1 one more of everything but hours.
int AdjustAmount(int rowType, int code, int amount, const PlayerAttribute& pa);
// (1 - 0.2 x whole injury level) x amount in single precision, halves to even.
int InjuryScaled(int amount, float injured);

// Draws one amount per change code, in order, calling `each(code, amount)` as it goes
// (so a caller may apply it before the next draw). With `adjust`, AdjustAmount applies.
// Returns the change list.
OrderedMap<int, int> DrawChanges(const LoadChoiceData::ChoiceData& row, const PlayerAttribute& pa, bool adjust,
                                 const std::function<void(int, int)>& each = {});

}  // namespace choice
