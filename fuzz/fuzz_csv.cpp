// Fuzzes the table reader: one text split into lines and cells, then loaded as each of the four tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/CsvReadWrite.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "data/LoadPlayerData.h"
#include "data/LoadRecordData.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<std::string> text(std::string(reinterpret_cast<const char*>(data), size));
  auto lines = lib::CsvReadWrite::LoadTextFile(text);
  if (!lines || lines->empty()) __builtin_trap();  // a text always gives at least one line

  // Fresh tables each time: the process-wide ones keep the first row of each id forever.
  LoadEventData events;
  events.LoadDb(text);
  LoadChoiceData choices;
  choices.LoadDb(text);
  LoadRecordData records;
  records.LoadDb(text);
  LoadPlayerData players;
  players.LoadDb(text);
  plat::TakeLogLines();
  return 0;
}
