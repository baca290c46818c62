// The column lists of the four tables and the one loader they share.
//
// A table names each column once (header text = field name, integer or text), and
// that list serves both LoadDb and the table checker.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/Cells.h"
#include "data/CsvReadWrite.h"
#include "platform/OrderedMap.h"

template <class R> struct TableColumn {
  const char* name;
  int R::*intField = nullptr;  // exactly one of the two is set
  std::string R::*textField = nullptr;
  bool played = true;  // false for a column that is loaded but that no rule of play reads
};

template <class R> TableColumn<R> IntColumn(const char* name, int R::*f, bool played = true) {
  return {name, f, nullptr, played};
}
template <class R> TableColumn<R> TextColumn(const char* name, std::string R::*f, bool played = true) {
  return {name, nullptr, f, played};
}

// Fills `db` from a table text: data lines 3 up to the second-to-last line; in each,
// the cells 0 up to its second-to-last cell, stored in the field its header cell
// names. Integer cells that are not integers leave the field at 0, cells beyond the
// header are skipped, and a repeated id keeps the first row; the table checker
// reports all three before the game starts.
template <class R> void FillTable(OrderedMap<int, R>& db, const std::optional<std::string>& csvFile,
                                  std::span<const TableColumn<R>> columns) {
  auto lines = lib::CsvReadWrite::LoadTextFile(csvFile);
  if (!lines) return;
  // The header is matched against the field names once, not once per cell.
  const std::vector<std::string>& header = (*lines)[0];
  std::vector<const TableColumn<R>*> columnOf(header.size(), nullptr);
  for (size_t j = 0; j < header.size(); ++j)
    for (const auto& c : columns)
      if (header[j] == c.name) columnOf[j] = &c;

  for (size_t i = 3; i + 1 < lines->size(); ++i) {
    std::vector<std::string>& cells = (*lines)[i];
    R record{};
    for (size_t j = 0; j + 1 < cells.size() && j < columnOf.size(); ++j) {
      const TableColumn<R>* c = columnOf[j];
      if (c == nullptr) continue;
      if (c->intField) {
        int v;
        if (ParseInt(cells[j], v)) record.*(c->intField) = v;
      } else {
        record.*(c->textField) = std::move(cells[j]);
      }
    }
    int id = record.id;
    db.try_emplace(id, std::move(record));
  }
}
