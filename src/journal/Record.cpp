// The journal: drawing the day's entry and typing lines into the journal view.
#include "journal/Record.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/Cells.h"
#include "data/LoadRecordData.h"
#include "platform/Audio.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "state/PlayerAttribute.h"

// Picks the day's journal entry and writes lines to two places: the page on screen and the diary
// kept for the whole game. GenReord filters the record table, draws by weight and leaves the
// result in recordId; DisplayRecord() looks that id up and passes its text to the overload that
// writes. GenReord therefore has to run before the day's entry is displayed. The references are
// fetched on demand as well as in Start, so these calls also work before Start. The state sections
// at the end report the page, the played sounds and the diary as JSON.
void Record::TakeReferences() {
  _loadRecordData = &LoadRecordData::getInstance();
  _playerAttribute = &PlayerAttribute::getInstance();
}

void Record::Start() { TakeReferences(); }

// Walks the running sum of weights until it reaches r. With weights 10 and 30, r runs from 0 to
// 40: the first entry takes 0 to 10, the second 11 to 40. Order therefore matters slightly. An
// empty map returns 0, while a map of zero weights returns its first id.
int Record::GetRandomInListByWeight(const OrderedMap<int, int>& records) {
  int64_t total = 0;
  for (const auto& [id, weight] : records) total += weight;
  // The sum is kept in 64 bits and capped at INT_MAX - 1 so that top + 1 below cannot overflow an
  // int.
  int top = static_cast<int>(std::clamp<int64_t>(total, INT_MIN, INT_MAX - 1));
  int r = plat::Random::Range(0, top + 1);
  int64_t running = 0;
  for (const auto& [id, weight] : records) {
    running += weight;
    if (running >= r) return id;
  }
  return 0;
}

void Record::GenReord() {
  if (!_loadRecordData) TakeReferences();
  const PlayerAttribute& pa = *_playerAttribute;
  OrderedMap<int, int> candidates;
  for (const auto& [id, row] : _loadRecordData->dbDictionary) {
    // Entries that may not repeat leave the draw entirely, so their weight is shared out among the
    // rest.
    if (std::find(repeatRecordIds.begin(), repeatRecordIds.end(), id) != repeatRecordIds.end()) continue;
    int first = 0, last = 0;
    // A malformed range costs only its own entry; the others are still considered.
    if (!ParseDayRange(row.happenDaySlot, first, last)) {
      plat::Log("record " + std::to_string(id) + ": day range \"" + row.happenDaySlot + "\" is malformed, skipped");
      continue;
    }
    // Both ends count: a range of 3 to 5 admits days 3, 4 and 5.
    if (pa.day < first || pa.day > last) continue;
    if (!ModeListHas(row.mode, pa.gameMode)) continue;
    candidates.insert_or_assign(id, row.weight);
  }
  int drawn = GetRandomInListByWeight(candidates);
  // Nothing to draw leaves no entry for the day: 0 writes nothing and is never recorded.
  recordId = candidates.contains(drawn) ? drawn : 0;
  plat::Log("记录的文本" + std::to_string(recordId));
  // Marked as used when drawn, not when displayed, so the entry stays out of later draws even if
  // its line is never written.
  if (recordId != 0 && _loadRecordData->dbDictionary.at(recordId).repeatable == 0) repeatRecordIds.push_back(recordId);
}

void Record::DisplayRecord(const std::string& record, bool intoDiary) {
  // Measured in UTF-16 units, not bytes, so a single Chinese character is too short although it
  // takes three bytes in UTF-8.
  if (Utf16Length(record) < 2) return;
  if (!_playerAttribute) TakeReferences();
  // The diary is written before the view is checked, so a line is kept even when there is no page
  // to show it on.
  if (intoDiary) {
    diary.push_back({_playerAttribute ? _playerAttribute->day : 0, record});
    // Removes just the excess from the front: 5001 lines lose one, and a longer restored diary is
    // cut to the limit in one go.
    if (diary.size() > kDiaryLimit) diary.erase(diary.begin(), diary.begin() + (diary.size() - kDiaryLimit));
  }
  if (!RecordPrefab || !RecordContent) {
    plat::Log("record: no journal view or line template");
    return;
  }
  plat::GameObject* line = RecordContent->scene()->Instantiate(RecordPrefab, RecordContent);
  if (!line) return;
  if (Write)
    if (auto* a = Write->GetComponent<plat::AudioSource>()) a->Play();
  auto* text = line->GetComponentInChildren<plat::Text>();
  if (!text) {
    plat::Log("record: the line template has no text label");
    return;
  }
  // The line is kept as written, in Chinese (the diary, the saved game); it is shown in the current
  // language, also after a switch.
  text->SetKeyed(plat::Locale::kBySource, record);
  // Reads the text back from the label after SetKeyed, so the shown language is typed out and not
  // the Chinese source.
  plat::Anim::Typewriter(text, text->text(), 3.f);
}

void Record::DisplayRecord() {
  if (!_loadRecordData) TakeReferences();
  if (recordId == 0) return;
  auto row = _loadRecordData->dbDictionary.find(recordId);
  // An id can come from outside the draw, as recordId is a registered field, so a missing row is
  // logged instead of assumed impossible.
  if (row == _loadRecordData->dbDictionary.end()) {
    plat::Log("record: entry " + std::to_string(recordId) + " does not exist, nothing written");
    return;
  }
  DisplayRecord(row->second.record);
}

