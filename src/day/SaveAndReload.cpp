// Writing, checking and restoring the one saved game, and the new-game reset.
#include "day/SaveAndReload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <variant>

#include "data/LoadEventData.h"
#include "data/LoadPlayerData.h"
#include "data/LoadRecordData.h"
#include "events/EventController.h"
#include "events/Events.h"
#include "facilities/Facility.h"
#include "facilities/Garden.h"
#include "facilities/Trap.h"
#include "facilities/Well.h"
#include "journal/Record.h"
#include "platform/JsonDepth.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "present/Tips.h"
#include "state/PlayerAttribute.h"

using ojson = nlohmann::ordered_json;
using Data = SaveAndReload::Data;

namespace {

// What the player is told when a save cannot be read or written.
const plat::Str kTooDeep{"save.why.tooDeep", "嵌套太深"};
const plat::Str kNotJson{"save.why.notJson", "不是有效的JSON"};
const plat::Str kNotObject{"save.why.notObject", "存档不是一个对象"};
const plat::Str kMissingKey{"save.why.missingKey", "缺少键 {key}"};
const plat::Str kWrongType{"save.why.wrongType", "键 {key} 的类型不对: {value}"};
const plat::Str kUnknownMode{"save.why.unknownMode", "未知的 gameMode {n}"};
const plat::Str kNoPlayer{"save.why.noPlayer", "角色表里没有 playerId {n}"};
const plat::Str kOutOfRange{"save.why.outOfRange", "{key} 超出范围: {n}"};
const plat::Str kPostLengths{"save.why.postLengths", "postEventsId 与 postEventsDay 长度不同"};
const plat::Str kExtraTooDeep{"save.why.extraTooDeep", "dataExtra 嵌套太深"};
const plat::Str kExtraNotObject{"save.why.extraNotObject", "dataExtra 不是一个JSON对象"};
const plat::Str kExtraMissingKey{"save.why.extraMissingKey", "dataExtra 缺少键 {key}"};
const plat::Str kExtraWrongType{"save.why.extraWrongType", "dataExtra 键 {key} 的类型不对: {value}"};
const plat::Str kExtraDiary{"save.why.extraDiary", "dataExtra 键 diary 的类型不对"};
const plat::Str kNotHoldout{"save.why.notHoldout", "这不是坚守的存档文件"};
const plat::Str kBadVersion{"save.why.badVersion", "存档文件的版本不对: {value}"};
const plat::Str kNewerVersion{"save.why.newerVersion", "存档文件来自更新的游戏（版本 {n}）"};
const plat::Str kNoData{"save.why.noData", "存档文件里没有 data 对象"};
const plat::Str kReadOnly{"save.why.readOnly", "存档文件不能写入"};
const plat::Str kLocked{"save.why.locked", "存档被另一个程序占用"};
const plat::Str kFull{"save.why.full", "磁盘已满或无法写入"};
const plat::Str kDamaged{"save.why.damaged", "存档文件已损坏"};
const plat::Str kUnusable{"save.why.unusable", "存档文件无法使用"};
const plat::Str kNoSave{"save.why.noSave", "没有存档"};
const plat::Str kNoBackup{"save.why.noBackup", "没有备份"};
const plat::Str kSaveFailed{"save.failed", "保存失败：{why}"};

// The current save lies under two keys, the game record and its optional companion. The backup is
// one value in the export file's format, with both parts inside, so the two kinds are read by
// different paths in LoadStored.
const char* kKey = "data";
const char* kExtraKey = "dataExtra";
const char* kBackupKey = "dataBackup";
// Values the day end moves on by a step: a hand-edited value at the end of the int range
// would overflow there. No game comes near this many days.
const int kCounterLimit = 1000000;
// Written into every file text. ReadFile refuses a higher number and accepts a file without one,
// so raising this makes builds that still hold the lower number refuse the new files.
const int kFileVersion = 1;

// Every key of the saved game with the field it holds, in the order written, and for the
// survivor's keys the field of PlayerAttribute it is copied from and back to. The keys of the
// facilities, the board and the journal are copied by Collect and Restore.
using Member = std::variant<int Data::*, bool Data::*, float Data::*, std::vector<int> Data::*>;
// The variant's active alternative picks the JSON type for both writing and checking, so the table
// alone decides how a key is stored. Null collect and restore functions mark a key that the loops
// over the survivor's keys pass by.
struct Key {
  const char* name;
  Member member;
  std::function<void(Data&, const PlayerAttribute&)> collect;
  std::function<void(const Data&, PlayerAttribute&)> restore;
};

// T is deduced from both member pointers, so a pair of fields whose types differ does not compile
// instead of being converted silently.
template <class T> Key Survivor(const char* name, T Data::*d, T PlayerAttribute::*p) {
  return {name, d, [d, p](Data& to, const PlayerAttribute& pa) { to.*d = pa.*p; },
          [d, p](const Data& from, PlayerAttribute& pa) { pa.*p = from.*d; }};
}

// A backpack count, saved under its own key; a backpack without the key saves 0.
Key Count(const char* name, int Data::*d) {
  return {name, d,
          [name, d](Data& to, const PlayerAttribute& pa) {
            // The survivor is const here, so the lookup uses find: operator[] would have to insert
            // a missing item. Restoring does insert, so after a load the backpack has an entry for
            // each counted item, even at 0.
            auto it = pa.backpack.find(name);
            to.*d = it == pa.backpack.end() ? 0 : it->second;
          },
          [name, d](const Data& from, PlayerAttribute& pa) { pa.backpack[name] = from.*d; }};
}

// For a key whose value lives outside the survivor. It is still written, required and type-checked
// like the rest, but a new one does nothing until Collect and Restore copy it by hand.
template <class T> Key Other(const char* name, T Data::*d) { return {name, d, nullptr, nullptr}; }

// FromText requires every key listed here, so adding one makes all saves written without it
// unreadable. A value that older saves may lack belongs in the companion, which may be absent and
// whose reader can treat a key as optional, as it does the diary.
const Key kKeys[] = {
    Survivor("gameMode", &Data::gameMode, &PlayerAttribute::gameMode),
    Survivor("playerId", &Data::playerId, &PlayerAttribute::playerId),
    Survivor("day", &Data::day, &PlayerAttribute::day),
    Survivor("time", &Data::time, &PlayerAttribute::time),
    Count("foodCount", &Data::foodCount),
    Count("waterCount", &Data::waterCount),
    Count("medicineCount", &Data::medicineCount),
    Count("materialCount", &Data::materialCount),
    Count("bandageCount", &Data::bandageCount),
    Count("gunCount", &Data::gunCount),
    Count("manualCount", &Data::manualCount),
    Count("glovesCount", &Data::glovesCount),
    Count("lanternCount", &Data::lanternCount),
    Count("manual2Count", &Data::manual2Count),
    Survivor("hasWounded", &Data::hasWounded, &PlayerAttribute::hasWounded),
    Survivor("hungry", &Data::hungry, &PlayerAttribute::hungry),
    Survivor("thirsty", &Data::thirsty, &PlayerAttribute::thirsty),
    Survivor("injured", &Data::injured, &PlayerAttribute::injured),
    Survivor("sick", &Data::sick, &PlayerAttribute::sick),
    Survivor("ifTakeMedicine", &Data::ifTakeMedicine, &PlayerAttribute::ifTakeMedicine),
    Survivor("ifBandageWound", &Data::ifBandageWound, &PlayerAttribute::ifBandageWound),
    Survivor("ifAutoEat", &Data::ifAutoEat, &PlayerAttribute::ifAutoEat),
    Survivor("ifAutoDrink", &Data::ifAutoDrink, &PlayerAttribute::ifAutoDrink),
    Survivor("isDie", &Data::isDie, &PlayerAttribute::isDie),
    Survivor("goodAndEvil", &Data::goodAndEvil, &PlayerAttribute::goodAndEvil),
    Survivor("buffs", &Data::buffs, &PlayerAttribute::buffs),
    Other("gardenLevel", &Data::gardenLevel),
    Other("trapLevel", &Data::trapLevel),
    Other("wellLevel", &Data::wellLevel),
    Other("fenceLevel", &Data::fenceLevel),
    Other("gardenUseCount", &Data::gardenUseCount),
    Other("trapUseCount", &Data::trapUseCount),
    Other("wellUseCount", &Data::wellUseCount),
    Other("gardenGrowthDay", &Data::gardenGrowthDay),
    Other("trapState", &Data::trapState),
    Other("wellgrowthDay", &Data::wellgrowthDay),
    Other("events", &Data::events),
    Other("postEventsId", &Data::postEventsId),
    Other("postEventsDay", &Data::postEventsDay),
    Other("repeatEventIds", &Data::repeatEventIds),
    Other("endEventIds", &Data::endEventIds),
    Other("openEvents", &Data::openEvents),
    Other("openPostEvent", &Data::openPostEvent),
    Other("firstEventId", &Data::firstEventId),
    Other("ifAloneEvent", &Data::ifAloneEvent),
    Other("recordId", &Data::recordId),
};

// The shortest decimal that reads back to the same float, so 2.2 is written "2.2";
// the exact value of the float when a shorter text would not come back bit for bit.
// (Fewest significant digits first; a float to_chars is missing from some standard libraries.)
ojson FloatValue(float f) {
  char buf[64];
  // For 2.2f one digit gives "2", which is another float; two digits give "2.2", which casts back
  // to the same float, so the double 2.2 is returned. Casting the float straight to double would
  // write 2.200000047683716. snprintf and strtod follow the same locale, so the decimal mark
  // agrees between them.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    double shortest = std::strtod(buf, nullptr);
    if (static_cast<float>(shortest) == f) return shortest;
  }
  // Nine significant digits bring back any finite float, so the loop ends without a match only for
  // NaN, which equals nothing.
  return static_cast<double>(f);
}

