// The shape the four game tables share: one process-wide instance, and rows added from table texts.
//
// A table derives from GameTable<itself> and declares what differs: its row type, its
// `dbDictionary` of rows by id, and its `Columns()`.
#pragma once
#include <optional>
#include <string>

#include "data/TableColumns.h"

template <class Self> class GameTable {
 public:
  // The process-wide table, created empty on the first call and never released.
  static Self& getInstance() {
    static Self* table = new Self();  // lives until the process ends
    return *table;
  }

  GameTable(const GameTable&) = delete;
  GameTable& operator=(const GameTable&) = delete;

  // Adds the rows of one table text (nothing when there is no text; see FillTable).
  void LoadDb(const std::optional<std::string>& csvFile) {
    Self& self = static_cast<Self&>(*this);
    FillTable(self.dbDictionary, csvFile, Self::Columns());
  }

 protected:
  GameTable() = default;
};
