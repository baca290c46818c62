// The process-wide choice table ("Data/choice"), rows keyed by id in file order.
//
// One row per panel that an event or a choice button opens. Rows are read-only after
// loading. A text field whose column is missing from the file (or whose line is too short to
// reach it) is the empty string: no reader of these tables tells an absent cell from an
// empty one.
#pragma once
#include <optional>
#include <span>
#include <string>

#include "data/GameTable.h"
#include "data/TableColumns.h"
#include "platform/OrderedMap.h"

class LoadChoiceData : public GameTable<LoadChoiceData> {
 public:
  struct ChoiceData {
    int id = 0;
    int type = 0;
    int dependEvent = 0;
    std::string turnInterface;
    std::string choices;
    std::string turnEvent;
    std::string specialCondition;
    std::string specialTurnEvent;
    std::string dataChangeType;
    std::string dataChangeValue;
    int overEvent = 0;
    std::string openEvent;
    int endEvent = 0;
    std::string record;
    int displayOnly = 0;
    int transition = 0;
    std::string soundEffect;
  };

  // A separate empty table (tests, tools); the game reads getInstance().
  LoadChoiceData() = default;

  // Rows by id, in the order of the file's data lines. Never cleared.
  OrderedMap<int, ChoiceData> dbDictionary;

  // The header names this table reads, with their field kinds.
  static std::span<const TableColumn<ChoiceData>> Columns();
};
