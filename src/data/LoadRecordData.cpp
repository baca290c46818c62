// Loading of the journal-entry table ("Data/record").
#include "data/LoadRecordData.h"

LoadRecordData* LoadRecordData::_lrd = nullptr;

LoadRecordData& LoadRecordData::getInstance() {
  if (_lrd == nullptr) _lrd = new LoadRecordData();  // lives until the process ends
  return *_lrd;
}

std::span<const TableColumn<LoadRecordData::RecordData>> LoadRecordData::Columns() {
  using R = RecordData;
  static const TableColumn<R> columns[] = {
      IntColumn("id", &R::id),          TextColumn("mode", &R::mode),
      TextColumn("record", &R::record), TextColumn("happenDaySlot", &R::happenDaySlot),
      IntColumn("weight", &R::weight),  IntColumn("repeatable", &R::repeatable),
  };
  return columns;
}

void LoadRecordData::LoadDb(const std::optional<std::string>& csvFile) { FillTable(dbDictionary, csvFile, Columns()); }
