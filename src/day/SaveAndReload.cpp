// Writing, checking and restoring the one saved game, and the new-game reset.
#include "day/SaveAndReload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <variant>

#include "data/LoadEventData.h"
#include "data/LoadPlayerData.h"
#include "data/LoadRecordData.h"
#include "day/Record.h"
#include "events/EventController.h"
#include "events/Events.h"
#include "facilities/Facility.h"
#include "facilities/Garden.h"
#include "facilities/Trap.h"
#include "facilities/Well.h"
#include "platform/JsonDepth.h"
#include "platform/Snapshot.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "state/PlayerAttribute.h"

using ojson = nlohmann::ordered_json;
using Data = SaveAndReload::Data;

namespace {

const char* kKey = "data";

// Every key of the saved game with the field it holds, in the order written.
using Member = std::variant<int Data::*, bool Data::*, float Data::*, std::vector<int> Data::*>;
struct Key {
  const char* name;
  Member member;
};
const Key kKeys[] = {
    {"gameMode", &Data::gameMode},
    {"playerId", &Data::playerId},
    {"day", &Data::day},
    {"time", &Data::time},
    {"foodCount", &Data::foodCount},
    {"waterCount", &Data::waterCount},
    {"medicineCount", &Data::medicineCount},
    {"materialCount", &Data::materialCount},
    {"bandageCount", &Data::bandageCount},
    {"gunCount", &Data::gunCount},
    {"manualCount", &Data::manualCount},
    {"glovesCount", &Data::glovesCount},
    {"lanternCount", &Data::lanternCount},
    {"manual2Count", &Data::manual2Count},
    {"hasWounded", &Data::hasWounded},
    {"hungry", &Data::hungry},
    {"thirsty", &Data::thirsty},
    {"injured", &Data::injured},
    {"sick", &Data::sick},
    {"ifTakeMedicine", &Data::ifTakeMedicine},
    {"ifBandageWound", &Data::ifBandageWound},
    {"ifAutoEat", &Data::ifAutoEat},
    {"ifAutoDrink", &Data::ifAutoDrink},
    {"isDie", &Data::isDie},
    {"goodAndEvil", &Data::goodAndEvil},
    {"buffs", &Data::buffs},
    {"gardenLevel", &Data::gardenLevel},
    {"trapLevel", &Data::trapLevel},
    {"wellLevel", &Data::wellLevel},
    {"fenceLevel", &Data::fenceLevel},
    {"gardenUseCount", &Data::gardenUseCount},
    {"trapUseCount", &Data::trapUseCount},
    {"wellUseCount", &Data::wellUseCount},
    {"gardenGrowthDay", &Data::gardenGrowthDay},
    {"trapState", &Data::trapState},
    {"wellgrowthDay", &Data::wellgrowthDay},
    {"events", &Data::events},
    {"postEventsId", &Data::postEventsId},
    {"postEventsDay", &Data::postEventsDay},
    {"repeatEventIds", &Data::repeatEventIds},
    {"endEventIds", &Data::endEventIds},
    {"openEvents", &Data::openEvents},
    {"openPostEvent", &Data::openPostEvent},
    {"firstEventId", &Data::firstEventId},
    {"ifAloneEvent", &Data::ifAloneEvent},
    {"recordId", &Data::recordId},
};

// The shortest decimal that reads back to the same float, so 2.2 is written "2.2";
// the exact value of the float when a shorter text would not come back bit for bit.
// (Fewest significant digits first; a float to_chars is missing from some standard libraries.)
ojson FloatValue(float f) {
  char buf[64];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    double shortest = std::strtod(buf, nullptr);
    if (static_cast<float>(shortest) == f) return shortest;
  }
  return static_cast<double>(f);
}

bool ReadInt(const ojson& v, int& out) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  auto s = v.get<int64_t>();
  if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(s);
  return true;
}

bool ReadFloat(const ojson& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  // Up to half a step past the largest float still reads as the largest float ("3.4028235e+38").
  const double limit = 3.4028235677973366e38;
  if (!std::isfinite(d) || std::fabs(d) >= limit) return false;
  out = static_cast<float>(std::clamp(d, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())));
  return true;
}