void Record::RedisplayRecord() {
  if (!_loadRecordData || !_playerAttribute) TakeReferences();
  if (recordId == 0) return;
  auto row = _loadRecordData->dbDictionary.find(recordId);
  if (row == _loadRecordData->dbDictionary.end()) return DisplayRecord();  // logs the missing entry
  const int day = _playerAttribute ? _playerAttribute->day : 0;
  // Day and text must both match: the same text written on an earlier day does not count as
  // today's line. The comparison works in any language because the diary holds the source text.
  const bool kept = std::any_of(diary.begin(), diary.end(),
                                [&](const DiaryLine& l) { return l.day == day && l.text == row->second.record; });
  DisplayRecord(row->second.record, !kept);
}

// Empties only the page; the diary, recordId and repeatRecordIds stay as they are.
void Record::ClearAllRecord() {
  if (RecordContent) RecordContent->scene()->DestroyChildren(RecordContent);
}

namespace {

// Built by hand to turn a JSON list of pairs into the ordered map. A list keeps the order the draw
// depends on; if an id appears twice, its last weight wins.
plat::MethodDesc WeightedDrawMethod() {
  plat::MethodDesc m;
  m.name = "GetRandomInListByWeight";
  m.argc = 1;
  m.invoke = [](void* o, const plat::json& args) -> plat::json {
    if (!args.is_array() || args.size() != 1 || !args[0].is_array())
      throw std::runtime_error("argument 0: expected a list of [id, weight] pairs");
    OrderedMap<int, int> records;
    for (const auto& p : args[0]) {
      int id, weight;
      if (!p.is_array() || p.size() != 2 || !plat::JsonToInt(p[0], id) || !plat::JsonToInt(p[1], weight))
        throw std::runtime_error("argument 0: expected [int, int] pairs of 32-bit integers");
      records.insert_or_assign(id, weight);
    }
    return static_cast<Record*>(o)->GetRandomInListByWeight(records);
  };
  return m;
}

// The two overloads share one name and are told apart by argc. The one-argument form leaves
// intoDiary at its default, so the text also enters the diary.
plat::MethodDesc DisplayRecordMethod(size_t argc) {
  plat::MethodDesc m;
  m.name = "DisplayRecord";
  m.argc = argc;
  m.invoke = [argc](void* o, const plat::json& args) -> plat::json {
    auto* r = static_cast<Record*>(o);
    if (argc == 0) {
      r->DisplayRecord();
    } else {
      if (!args.is_array() || args.empty() || !args[0].is_string())
        throw std::runtime_error("argument 0: expected a text");
      r->DisplayRecord(args[0].get<std::string>());
    }
    return plat::json();
  };
  return m;
}

// The diary is not among the registered fields; it is reported through its own section below.
plat::Registrar<Record> reg("Record",
                            {plat::Field("repeatRecordIds", &Record::repeatRecordIds),
                             plat::Field("recordId", &Record::recordId),
                             plat::Field("RecordPrefab", &Record::RecordPrefab),
                             plat::Field("RecordContent", &Record::RecordContent),
                             plat::Field("Write", &Record::Write)},
                            {plat::Method("GenReord", &Record::GenReord), WeightedDrawMethod(), DisplayRecordMethod(1),
                             DisplayRecordMethod(0), plat::Method("ClearAllRecord", &Record::ClearAllRecord)});

plat::StateSection journalState("journal", [](plat::Scene& sc) -> plat::json {
  plat::json lines = plat::json::array();
  auto* r = sc.FindComponent<Record>();
  if (!r || !r->RecordContent) return lines;
  for (auto* line : r->RecordContent->children()) {
    // Lines awaiting destruction are skipped, so a page just cleared reads as empty.
    if (line->pendingDestroy()) continue;
    // The full text is taken, so a line still being typed is reported whole.
    if (auto* t = line->GetComponentInChildren<plat::Text>()) lines.push_back(t->fullText());
  }
  return lines;
});

plat::StateSection soundsState("sounds", [](plat::Scene&) -> plat::json {
  plat::json out = plat::json::array();
  for (const auto& s : plat::Audio::TakePlayed())
    out.push_back({{"source", s.source}, {"clip", s.clip}, {"delay", s.delay}, {"volume", s.volume}});
  return out;
});

}  // namespace

// The diary as days: [{"day": 2, "lines": ["...", ...]}, ...], in the order written.
plat::json DiaryToJson(const std::vector<DiaryLine>& diary) {
  plat::json days = plat::json::array();
  for (const DiaryLine& l : diary) {
    // A new group starts when the day differs from the last group's. Days 2, 2, 3 give two groups;
    // 2, 3, 2 would give three, as earlier groups are not searched.
    if (days.empty() || days.back()["day"] != l.day) days.push_back({{"day", l.day}, {"lines", plat::json::array()}});
    days.back()["lines"].push_back(l.text);
  }
  return days;
}

static plat::StateSection diaryState("diary", [](plat::Scene& s) -> plat::json {
  // Uses the first Record found and, unlike the journal section, needs no page object.
  for (plat::GameObject* o : s.AllObjects())
    if (auto* r = o->GetComponent<Record>()) return DiaryToJson(r->diary);
  return plat::json::array();
});
