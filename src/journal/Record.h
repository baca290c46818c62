// The journal: the day's entry drawn by weight, and lines typed out with a writing sound.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/OrderedMap.h"
#include "platform/SceneLoader.h"
#include "platform/Snapshot.h"

class LoadRecordData;
class PlayerAttribute;

// A line of the diary: every journal line of the game, with the day it was written on.
struct DiaryLine {
  int day = 0;
  std::string text;
  bool operator==(const DiaryLine&) const = default;
};

class Record : public plat::Component {
 public:
  // The journal page is cleared every day; the diary keeps every line written in this game, in
  // order (saved with the game's companion record, emptied by a new game).
  std::vector<DiaryLine> diary;
  static constexpr size_t kDiaryLimit = 5000;  // lines kept; the oldest go first
  std::vector<int> repeatRecordIds;            // non-repeatable entries drawn in this game, in draw order
  LoadRecordData* _loadRecordData = nullptr;
  PlayerAttribute* _playerAttribute = nullptr;
  int recordId = 0;  // today's entry; 0 = none
  plat::Prefab* RecordPrefab = nullptr;
  plat::GameObject* RecordContent = nullptr;
  plat::GameObject* Write = nullptr;  // carries the writing sound

  void Start() override;

  // Draws today's entry into recordId (0 when no entry is a candidate).
  void GenReord();
  // The journal's weighted draw: no special weights; the first entry also takes r = 0.
  int GetRandomInListByWeight(const OrderedMap<int, int>& records);
  // Appends a line typed out over 3 s; texts shorter than 2 characters write nothing.
  void DisplayRecord(const std::string& record, bool intoDiary = true);
  // Appends the line of entry recordId.
  void DisplayRecord();
  // The day's entry shown again for a restored game: into the diary only if the diary lacks it, as
  // a game saved after its entry was written already holds it.
  void RedisplayRecord();
  void ClearAllRecord();

 private:
  void TakeReferences();
};

// The diary grouped by day: [{"day": 2, "lines": ["...", ...]}, ...]; the saved game and the
// driver's "diary" keep it so.
plat::json DiaryToJson(const std::vector<DiaryLine>& diary);
