// The process-wide event table ("Data/event"), rows keyed by id in file order.
//
// One row per event: board events, first events of a day and events that only come
// scheduled. Rows are read-only after loading. A text field whose column is missing from the
// file (or whose line is too short to reach it) is the empty string: no reader of these
// tables tells an absent cell from an empty one.
#pragma once
#include <optional>
#include <span>
#include <string>

#include "data/GameTable.h"
#include "data/TableColumns.h"
#include "platform/OrderedMap.h"

class LoadEventData : public GameTable<LoadEventData> {
 public:
  struct EventData {
    int id = 0;
    std::string name;
    std::string mode;
    int type = 0;
    int properties = 0;
    int hasCondition = 0;
    int openEvent = 0;
    std::string timeSlot;
    int duration = 0;
    std::string happenDaySlot;
    int weight = 0;
    int repeatable = 0;
    std::string mutexEvent;
  };

  // A separate empty table (tests, tools); the game reads getInstance().
  LoadEventData() = default;

  // Rows by id, in the order of the file's data lines. Never cleared.
  OrderedMap<int, EventData> dbDictionary;

  // The header names this table reads, with their field kinds.
  static std::span<const TableColumn<EventData>> Columns();
};
