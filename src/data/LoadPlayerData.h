// The process-wide character table ("Data/player"), rows keyed by id in file order.
//
// One row per survivor the player can choose. Rows are read-only after loading. A text field
// whose column is missing from the file (or whose line is too short to reach it) is the
// empty string: no reader of these tables tells an absent cell from an empty one.
#pragma once
#include <optional>
#include <span>
#include <string>

#include "data/TableColumns.h"
#include "platform/OrderedMap.h"

class LoadPlayerData {
 public:
  struct PlayerData {
    int id = 0;
    std::string name;
    std::string desc;
  };

  // The process-wide table, created empty on the first call and never released.
  static LoadPlayerData& getInstance();

  // A separate empty table (tests, tools); the game reads getInstance().
  LoadPlayerData() = default;
  LoadPlayerData(const LoadPlayerData&) = delete;
  LoadPlayerData& operator=(const LoadPlayerData&) = delete;

  // Rows by id, in the order of the file's data lines. Never cleared.
  OrderedMap<int, PlayerData> dbDictionary;

  // Adds the rows of one table text (nothing when there is no text; see FillTable).
  void LoadDb(const std::optional<std::string>& csvFile);

  // The header names this table reads, with their field kinds.
  static std::span<const TableColumn<PlayerData>> Columns();

 private:
  static LoadPlayerData* _lpd;
};