// Refuses instead of converting: 3.0 is a float in JSON and fails, as do true and "3". `out` is
// written only on success.
bool ReadInt(const ojson& v, int& out) {
  if (!v.is_number_integer()) return false;
  // The parser keeps non-negative integers as unsigned 64-bit values. They are compared as such,
  // because a huge one read as int64_t would turn negative and could pass for a small number.
  // 3000000000 is above 2147483647 and is refused here.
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

// Whole numbers are accepted too, so a hand-written 2 reads as 2.0.
bool ReadFloat(const ojson& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  // Up to half a step past the largest float still reads as the largest float ("3.4028235e+38").
  const double limit = 3.4028235677973366e38;
  if (!std::isfinite(d) || std::fabs(d) >= limit) return false;
  // A double between the largest float and the limit passes the test above but is still out of
  // range for the cast, whose result would then be undefined. Clamping first brings 3.4028235e+38
  // down to the largest float.
  out = static_cast<float>(
      std::clamp(d, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())));
  return true;
}

// A wrong value as the log line shows it: scalars as written (long texts cut), a list or an
// object by its kind only, since writing out a deeply nested one would exhaust the stack.
std::string Shown(const ojson& v) {
  if (v.is_structured()) return v.type_name();
  // The replace handler puts a substitute character where a string holds invalid UTF-8; the
  // default handler would throw in the middle of reporting an error.
  std::string s = v.dump(-1, ' ', false, ojson::error_handler_t::replace);
  return s.size() > 80 ? s.substr(0, 80) + "..." : s;
}

