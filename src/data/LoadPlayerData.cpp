// The columns of the character table ("Data/player").
#include "data/LoadPlayerData.h"

std::span<const TableColumn<LoadPlayerData::PlayerData>> LoadPlayerData::Columns() {
  using R = PlayerData;
  static const TableColumn<R> columns[] = {
      IntColumn("id", &R::id),
      TextColumn("name", &R::name),
      TextColumn("desc", &R::desc),
  };
  return columns;
}