// A wrong value as the log line shows it: scalars as written (long texts cut), a list or an
// object by its kind only, since writing out a deeply nested one would exhaust the stack.
std::string Shown(const ojson& v) {
  if (v.is_structured()) return v.type_name();
  std::string s = v.dump(-1, ' ', false, ojson::error_handler_t::replace);
  return s.size() > 80 ? s.substr(0, 80) + "..." : s;
}

template <class T> T* On(plat::GameObject* o) { return o ? o->GetComponent<T>() : nullptr; }

bool InTable(const std::vector<int>& ids, const OrderedMap<int, LoadEventData::EventData>& table, int& bad) {
  for (int id : ids)
    if (!table.contains(id)) {
      bad = id;
      return false;
    }
  return true;
}

std::vector<int> Reversed(const std::vector<int>& v) { return {v.rbegin(), v.rend()}; }

}  // namespace

std::string SaveAndReload::ToText(const Data& d) {
  ojson j = ojson::object();
  for (const Key& k : kKeys) {
    std::visit(
        [&](auto m) {
          using T = std::decay_t<decltype(d.*m)>;
          if constexpr (std::is_same_v<T, float>) j[k.name] = FloatValue(d.*m);
          else j[k.name] = d.*m;
        },
        k.member);
  }
  return j.dump(4);
}

bool SaveAndReload::FromText(const std::string& text, Data& out, std::string& why) {
  // The saved game is two levels deep. Building a value nested thousands deep copies it
  // level by level (recursively) and exhausts the stack, so such a text is refused unread.
  if (plat::JsonNestingDepth(text) > 16) {
    why = "嵌套太深";
    return false;
  }
  ojson j = ojson::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = "不是有效的JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "存档不是一个对象";
    return false;
  }
  Data d;
  for (const Key& k : kKeys) {
    auto it = j.find(k.name);
    if (it == j.end()) {
      why = std::string("缺少键 ") + k.name;
      return false;
    }
    const ojson& v = *it;
    bool ok = std::visit(
        [&](auto m) -> bool {
          using T = std::decay_t<decltype(d.*m)>;
          if constexpr (std::is_same_v<T, int>) return ReadInt(v, d.*m);
          else if constexpr (std::is_same_v<T, float>) return ReadFloat(v, d.*m);
          else if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) return false;
            d.*m = v.get<bool>();
            return true;
          } else {
            if (!v.is_array()) return false;
            std::vector<int> list;
            list.reserve(v.size());
            for (const auto& e : v) {
              int x = 0;
              if (!ReadInt(e, x)) return false;
              list.push_back(x);
            }
            d.*m = std::move(list);
            return true;
          }
        },
        k.member);
    if (!ok) {
      why = std::string("键 ") + k.name + " 的类型不对: " + Shown(v);
      return false;
    }
  }
  out = std::move(d);
  return true;
}