// Null for an object the scene did not wire as well as for one without the component, so callers
// need a single test and a partly wired scene skips what it lacks.
template <class T> T* On(plat::GameObject* o) { return o ? o->GetComponent<T>() : nullptr; }

std::vector<int> Reversed(const std::vector<int>& v) { return {v.rbegin(), v.rend()}; }

}  // namespace

// Keys come out in table order because ordered_json keeps insertion order. The text is the same
// for the same data, which lets HoldBackup recognise a stored save by comparing strings.
std::string SaveAndReload::ToText(const Data& d) {
  ojson j = ojson::object();
  for (const Key& k : kKeys) {
    std::visit(
        [&](auto m) {
          using T = std::decay_t<decltype(d.*m)>;
          if constexpr (std::is_same_v<T, float>)
            j[k.name] = FloatValue(d.*m);
          else
            j[k.name] = d.*m;
        },
        k.member);
  }
  return j.dump(4);
}

namespace {
// A stored or exported save as a JSON object. Saves are a few levels deep; building a value
// nested thousands deep copies it level by level (recursively) and exhausts the stack, so
// such a text is refused unread.
bool ParseObject(const std::string& text, ojson& j, std::string& why) {
  // Counted on the raw text, before any value is built, since parsing is the step that has to be
  // avoided. A depth of 16 still passes.
  if (plat::JsonNestingDepth(text) > 16) {
    why = kTooDeep();
    return false;
  }
  // With exceptions turned off, a syntax error gives a discarded value, which must be tested
  // before anything else is asked of it.
  j = ojson::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = kNotJson();
    return false;
  }
  if (!j.is_object()) {
    why = kNotObject();
    return false;
  }
  return true;
}
}  // namespace

// Reads into a local Data and moves it out at the end, so a failure at the last key leaves `out`
// as it was. Keys the table does not know are ignored. Only types and int ranges are checked here;
// whether the values make sense is left to Acceptable.
bool SaveAndReload::FromText(const std::string& text, Data& out, std::string& why) {
  ojson j;
  if (!ParseObject(text, j, why)) return false;
  Data d;
  for (const Key& k : kKeys) {
    auto it = j.find(k.name);
    if (it == j.end()) {
      why = kMissingKey({{"key", k.name}});
      return false;
    }
    const ojson& v = *it;
    bool ok = std::visit(
        [&](auto m) -> bool {
          using T = std::decay_t<decltype(d.*m)>;
          if constexpr (std::is_same_v<T, int>)
            return ReadInt(v, d.*m);
          else if constexpr (std::is_same_v<T, float>)
            return ReadFloat(v, d.*m);
          else if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) return false;
            d.*m = v.get<bool>();
            return true;
          } else {
            // One bad element fails the whole key: [4, "x"] is refused, not shortened to [4]. An
            // empty list is valid.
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
      why = kWrongType({{"key", k.name}, {"value", Shown(v)}});
      return false;
    }
  }
  out = std::move(d);
  return true;
}

