// The one saved game: writing it at the start of a day, restoring it, deleting it, and the new-game reset.
//
// The saved game is a pretty-printed JSON object under the preference key "data", its keys
// and their order those of Data below. Beside it, written in the same transaction, the key
// "dataExtra" keeps what Data has no key for but play needs to go on as it would have
// (Extra); a save without it (an older one) still loads. "dataBackup" keeps the save that
// the last one replaced, in the format of an exported file. A stored text is checked whole
// before anything is restored: a save that cannot be read is refused and changes nothing.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "journal/Record.h"
#include "platform/Component.h"

namespace plat {
struct PrefError;
class PrefStore;
}  // namespace plat

class SaveAndReload : public plat::Component {
 public:
  // The saved game, one field per key, in the order the keys are written.
  struct Data {
    int gameMode = 0;
    int playerId = 0;
    int day = 0;
    int time = 0;
    int foodCount = 0;
    int waterCount = 0;
    int medicineCount = 0;
    int materialCount = 0;
    int bandageCount = 0;
    int gunCount = 0;
    int manualCount = 0;
    int glovesCount = 0;
    int lanternCount = 0;
    int manual2Count = 0;
    bool hasWounded = false;
    int hungry = 0;
    int thirsty = 0;
    float injured = 0;
    float sick = 0;
    bool ifTakeMedicine = false;
    bool ifBandageWound = false;
    bool ifAutoEat = false;
    bool ifAutoDrink = false;
    bool isDie = false;
    int goodAndEvil = 0;
    std::vector<int> buffs;
    int gardenLevel = 0;
    int trapLevel = 0;
    int wellLevel = 0;
    int fenceLevel = 0;
    int gardenUseCount = 0;
    int trapUseCount = 0;
    int wellUseCount = 0;
    int gardenGrowthDay = 0;
    int trapState = 0;
    int wellgrowthDay = 0;
    std::vector<int> events;
    std::vector<int> postEventsId;
    std::vector<int> postEventsDay;
    std::vector<int> repeatEventIds;
    std::vector<int> endEventIds;
    std::vector<int> openEvents;
    std::vector<int> openPostEvent;
    int firstEventId = 0;
    bool ifAloneEvent = false;
    int recordId = 0;
  };
  // The companion record under "dataExtra".
  struct Extra {
    int trapProbability = 0;           // Trap.probability
    std::vector<int> repeatRecordIds;  // Record.repeatRecordIds, in draw order
    std::vector<DiaryLine> diary;      // Record.diary; an older companion without one reads as empty
  };
  // A saved game as read back: the record, and its companion when the save has one.
  struct Saved {
    Data data;
    std::optional<Extra> extra;
  };
  // What the store holds under "data", as last read: nothing, a save, or a store that
  // cannot be read now (then a save may well be there).
  enum class StoredKind { None, Present, Unknown };
  struct StoredSave {
    StoredKind kind = StoredKind::None;
    std::string why;  // for Unknown: the player's words for what is wrong with the store
  };

  plat::GameObject* Garden = nullptr;
  plat::GameObject* Trap = nullptr;
  plat::GameObject* Well = nullptr;
  plat::GameObject* Fence = nullptr;
  plat::GameObject* Events = nullptr;
  plat::GameObject* Record = nullptr;
  plat::GameObject* SaveMark = nullptr;  // shown while saveError is set
  plat::GameObject* Tips = nullptr;      // the object tagged "Tips", taken at start

  // Why the last save did not reach storage, in the player's words; empty once one did.
  std::string saveError;
  // Why the last ReloadData or ReloadBackup restored nothing; empty after one that did.
  std::string reloadError;
  // Whether that was the store itself (locked, unreadable) rather than the save in it.
  bool reloadStoreFault = false;

  void Start() override;

  // Builds the record and its companion from the play state and stores both durably, with
  // the save they replace as the backup. False when the store refused: saveError says why.
  bool SaveData();
  // Restores the stored game. False (with a log line saying why, and reloadError) when there
  // is none or it cannot be read; then nothing has changed.
  bool ReloadData();
  // Deletes the stored game, its companion and its backup.
  void ClearData();
  // Deletes the stored game and resets the play state for a new game.
  void InitData();
  // The backup, when there is one the game can play: its day.
  std::optional<int> BackupDay();
  // Restores the backup as ReloadData restores the save.
  bool ReloadBackup();
  // The save mark's tap: the toast says why the game is not saved.
  void ShowSaveError();

  // What the store holds. Read again when `fresh`, and when the store changed since the
  // last read; otherwise the answer of that read (no reading every frame).
  const StoredSave& Stored(bool fresh = false);

  // The saved game as one file: {"game": "holdout", "version": 1, "data": {...}, "dataExtra": {...}}.
  bool ExportText(std::string& out, std::string& why);
  // Checks a file as ReloadData checks a save and stores it (the save it replaces becomes the
  // backup); false with the reason, and nothing changed, when it cannot be played.
  bool ImportText(const std::string& text, std::string& why, int* day = nullptr);
  // Reads a file's text (the format above, or a bare "data" record) as ReloadData would.
  bool ReadFile(const std::string& text, Saved& out, std::string& why) const;
  static std::string FileText(const Saved& saved);
  // The same file from the stored texts of a record and its companion, as ToText and ExtraToText
  // write them.
  static std::string FileTextOf(const std::string& data, const std::optional<std::string>& extra);
  // The player's words for a store fault ("存档被另一个程序占用").
  static std::string FaultText(const plat::PrefError& e);

  // The record of the current play state (what SaveData stores), and its companion.
  Data Collect() const;
  Extra CollectExtra() const;
  // The stored text of a record: pretty JSON, keys in Data's order.
  static std::string ToText(const Data& d);
  // Parses a stored text into a record; false with the reason when a key is missing or
  // of the wrong type, or the text is not JSON. Values are not judged here.
  static bool FromText(const std::string& text, Data& out, std::string& why);
  static std::string ExtraToText(const Extra& e);
  // Parses the companion; false with the reason when a key is missing, mistyped or out of range.
  static bool ExtraFromText(const std::string& text, Extra& out, std::string& why);
  // Whether the record can be played with the current tables and facilities; false with the
  // reason. Event and journal ids the tables no longer hold are played around, not refused.
  bool Acceptable(const Data& d, std::string& why) const;

 private:
  // Parses and judges a stored save and its companion (none: an older save without one).
  bool Check(const std::string& data, const std::optional<std::string>& extra, Saved& out, std::string& why) const;
  // Reads "data" and "dataExtra" into a checked save; false with reloadError set.
  bool LoadStored(const char* key, Saved& out);
  void Restore(const Saved& s);
  // Holds the current save as the backup for the next flush, when it is one the game can read.
  void HoldBackup(plat::PrefStore& store) const;
  void ShowMark();

  StoredSave stored_;
  const plat::PrefStore* storedIn_ = nullptr;
  uint64_t storedVersion_ = 0;
  // The texts the last SaveData stored.
  struct Written {
    std::string data, extra;
  };
  Written written_;
};
