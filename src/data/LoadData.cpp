// Loading the four tables once per process, at scene creation.
#include "data/LoadData.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Schema.h"

LoadData::LoadData()
    : _LoadEventData(&LoadEventData::getInstance()),
      _LoadChoiceData(&LoadChoiceData::getInstance()),
      _LoadRecordData(&LoadRecordData::getInstance()),
      _LoadPlayerData(&LoadPlayerData::getInstance()) {}

void LoadData::Awake() {
  eventFile = plat::Resources::LoadText("Data/event");
  choiceFile = plat::Resources::LoadText("Data/choice");
  recordFile = plat::Resources::LoadText("Data/record");
  playerFile = plat::Resources::LoadText("Data/player");
  // A table already filled (the scene was made again in this process) is not read twice.
  if (_LoadEventData->dbDictionary.empty()) _LoadEventData->LoadDb(eventFile);
  if (_LoadChoiceData->dbDictionary.empty()) _LoadChoiceData->LoadDb(choiceFile);
  if (_LoadRecordData->dbDictionary.empty()) _LoadRecordData->LoadDb(recordFile);
  if (_LoadPlayerData->dbDictionary.empty()) _LoadPlayerData->LoadDb(playerFile);
  auto it = _LoadPlayerData->dbDictionary.find(1);
  // No survivor 1: the line still comes, empty, rather than reading a missing row.
  plat::Log(it != _LoadPlayerData->dbDictionary.end() ? it->second.name : std::string());
}

static plat::Registrar<LoadData> reg("LoadData", {}, {}, plat::AwakeOrder::First);

// The tables as driver records: their ids in table order, and one row by id.
namespace {
template <class T, class Row> plat::json RowJson(const Row& r) {
  plat::json j = plat::json::object();
  for (const auto& c : T::Columns()) {
    if (c.intField)
      j[c.name] = r.*(c.intField);
    else
      j[c.name] = r.*(c.textField);
  }
  return j;
}

template <class T> plat::TypeDesc TableRecord(const char* name) {
  plat::TypeDesc t;
  t.name = name;
  t.instance = [] { return static_cast<void*>(&T::getInstance()); };
  plat::FieldDesc ids;
  ids.name = "ids";
  ids.kind = plat::FieldKind::IntList;
  ids.get = [](void* o) -> plat::json {
    plat::json a = plat::json::array();
    for (auto& [id, row] : static_cast<T*>(o)->dbDictionary) a.push_back(id);
    return a;
  };
  t.fields.push_back(ids);
  plat::MethodDesc row;
  row.name = "Row";
  row.argc = 1;
  row.invoke = [](void* o, const plat::json& args) -> plat::json {
    int id;
    if (!args.is_array() || args.size() != 1 || !plat::JsonToInt(args[0], id))
      throw std::runtime_error("Row takes an id");
    auto& db = static_cast<T*>(o)->dbDictionary;
    auto it = db.find(id);
    if (it == db.end()) return nullptr;
    return RowJson<T>(it->second);
  };
  t.methods.push_back(row);
  return t;
}

struct RegisterTables {
  RegisterTables() {
    plat::Schema::AddRecord(TableRecord<LoadEventData>("LoadEventData"));
    plat::Schema::AddRecord(TableRecord<LoadChoiceData>("LoadChoiceData"));
    plat::Schema::AddRecord(TableRecord<LoadRecordData>("LoadRecordData"));
    plat::Schema::AddRecord(TableRecord<LoadPlayerData>("LoadPlayerData"));
  }
} registerTables;
}  // namespace