// Checks what the types cannot tell: ranges, known ids and lists that belong together. It needs
// the live scene and the player table, which is why it is a const member while FromText needs
// neither. The first fault found is the one reported.
bool SaveAndReload::Acceptable(const Data& d, std::string& why) const {
  auto fail = [&](std::string w) {
    why = std::move(w);
    return false;
  };
  if (d.gameMode < 1 || d.gameMode > 5) return fail(kUnknownMode({{"n", std::to_string(d.gameMode)}}));
  if (!LoadPlayerData::getInstance().dbDictionary.contains(d.playerId))
    return fail(kNoPlayer({{"n", std::to_string(d.playerId)}}));
  // Days start at 1, so 0 is refused. Hunger and thirst below may be negative, but keep the same
  // distance from the ends of the int range.
  if (d.day < 1 || d.day > kCounterLimit) return fail(kOutOfRange({{"key", "day"}, {"n", std::to_string(d.day)}}));
  if (d.hungry < -kCounterLimit || d.hungry > kCounterLimit)
    return fail(kOutOfRange({{"key", "hungry"}, {"n", std::to_string(d.hungry)}}));
  if (d.thirsty < -kCounterLimit || d.thirsty > kCounterLimit)
    return fail(kOutOfRange({{"key", "thirsty"}, {"n", std::to_string(d.thirsty)}}));
  if (d.time < 0 || d.time > 30) return fail(kOutOfRange({{"key", "time"}, {"n", std::to_string(d.time)}}));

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
    // Each entry in needs is one upgrade, so a facility with three entries allows levels 0 to 3,
    // with 3 meaning fully upgraded. Without a wired facility there is no table to compare with,
    // and any level from 0 up passes.
    int top = std::numeric_limits<int>::max();
    if (auto* f = On<Facility>(l.object)) top = static_cast<int>(f->needs.size());
    if (l.value < 0 || l.value > top) return fail(kOutOfRange({{"key", l.key}, {"n", std::to_string(l.value)}}));
  }
  struct Count {
    const char* key;
    int value;
  } counts[] = {{"gardenUseCount", d.gardenUseCount},
                {"trapUseCount", d.trapUseCount},
                {"wellUseCount", d.wellUseCount},
                {"gardenGrowthDay", d.gardenGrowthDay},
                {"wellgrowthDay", d.wellgrowthDay}};
  for (const auto& c : counts)
    if (c.value < 0 || c.value > kCounterLimit)
      return fail(kOutOfRange({{"key", c.key}, {"n", std::to_string(c.value)}}));
  // The set has a gap: 2 is refused although it lies between two accepted states, so this cannot
  // be turned into a range test.
  if (d.trapState != 0 && d.trapState != 1 && d.trapState != 3)
    return fail(kOutOfRange({{"key", "trapState"}, {"n", std::to_string(d.trapState)}}));

  // The two lists are one list of pairs split in two. Restore walks them with a single index
  // bounded by the days, so a shorter id list would be read past its end.
  if (d.postEventsId.size() != d.postEventsDay.size()) return fail(kPostLengths());
  // Ids of events and journal entries are only looked up (a list holds them, or a card or an
  // entry is shown or entered): one a content update removed is skipped where it would be
  // shown, so a save naming it still plays.
  return true;
}

namespace {
// [{"day": N, "lines": ["...", ...]}, ...]
bool ReadDiary(const ojson& j, std::vector<DiaryLine>& out) {
  // Flattens the days into single lines: {"day": 3, "lines": ["a", "b"]} becomes (3, "a") and (3,
  // "b"). A day with an empty list adds nothing. Lines are appended as they are read, so on
  // failure `out` may be partly filled and the caller has to discard it.
  if (!j.is_array()) return false;
  for (const ojson& d : j) {
    int day = 0;
    // For an entry that is not an object, end() stands for "not found", so the test below refuses
    // it before either iterator is dereferenced. The order of that test matters for the same
    // reason.
    auto dayAt = d.is_object() ? d.find("day") : d.end();
    auto lines = d.is_object() ? d.find("lines") : d.end();
    if (dayAt == d.end() || lines == d.end() || !ReadInt(*dayAt, day) || !lines->is_array()) return false;
    if (day < 0 || day > kCounterLimit) return false;
    for (const ojson& l : *lines) {
      if (!l.is_string()) return false;
      out.push_back({day, l.get<std::string>()});
    }
  }
  // Drops lines from the front, so the last ones in the file survive. With a limit of 100, for
  // example, 130 lines would lose their first 30.
  if (out.size() > Record::kDiaryLimit) out.erase(out.begin(), out.begin() + (out.size() - Record::kDiaryLimit));
  return true;
}
}  // namespace

std::string SaveAndReload::ExtraToText(const Extra& e) {
  ojson j = ojson::object();
  j["trapProbability"] = e.trapProbability;
  j["repeatRecordIds"] = e.repeatRecordIds;
  // Converted value by value, in the order the diary's own JSON holds its keys: what writing it out and
  // reading it back gave, without the text in between.
  j["diary"] = ojson(DiaryToJson(e.diary));
  return j.dump(4);
}

// Works like FromText for the companion, but with its own depth check and messages, so the player
// learns which part is at fault. trapProbability and repeatRecordIds are required.
bool SaveAndReload::ExtraFromText(const std::string& text, Extra& out, std::string& why) {
  if (plat::JsonNestingDepth(text) > 16) {
    why = kExtraTooDeep();
    return false;
  }
  ojson j = ojson::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = kExtraNotObject();
    return false;
  }
  Extra e;
  auto p = j.find("trapProbability");
  if (p == j.end()) {
    why = kExtraMissingKey({{"key", "trapProbability"}});
    return false;
  }
  if (!ReadInt(*p, e.trapProbability)) {
    why = kExtraWrongType({{"key", "trapProbability"}, {"value", Shown(*p)}});
    return false;
  }
  if (e.trapProbability < -kCounterLimit || e.trapProbability > kCounterLimit) {
    why = kOutOfRange({{"key", "trapProbability"}, {"n", std::to_string(e.trapProbability)}});
    return false;
  }
  auto r = j.find("repeatRecordIds");
  if (r == j.end()) {
    why = kExtraMissingKey({{"key", "repeatRecordIds"}});
    return false;
  }
  // `ok` is also the loop condition: a value that is not a list never enters the loop, and the
  // first bad element ends it. The 0 pushed for that element does no harm, because `e` is dropped
  // on failure.
  bool ok = r->is_array();
  for (size_t i = 0; ok && i < r->size(); ++i) {
    int id = 0;
    ok = ReadInt((*r)[i], id);
    e.repeatRecordIds.push_back(id);
  }
  if (!ok) {
    why = kExtraWrongType({{"key", "repeatRecordIds"}, {"value", Shown(*r)}});
    return false;
  }
  // The diary may be missing and then stays empty; one that is present but malformed refuses the
  // whole companion.
  if (auto d = j.find("diary"); d != j.end() && !ReadDiary(*d, e.diary)) {
    why = kExtraDiary();
    return false;
  }
  out = std::move(e);
  return true;
}

