// The process-wide character table ("Data/player"), rows keyed by id in file order.
//
// One row per survivor the player can choose. Rows are read-only after loading. A text field
// whose column is missing from the file (or whose line is too short to reach it) is the
// empty string: no reader of these tables tells an absent cell from an empty one.
#pragma once
#include <optional>
#include <span>
#include <string>

#include "data/GameTable.h"
#include "data/TableColumns.h"
#include "platform/OrderedMap.h"

class LoadPlayerData : public GameTable<LoadPlayerData> {
 public:
  struct PlayerData {
    int id = 0;
    std::string name;
    std::string desc;
  };

  // A separate empty table (tests, tools); the game reads getInstance().
  LoadPlayerData() = default;

  // Rows by id, in the order of the file's data lines. Never cleared.
  OrderedMap<int, PlayerData> dbDictionary;

  // The header names this table reads, with their field kinds.
  static std::span<const TableColumn<PlayerData>> Columns();
};