bool SaveAndReload::Acceptable(const Data& d, std::string& why) const {
  auto fail = [&](std::string w) {
    why = std::move(w);
    return false;
  };
  if (d.gameMode < 1 || d.gameMode > 5) return fail("未知的 gameMode " + std::to_string(d.gameMode));
  if (!LoadPlayerData::getInstance().dbDictionary.contains(d.playerId))
    return fail("角色表里没有 playerId " + std::to_string(d.playerId));
  // Counters the day step moves on by one: a hand-edited value at the end of the int range
  // would overflow there. No game comes near this many days.
  const int kCounterLimit = 1000000;
  if (d.day < 1 || d.day > kCounterLimit) return fail("day 超出范围: " + std::to_string(d.day));
  if (d.hungry < -kCounterLimit || d.hungry > kCounterLimit) return fail("hungry 超出范围: " + std::to_string(d.hungry));
  if (d.thirsty < -kCounterLimit || d.thirsty > kCounterLimit) return fail("thirsty 超出范围: " + std::to_string(d.thirsty));
  if (d.time < 0 || d.time > 30) return fail("time 超出范围: " + std::to_string(d.time));

  // A level past the facility's last upgrade would read costs and yields that do not exist.
  struct Level {
    const char* key;
    int value;
    plat::GameObject* object;
  } levels[] = {{"gardenLevel", d.gardenLevel, Garden},
                {"trapLevel", d.trapLevel, Trap},
                {"wellLevel", d.wellLevel, Well},
                {"fenceLevel", d.fenceLevel, Fence}};
  for (const auto& l : levels) {
    int top = std::numeric_limits<int>::max();
    if (auto* f = On<Facility>(l.object)) top = static_cast<int>(f->needs.size());
    if (l.value < 0 || l.value > top) return fail(std::string(l.key) + " 超出范围: " + std::to_string(l.value));
  }
  struct Count {
    const char* key;
    int value;
  } counts[] = {{"gardenUseCount", d.gardenUseCount}, {"trapUseCount", d.trapUseCount},
                {"wellUseCount", d.wellUseCount},     {"gardenGrowthDay", d.gardenGrowthDay},
                {"wellgrowthDay", d.wellgrowthDay}};
  for (const auto& c : counts)
    if (c.value < 0 || c.value > kCounterLimit) return fail(std::string(c.key) + " 超出范围: " + std::to_string(c.value));
  if (d.trapState != 0 && d.trapState != 1 && d.trapState != 3)
    return fail("trapState 超出范围: " + std::to_string(d.trapState));

  if (d.postEventsId.size() != d.postEventsDay.size()) return fail("postEventsId 与 postEventsDay 长度不同");
  const auto& events = LoadEventData::getInstance().dbDictionary;
  struct List {
    const char* key;
    const std::vector<int>* ids;
  } lists[] = {{"events", &d.events},           {"postEventsId", &d.postEventsId},
               {"repeatEventIds", &d.repeatEventIds}, {"endEventIds", &d.endEventIds},
               {"openEvents", &d.openEvents},   {"openPostEvent", &d.openPostEvent}};
  for (const auto& l : lists) {
    int bad = 0;
    if (!InTable(*l.ids, events, bad)) return fail(std::string("事件表里没有 ") + l.key + " 中的 " + std::to_string(bad));
  }
  // 0 is what an empty draw gives: the day then simply has no first event or journal entry.
  if (d.firstEventId != 0 && !events.contains(d.firstEventId))
    return fail("事件表里没有 firstEventId " + std::to_string(d.firstEventId));
  if (d.recordId != 0 && !LoadRecordData::getInstance().dbDictionary.contains(d.recordId))
    return fail("日记表里没有 recordId " + std::to_string(d.recordId));
  return true;
}

