// The columns of the journal-entry table ("Data/record").
#include "data/LoadRecordData.h"

// Ties the six header names of the journal table to fields of RecordData; the span views a
// function static, so it outlives the call.
std::span<const TableColumn<LoadRecordData::RecordData>> LoadRecordData::Columns() {
  using R = RecordData;
  static const TableColumn<R> columns[] = {
      IntColumn("id", &R::id),          TextColumn("mode", &R::mode),
      TextColumn("record", &R::record), TextColumn("happenDaySlot", &R::happenDaySlot),
      IntColumn("weight", &R::weight),  IntColumn("repeatable", &R::repeatable),
  };
  return columns;
}