// The common gate for stored saves, backups and imported files. A missing companion is accepted
// and leaves `extra` empty, which Restore handles; a broken one refuses the whole save, even when
// its data is good. `out` changes only when both parts pass.
bool SaveAndReload::Check(const std::string& data, const std::optional<std::string>& extra, Saved& out,
                          std::string& why) const {
  Saved s;
  if (!FromText(data, s.data, why) || !Acceptable(s.data, why)) return false;
  if (extra) {
    Extra e;
    if (!ExtraFromText(*extra, e, why)) return false;
    s.extra = std::move(e);
  }
  out = std::move(s);
  return true;
}

std::string SaveAndReload::FileText(const Saved& saved) {
  return FileTextOf(ToText(saved.data),
                    saved.extra ? std::optional<std::string>(ExtraToText(*saved.extra)) : std::nullopt);
}

namespace {
// `text`, a value written with an indent of 4, as it stands one level down in an object written
// the same way: every line after the first moves 4 spaces right (a line feed inside a string is
// written as \n, so each one in the text starts a line).
void AppendNested(std::string& out, const std::string& text) {
  // The extra eighth is an estimate of the added indentation. A low guess costs only a further
  // allocation.
  out.reserve(out.size() + text.size() + text.size() / 8);
  for (char c : text) {
    out += c;
    if (c == '\n') out += "    ";
  }
}
}  // namespace

// Joins the parts as text instead of parsing them again, so both arguments must be complete JSON
// objects written with an indent of 4. The result is laid out as one dump of the whole object
// would be: "gameMode", indented by 4 in the data text, stands at 8 in the file.
std::string SaveAndReload::FileTextOf(const std::string& data, const std::optional<std::string>& extra) {
  std::string out =
      "{\n    \"game\": \"holdout\",\n    \"version\": " + std::to_string(kFileVersion) + ",\n    \"data\": ";
  AppendNested(out, data);
  if (extra) {
    out += ",\n    \"dataExtra\": ";
    AppendNested(out, *extra);
  }
  out += "\n}";
  return out;
}

// Accepts three shapes: a bare game record, a file with data only, and a file with data and
// companion. All of them end in Check, so a file must meet the same rules as the stored save.
bool SaveAndReload::ReadFile(const std::string& text, Saved& out, std::string& why) const {
  ojson j;
  if (!ParseObject(text, j, why)) return false;
  // A bare saved-game record (the text under "data") is read as a file without companion.
  if (!j.contains("data") && j.contains("gameMode")) return Check(text, std::nullopt, out, why);
  // The marker is optional: a file without "game" goes on to the next checks, and only one with a
  // different value is turned away here.
  if (auto g = j.find("game"); g != j.end() && *g != "holdout") {
    why = kNotHoldout();
    return false;
  }
  // A missing version is accepted like a missing marker. A present one must be a whole number from
  // 1 to kFileVersion: 0, "1" and 1.0 count as malformed, while 2 is reported as coming from a
  // newer game.
  if (auto v = j.find("version"); v != j.end()) {
    int version = 0;
    if (!ReadInt(*v, version) || version < 1) {
      why = kBadVersion({{"value", Shown(*v)}});
      return false;
    }
    if (version > kFileVersion) {
      why = kNewerVersion({{"n", std::to_string(version)}});
      return false;
    }
  }
  auto d = j.find("data");
  if (d == j.end() || !d->is_object()) {
    why = kNoData();
    return false;
  }
  std::optional<std::string> extra;
  if (auto e = j.find("dataExtra"); e != j.end()) {
    if (!e->is_object()) {
      why = kExtraNotObject();
      return false;
    }
    // Turned back into text because Check takes text, as it comes from the store. The second parse
    // is the price of having one set of checks for both sources.
    extra = e->dump();
  }
  return Check(d->dump(), extra, out, why);
}

std::string SaveAndReload::FaultText(const plat::PrefError& e) {
  switch (e.fault) {
    case plat::PrefFault::ReadOnly: return kReadOnly();
    case plat::PrefFault::Locked: return kLocked();
    case plat::PrefFault::Full: return kFull();
    case plat::PrefFault::Damaged: return kDamaged();
    default: return kUnusable();
  }
}

// A component that is not there leaves the default of its Extra fields, and the save is still
// written.
SaveAndReload::Extra SaveAndReload::CollectExtra() const {
  Extra e;
  if (auto* t = On<::Trap>(Trap)) e.trapProbability = t->probability;
  if (auto* r = On<::Record>(Record)) e.repeatRecordIds = r->repeatRecordIds, e.diary = r->diary;
  return e;
}