Data SaveAndReload::Collect() const {
  const PlayerAttribute& pa = PlayerAttribute::getInstance();
  Data d;
  d.gameMode = pa.gameMode;
  d.playerId = pa.playerId;
  d.day = pa.day;
  d.time = pa.time;
  auto count = [&](const char* key) {
    auto it = pa.backpack.find(key);
    return it == pa.backpack.end() ? 0 : it->second;
  };
  d.foodCount = count("foodCount");
  d.waterCount = count("waterCount");
  d.medicineCount = count("medicineCount");
  d.materialCount = count("materialCount");
  d.bandageCount = count("bandageCount");
  d.gunCount = count("gunCount");
  d.manualCount = count("manualCount");
  d.glovesCount = count("glovesCount");
  d.lanternCount = count("lanternCount");
  d.manual2Count = count("manual2Count");
  d.hasWounded = pa.hasWounded;
  d.hungry = pa.hungry;
  d.thirsty = pa.thirsty;
  d.injured = pa.injured;
  d.sick = pa.sick;
  d.ifTakeMedicine = pa.ifTakeMedicine;
  d.ifBandageWound = pa.ifBandageWound;
  d.ifAutoEat = pa.ifAutoEat;
  d.ifAutoDrink = pa.ifAutoDrink;
  d.isDie = pa.isDie;
  d.goodAndEvil = pa.goodAndEvil;
  d.buffs = pa.buffs;

  if (auto* f = On<Facility>(Garden)) d.gardenLevel = f->facilityLevel, d.gardenUseCount = f->useCount;
  if (auto* f = On<Facility>(Trap)) d.trapLevel = f->facilityLevel, d.trapUseCount = f->useCount;
  if (auto* f = On<Facility>(Well)) d.wellLevel = f->facilityLevel, d.wellUseCount = f->useCount;
  if (auto* f = On<Facility>(Fence)) d.fenceLevel = f->facilityLevel;
  if (auto* g = On<::Garden>(Garden)) d.gardenGrowthDay = g->growthDay;
  if (auto* t = On<::Trap>(Trap)) d.trapState = t->state;
  if (auto* w = On<::Well>(Well)) d.wellgrowthDay = w->growthDay;

  if (Events) {
    // Cards already on their way out (removed earlier this frame) are no longer on the board.
    for (auto* card : Events->children())
      if (!card->pendingDestroy())
        if (auto* ec = card->GetComponent<EventController>()) d.events.push_back(ec->eventId);
  }
  if (auto* ev = On<::Events>(Events)) {
    for (const auto& [day, id] : ev->postEvents) {
      d.postEventsId.push_back(id);
      d.postEventsDay.push_back(day);
    }
    d.repeatEventIds = ev->repeatEventIds;
    d.endEventIds = Reversed(ev->endEventIds);
    d.openEvents = Reversed(ev->openEvents);
    d.openPostEvent = Reversed(ev->openPostEvents);
    d.firstEventId = ev->firstEventId;
    d.ifAloneEvent = ev->ifAloneEvent;
  }
  if (auto* r = On<::Record>(Record)) d.recordId = r->recordId;
  return d;
}

void SaveAndReload::SaveData() {
  auto& store = plat::Prefs::Get();
  store.Set(kKey, ToText(Collect()));
  store.Flush();
  plat::Log("存档成功");
}

bool SaveAndReload::ReloadData() {
  auto& store = plat::Prefs::Get();
  std::optional<std::string> text = store.Get(kKey);
  if (!text) {
    plat::Log("读档失败：没有存档");
    return false;
  }
  Data d;
  std::string why;
  if (!FromText(*text, d, why) || !Acceptable(d, why)) {
    plat::Log("读档失败：" + why);
    return false;
  }

  PlayerAttribute& pa = PlayerAttribute::getInstance();
  pa.gameMode = d.gameMode;
  pa.playerId = d.playerId;
  pa.day = d.day;
  pa.time = d.time;
  pa.hungry = d.hungry;
  pa.thirsty = d.thirsty;
  pa.hasWounded = d.hasWounded;
  pa.injured = d.injured;
  pa.sick = d.sick;
  pa.ifTakeMedicine = d.ifTakeMedicine;
  pa.ifBandageWound = d.ifBandageWound;
  pa.ifAutoEat = d.ifAutoEat;
  pa.ifAutoDrink = d.ifAutoDrink;
  pa.isDie = d.isDie;
  pa.goodAndEvil = d.goodAndEvil;
  pa.backpack["foodCount"] = d.foodCount;
  pa.backpack["waterCount"] = d.waterCount;
  pa.backpack["medicineCount"] = d.medicineCount;
  pa.backpack["materialCount"] = d.materialCount;
  pa.backpack["bandageCount"] = d.bandageCount;
  pa.backpack["gunCount"] = d.gunCount;
  pa.backpack["manualCount"] = d.manualCount;
  pa.backpack["glovesCount"] = d.glovesCount;
  pa.backpack["lanternCount"] = d.lanternCount;
  pa.backpack["manual2Count"] = d.manual2Count;
  pa.buffs = d.buffs;

  auto* gardenF = On<Facility>(Garden);
  auto* trapF = On<Facility>(Trap);
  auto* wellF = On<Facility>(Well);
  auto* fenceF = On<Facility>(Fence);
  if (gardenF) gardenF->facilityLevel = d.gardenLevel, gardenF->useCount = d.gardenUseCount;
  if (trapF) trapF->facilityLevel = d.trapLevel, trapF->useCount = d.trapUseCount;
  if (wellF) wellF->facilityLevel = d.wellLevel, wellF->useCount = d.wellUseCount;
  if (fenceF) fenceF->facilityLevel = d.fenceLevel;
  auto* garden = On<::Garden>(Garden);
  auto* trap = On<::Trap>(Trap);
  auto* well = On<::Well>(Well);
  if (garden) garden->growthDay = d.gardenGrowthDay;
  if (trap) trap->state = d.trapState;
  if (well) well->growthDay = d.wellgrowthDay;
  for (auto* f : {gardenF, trapF, wellF, fenceF})
    if (f) f->Refresh();
  if (garden) garden->Refresh();
  if (trap) trap->Refresh();
  if (well) well->Refresh();

  if (auto* ev = On<::Events>(Events)) {
    ev->ClearAllEvents();
    for (int id : d.events) ev->GenOneEvent(id);
    ev->postEvents.clear();
    for (size_t i = 0; i < d.postEventsDay.size(); ++i) ev->postEvents[d.postEventsDay[i]] = d.postEventsId[i];
    ev->repeatEventIds = d.repeatEventIds;
    ev->endEventIds = d.endEventIds;
    ev->openEvents = d.openEvents;
    ev->openPostEvents = d.openPostEvent;
    ev->firstEventId = d.firstEventId;
    ev->ifAloneEvent = d.ifAloneEvent;
    ev->EnterEvent(d.firstEventId);
  }

  auto* record = On<::Record>(Record);
  if (record) record->recordId = d.recordId;
  plat::Log("读档成功");
  if (record) {
    record->ClearAllRecord();
    record->DisplayRecord();
  }
  return true;
}

