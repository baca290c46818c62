// The columns of the choice table ("Data/choice").
#include "data/LoadChoiceData.h"

// Binds each header name to the ChoiceData field that receives its cells. GameTable::LoadDb passes
// this list to FillTable, and RowJson in LoadData.cpp walks it to write a row out, so a column
// added here reaches both loading and the driver's records.
std::span<const TableColumn<LoadChoiceData::ChoiceData>> LoadChoiceData::Columns() {
  using R = ChoiceData;
  // Static because the returned span only points at this array, which must outlive the call.
  static const TableColumn<R> columns[] = {
      IntColumn("id", &R::id),
      IntColumn("type", &R::type),
      IntColumn("dependEvent", &R::dependEvent),
      TextColumn("turnInterface", &R::turnInterface),
      TextColumn("choices", &R::choices),
      TextColumn("turnEvent", &R::turnEvent),
      TextColumn("specialCondition", &R::specialCondition),
      TextColumn("specialTurnEvent", &R::specialTurnEvent),
      TextColumn("dataChangeType", &R::dataChangeType),
      TextColumn("dataChangeValue", &R::dataChangeValue),
      IntColumn("overEvent", &R::overEvent),
      TextColumn("openEvent", &R::openEvent),
      IntColumn("endEvent", &R::endEvent),
      TextColumn("record", &R::record),
      IntColumn("displayOnly", &R::displayOnly),
      IntColumn("transition", &R::transition),
      TextColumn("soundEffect", &R::soundEffect),
  };
  return columns;
}
