// The process-wide journal-entry table ("Data/record"), rows keyed by id in file order.
//
// One row per journal line the day end can write. Rows are read-only after loading. A text
// field whose column is missing from the file (or whose line is too short to reach it) is
// the empty string: no reader of these tables tells an absent cell from an empty one.
#pragma once
#include <optional>
#include <span>
#include <string>

#include "data/GameTable.h"
#include "data/TableColumns.h"
#include "platform/OrderedMap.h"

class LoadRecordData : public GameTable<LoadRecordData> {
 public:
  struct RecordData {
    int id = 0;
    std::string mode;
    std::string record;
    std::string happenDaySlot;
    int weight = 0;
    int repeatable = 0;
  };

  // A separate empty table (tests, tools); the game reads getInstance().
  LoadRecordData() = default;

  // Rows by id, in the order of the file's data lines. Never cleared.
  OrderedMap<int, RecordData> dbDictionary;

  // The header names this table reads, with their field kinds.
  static std::span<const TableColumn<RecordData>> Columns();
};