// Takes a snapshot without changing the game. The table loop fills the survivor's fields and the
// rest copies the other components by hand. Each copy here has its counterpart in Restore, so a
// field added to one has to be added to the other.
Data SaveAndReload::Collect() const {
  const PlayerAttribute& pa = PlayerAttribute::getInstance();
  Data d;
  for (const Key& k : kKeys)
    if (k.collect) k.collect(d, pa);

  if (auto* f = On<Facility>(Garden)) d.gardenLevel = f->facilityLevel, d.gardenUseCount = f->useCount;
  if (auto* f = On<Facility>(Trap)) d.trapLevel = f->facilityLevel, d.trapUseCount = f->useCount;
  if (auto* f = On<Facility>(Well)) d.wellLevel = f->facilityLevel, d.wellUseCount = f->useCount;
  if (auto* f = On<Facility>(Fence)) d.fenceLevel = f->facilityLevel;
  if (auto* g = On<::Garden>(Garden)) d.gardenGrowthDay = g->growthDay;
  if (auto* t = On<::Trap>(Trap)) d.trapState = t->state;
  if (auto* w = On<::Well>(Well)) d.wellgrowthDay = w->growthDay;

  // The cards themselves are the record of what is on the board: their ids are read from the
  // children in child order, and Restore generates the cards again in that order.
  if (Events) {
    // Cards already on their way out (removed earlier this frame) are no longer on the board.
    for (auto* card : Events->children())
      if (!card->pendingDestroy())
        if (auto* ec = card->GetComponent<EventController>()) d.events.push_back(ec->eventId);
  }
  // The map of day to event id is split into two parallel lists: {5: 101, 9: 204} gives ids [101,
  // 204] and days [5, 9].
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

void SaveAndReload::Start() {
  if (!Tips && gameObject && gameObject->scene()) Tips = gameObject->scene()->FindWithTag("Tips");
  ShowMark();
}

// The mark has no state of its own; it mirrors whether saveError is empty. Code that changes
// saveError has to call this afterwards, or the mark goes stale.
void SaveAndReload::ShowMark() {
  if (SaveMark) SaveMark->SetActive(!saveError.empty());
}

void SaveAndReload::ShowSaveError() {
  if (!saveError.empty()) ShowTip(Tips, kSaveFailed({{"why", saveError}}));
}

// Has to run before the current save is overwritten. The store is not flushed here, so the backup
// goes out with the caller's own Flush.
void SaveAndReload::HoldBackup(plat::PrefStore& store) const {
  plat::PrefRead current = store.Read(kKey);
  if (!current.value) return;
  plat::PrefRead extra = store.Read(kExtraKey);
  Saved previous;
  std::string why;
  // A current save that would not load never replaces the backup, so an older backup that still
  // reads is kept. A failed read of the companion counts too: without this test it would look like
  // a save that has none.
  if (extra.error || !Check(*current.value, extra.value, previous, why)) return;
  // The texts this game wrote last are already as the file writes them: no second reading.
  const bool ours = extra.value && *current.value == written_.data && *extra.value == written_.extra;
  store.Set(kBackupKey, ours ? FileTextOf(*current.value, extra.value) : FileText(previous));
}

// HoldBackup comes first for two reasons: it reads the save about to be replaced, and it compares
// that save with written_, which must still hold the texts of the previous call. The result tells
// whether the flush succeeded, and saveError keeps the reason until a later save succeeds.
bool SaveAndReload::SaveData() {
  auto& store = plat::Prefs::Get();
  HoldBackup(store);
  written_ = {ToText(Collect()), ExtraToText(CollectExtra())};
  store.Set(kKey, written_.data);
  store.Set(kExtraKey, written_.extra);
  plat::PrefError e = store.Flush();
  if (e) {
    saveError = FaultText(e);
    plat::Log("存档失败：" + saveError + "（" + e.detail + "）");
  } else {
    saveError.clear();
    plat::Log("存档成功");
  }
  ShowMark();
  return !e;
}

static const plat::Str kReloadFailed{"save.reloadFailed", "读档失败：{why}"};
static const plat::Str kReloadDetail{"save.reloadDetail", "（{detail}）"};

// Reads and checks a save without touching the running game. A failure leaves its reason in
// reloadError, and reloadStoreFault tells a store that could not be read from a save that is
// absent or unacceptable.
bool SaveAndReload::LoadStored(const char* key, Saved& out) {
  auto& store = plat::Prefs::Get();
  reloadStoreFault = false;
  auto fail = [&](const std::string& why, bool storeFault, const std::string& detail = "") {
    reloadError = why;
    reloadStoreFault = storeFault;
    plat::Log(kReloadFailed({{"why", why}}) + (detail.empty() ? "" : kReloadDetail({{"detail", detail}})));
    return false;
  };
  // Compares the characters, not the pointers, so an equal key from elsewhere also counts as the
  // current save.
  const bool current = key == std::string(kKey);
  plat::PrefRead text = store.Read(key);
  plat::PrefRead extra;
  // The backup carries its companion inside, so only the current save needs the second read.
  // Pairing the backup with the stored companion would mix two different games.
  if (!text.error && text.value && current) extra = store.Read(kExtraKey);
  // Store faults are reported before a missing value, so a locked or damaged store is not
  // announced as "no save".
  for (const plat::PrefError* e : {&text.error, &extra.error})
    if (*e) return fail(FaultText(*e), true, e->detail);
  if (!text.value) return fail(current ? kNoSave() : kNoBackup(), false);
  std::string why;
  bool ok = current ? Check(*text.value, extra.value, out, why) : ReadFile(*text.value, out, why);
  if (!ok) return fail(why, false);
  reloadError.clear();
  return true;
}

// Restore runs only once the whole save has been accepted, so a refused one leaves the running
// game as it was.
bool SaveAndReload::ReloadData() {
  Saved s;
  if (!LoadStored(kKey, s)) return false;
  Restore(s);
  return true;
}

// A quiet query: it neither logs nor changes reloadError. An absent backup and one that cannot be
// used both give nullopt, so a day is returned only for a backup that passes the full check.
std::optional<int> SaveAndReload::BackupDay() {
  std::optional<std::string> text = plat::Prefs::Get().Get(kBackupKey);
  Saved s;
  std::string why;
  if (!text || !ReadFile(*text, s, why)) return std::nullopt;
  return s.data.day;
}

// Brings the backup into the running game only. The save under the current key stays as it is
// until the next SaveData.
bool SaveAndReload::ReloadBackup() {
  Saved s;
  if (!LoadStored(kBackupKey, s)) return false;
  plat::Log("读取备份：第" + std::to_string(s.data.day) + "天");
  Restore(s);
  return true;
}

// Answers from a cached result as long as the store and its version are the same, so it can be
// asked often without a read each time. `fresh` forces a read. Only presence is judged: a save
// that would fail Check still counts as Present.
const SaveAndReload::StoredSave& SaveAndReload::Stored(bool fresh) {
  auto& store = plat::Prefs::Get();
  if (fresh || &store != storedIn_ || store.Version() != storedVersion_) {
    plat::PrefRead r = store.Read(kKey);
    if (r.error)
      stored_ = {StoredKind::Unknown, FaultText(r.error)};
    else
      stored_ = {r.value ? StoredKind::Present : StoredKind::None, ""};
    // Store and version are remembered together, since equal version numbers from two different
    // stores would say nothing. The version is taken after the read, so a change made by reading
    // would not cause another read.
    storedIn_ = &store;
    storedVersion_ = store.Version();
  }
  return stored_;
}

// Exports what is stored, not the game as it stands, so progress since the last save is not
// included. The text is built anew from the checked values, which leaves out unknown keys. A
// failure also sets reloadError, as a failed load would.
bool SaveAndReload::ExportText(std::string& out, std::string& why) {
  Saved s;
  if (!LoadStored(kKey, s)) {
    why = reloadError;
    return false;
  }
  out = FileText(s);
  return true;
}

// Nothing is written until the text has passed every check. The import replaces the stored save
// but not the running game; a ReloadData is needed to play it. `day` may be null and is set only
// on success.
bool SaveAndReload::ImportText(const std::string& text, std::string& why, int* day) {
  Saved s;
  if (!ReadFile(text, s, why)) {
    plat::Log("导入失败：" + why);
    return false;
  }
  auto& store = plat::Prefs::Get();
  HoldBackup(store);
  store.Set(kKey, ToText(s.data));
  // A file without companion must also remove the stored one, which belongs to the save being
  // replaced; otherwise the next load would join the old diary and trap chance to the imported
  // game.
  if (s.extra)
    store.Set(kExtraKey, ExtraToText(*s.extra));
  else
    store.Delete(kExtraKey);
  if (plat::PrefError e = store.Flush()) {
    why = FaultText(e);
    plat::Log("导入失败：" + why + "（" + e.detail + "）");
    return false;
  }
  plat::Log("导入存档：第" + std::to_string(s.data.day) + "天");
  if (day) *day = s.data.day;
  return true;
}

// Expects a save that has passed Check and tests nothing again. Values are set first and the
// displays refreshed afterwards, so that no view is drawn from a mix of the old and the loaded
// game.
void SaveAndReload::Restore(const Saved& s) {
  const Data& d = s.data;
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  for (const Key& k : kKeys)
    if (k.restore) k.restore(d, pa);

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
  // An older save has no companion: its game goes on as a new one would have it.
  if (!s.extra) plat::Log("读档：存档里没有 dataExtra（较早的存档），陷阱的几率和只写一次的日记从头算起");
  // The chance has to be set in either case: left alone, the trap would keep the value of the game
  // played before the load.
  if (trap) {
    if (s.extra)
      trap->probability = s.extra->trapProbability;
    else
      trap->ResetProbability();
  }
  // Refreshing waits until levels, use counts, growth days, trap state and chance are all in
  // place. Each object is refreshed as a facility first and then as its own kind.
  for (auto* f : {gardenF, trapF, wellF, fenceF})
    if (f) f->Refresh();
  if (garden) garden->Refresh();
  if (trap) trap->Refresh();
  if (well) well->Refresh();

  if (auto* ev = On<::Events>(Events)) {
    // The old cards go before the saved ones are generated, or both sets would stand on the board.
    // The lists are assigned after generating, so whatever that step might do to them is
    // overwritten by the saved values.
    ev->ClearAllEvents();
    const auto& table = LoadEventData::getInstance().dbDictionary;
    for (int id : d.events) {
      if (table.contains(id))
        ev->GenOneEvent(id);
      else
        plat::Log("读档：事件表里没有事件 " + std::to_string(id) + "，它的卡片不显示");
    }
    ev->postEvents.clear();
    // Days are the map's keys, so if a hand-edited save names a day twice, the later pair wins:
    // days [5, 5] with ids [101, 204] leave only 204.
    for (size_t i = 0; i < d.postEventsDay.size(); ++i) ev->postEvents[d.postEventsDay[i]] = d.postEventsId[i];
    ev->repeatEventIds = d.repeatEventIds;
    ev->endEventIds = d.endEventIds;
    ev->openEvents = d.openEvents;
    ev->openPostEvents = d.openPostEvent;
    ev->firstEventId = d.firstEventId;
    ev->ifAloneEvent = d.ifAloneEvent;
    // Entered last, when the board and all the event lists already hold the loaded state.
    ev->EnterEvent(d.firstEventId);
  }

  auto* record = On<::Record>(Record);
  // Without a companion the lists are emptied, not kept, so the diary of the game played before
  // does not carry over. The journal is cleared and shown again only after its data has been
  // replaced.
  if (record) {
    record->recordId = d.recordId;
    record->repeatRecordIds = s.extra ? s.extra->repeatRecordIds : std::vector<int>{};
    record->diary = s.extra ? s.extra->diary : std::vector<DiaryLine>{};
  }
  plat::Log("读档成功");
  if (record) {
    record->ClearAllRecord();
    record->RedisplayRecord();
  }
}

// Removes the backup along with the save and its companion, so afterwards no earlier game can be
// brought back from these keys. saveError is touched only on failure; success does not clear an
// earlier message.
void SaveAndReload::ClearData() {
  auto& store = plat::Prefs::Get();
  for (const char* key : {kKey, kExtraKey, kBackupKey}) store.Delete(key);
  // The old save stays: the player is told, as for a save that failed.
  if (plat::PrefError e = store.Flush()) {
    saveError = FaultText(e);
    plat::Log("删除存档失败：" + saveError + "（" + e.detail + "）");
    ShowMark();
  }
}

// Deletes the stored game first, then resets the same components that Restore fills. A field added
// to the save needs a reset here as well, or its value leaks from the last game into the new one.
void SaveAndReload::InitData() {
  ClearData();
  PlayerAttribute::getInstance().InitAttribute();

  auto* gardenF = On<Facility>(Garden);
  auto* trapF = On<Facility>(Trap);
  auto* wellF = On<Facility>(Well);
  // The fence takes part only in the level reset: its use count is neither saved nor restored, so
  // it is left out of the loop below too.
  for (auto* f : {gardenF, trapF, wellF, On<Facility>(Fence)})
    if (f) f->facilityLevel = 0;
  for (auto* f : {gardenF, trapF, wellF})
    if (f) f->useCount = 0;
  auto* garden = On<::Garden>(Garden);
  auto* trap = On<::Trap>(Trap);
  auto* well = On<::Well>(Well);
  if (garden) garden->growthDay = 0;
  if (trap) {
    trap->state = 0;
    trap->ResetProbability();
  }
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
    r->diary.clear();
  }
}

