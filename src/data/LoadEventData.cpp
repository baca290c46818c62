// The columns of the event table ("Data/event").
#include "data/LoadEventData.h"

// Ties each header name of the event table to the row field it fills and to its kind, whole number
// or text. The list is a function static, so the returned span stays valid after the call.
std::span<const TableColumn<LoadEventData::EventData>> LoadEventData::Columns() {
  using R = EventData;
  static const TableColumn<R> columns[] = {
      IntColumn("id", &R::id),
      TextColumn("name", &R::name),
      TextColumn("mode", &R::mode),
      IntColumn("type", &R::type),
      IntColumn("properties", &R::properties),
      IntColumn("hasCondition", &R::hasCondition),
      IntColumn("openEvent", &R::openEvent),
      TextColumn("timeSlot", &R::timeSlot, false),
      IntColumn("duration", &R::duration, false),
      TextColumn("happenDaySlot", &R::happenDaySlot),
      IntColumn("weight", &R::weight),
      IntColumn("repeatable", &R::repeatable),
      TextColumn("mutexEvent", &R::mutexEvent),
  };
  return columns;
}
