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

#include "data/TableColumns.h"
#include "platform/OrderedMap.h"

class LoadEventData {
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

  // The process-wide table, created empty on the first call and never released.
  static LoadEventData& getInstance();

  // A separate empty table (tests, tools); the game reads getInstance().
  LoadEventData() = default;
  LoadEventData(const LoadEventData&) = delete;
  LoadEventData& operator=(const LoadEventData&) = delete;

  // Rows by id, in the order of the file's data lines. Never cleared.
  OrderedMap<int, EventData> dbDictionary;

  // Adds the rows of one table text (nothing when there is no text; see FillTable).
  void LoadDb(const std::optional<std::string>& csvFile);

  // The header names this table reads, with their field kinds.
  static std::span<const TableColumn<EventData>> Columns();

 private:
  static LoadEventData* _led;
};