// The names are plain strings, separate from the members: renaming a member in C++ does not change
// the name it is registered under, and a new member stays unregistered until it is listed.
static plat::Registrar<SaveAndReload> reg(
    "SaveAndReload",
    {plat::Field("Garden", &SaveAndReload::Garden), plat::Field("Trap", &SaveAndReload::Trap),
     plat::Field("Well", &SaveAndReload::Well), plat::Field("Fence", &SaveAndReload::Fence),
     plat::Field("Events", &SaveAndReload::Events), plat::Field("Record", &SaveAndReload::Record),
     plat::Field("SaveMark", &SaveAndReload::SaveMark), plat::Field("Tips", &SaveAndReload::Tips),
     plat::Field("saveError", &SaveAndReload::saveError)},
    {plat::Method("SaveData", &SaveAndReload::SaveData), plat::Method("ReloadData", &SaveAndReload::ReloadData),
     plat::Method("ClearData", &SaveAndReload::ClearData), plat::Method("InitData", &SaveAndReload::InitData),
     plat::Method("ReloadBackup", &SaveAndReload::ReloadBackup),
     plat::Method("ShowSaveError", &SaveAndReload::ShowSaveError)});

namespace {
SaveAndReload* OnCanvas(plat::Scene& s) {
  auto* canvas = s.FindWithTag("Canvas");
  return canvas ? canvas->GetComponent<SaveAndReload>() : nullptr;
}
}  // namespace

// Whether a save exists as the game last read the store: also true while the store cannot be read.
static plat::StateSection saveState("save", [](plat::Scene& s) -> plat::json {
  auto* sr = OnCanvas(s);
  // Comparing with None makes Unknown count as a save, so a store that is locked for a moment does
  // not look like an empty one. Without the component the store is asked directly.
  return sr ? sr->Stored().kind != SaveAndReload::StoredKind::None : plat::Prefs::Get().Has(kKey);
});

static plat::StateSection saveErrorState("saveError", [](plat::Scene& s) -> plat::json {
  auto* sr = OnCanvas(s);
  // Null stands for "no error", so a reader need not tell an empty message from a missing one.
  return sr && !sr->saveError.empty() ? plat::json(sr->saveError) : plat::json(nullptr);
});