void SaveAndReload::ClearData() {
  auto& store = plat::Prefs::Get();
  store.Delete(kKey);
  store.Flush();
}

void SaveAndReload::InitData() {
  ClearData();
  PlayerAttribute::getInstance().InitAttribute();

  auto* gardenF = On<Facility>(Garden);
  auto* trapF = On<Facility>(Trap);
  auto* wellF = On<Facility>(Well);
  for (auto* f : {gardenF, trapF, wellF, On<Facility>(Fence)})
    if (f) f->facilityLevel = 0;
  for (auto* f : {gardenF, trapF, wellF})
    if (f) f->useCount = 0;
  auto* garden = On<::Garden>(Garden);
  auto* trap = On<::Trap>(Trap);
  auto* well = On<::Well>(Well);
  if (garden) garden->growthDay = 0;
  if (trap) trap->state = 0;
  if (well) well->growthDay = 0;
  // The fence is refreshed by the new game itself once the survivor is chosen.
  for (auto* f : {gardenF, trapF, wellF})
    if (f) f->Refresh();
  if (garden) garden->Refresh();
  if (trap) trap->Refresh();
  if (well) well->Refresh();

  if (auto* ev = On<::Events>(Events)) {
    ev->ClearAllEvents();
    ev->postEvents.clear();
    ev->repeatEventIds.clear();
    ev->endEventIds.clear();
    ev->openEvents.clear();
    ev->openPostEvents.clear();
    ev->firstEventId = 0;
    ev->ifAloneEvent = true;
  }
  if (auto* r = On<::Record>(Record)) {
    r->recordId = 0;
    r->ClearAllRecord();
    r->repeatRecordIds.clear();
  }
}

static plat::Registrar<SaveAndReload> reg("SaveAndReload",
    {plat::Field("Garden", &SaveAndReload::Garden), plat::Field("Trap", &SaveAndReload::Trap),
     plat::Field("Well", &SaveAndReload::Well), plat::Field("Fence", &SaveAndReload::Fence),
     plat::Field("Events", &SaveAndReload::Events), plat::Field("Record", &SaveAndReload::Record)},
    {plat::Method("SaveData", &SaveAndReload::SaveData), plat::Method("ReloadData", &SaveAndReload::ReloadData),
     plat::Method("ClearData", &SaveAndReload::ClearData), plat::Method("InitData", &SaveAndReload::InitData)});

static plat::StateSection saveState("save", [](plat::Scene&) -> plat::json { return plat::Prefs::Get().Has(kKey); });
