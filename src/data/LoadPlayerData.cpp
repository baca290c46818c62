// Loading of the character table ("Data/player").
#include "data/LoadPlayerData.h"

LoadPlayerData* LoadPlayerData::_lpd = nullptr;

LoadPlayerData& LoadPlayerData::getInstance() {
  if (_lpd == nullptr) _lpd = new LoadPlayerData();  // lives until the process ends
  return *_lpd;
}

std::span<const TableColumn<LoadPlayerData::PlayerData>> LoadPlayerData::Columns() {
  using R = PlayerData;
  static const TableColumn<R> columns[] = {
      IntColumn("id", &R::id),
      TextColumn("name", &R::name),
      TextColumn("desc", &R::desc),
  };
  return columns;
}

void LoadPlayerData::LoadDb(const std::optional<std::string>& csvFile) { FillTable(dbDictionary, csvFile, Columns()); }
