// The one saved game: writing it at the start of a day, restoring it, deleting it, and the new-game reset.
//
// The saved game is a pretty-printed JSON object under the preference key "data". Its
// keys and their order are those of Data below. A stored text is checked whole before
// anything is restored: a save that cannot be read is refused and changes nothing.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Component.h"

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

  plat::GameObject* Garden = nullptr;
  plat::GameObject* Trap = nullptr;
  plat::GameObject* Well = nullptr;
  plat::GameObject* Fence = nullptr;
  plat::GameObject* Events = nullptr;
  plat::GameObject* Record = nullptr;

  // Builds the record from the play state and stores it durably under "data".
  void SaveData();
  // Restores the stored game. False (with a log line saying why) when there is none or
  // it cannot be read; then nothing has changed.
  bool ReloadData();
  // Deletes the stored game.
  void ClearData();
  // Deletes the stored game and resets the play state for a new game.
  void InitData();

  // The record of the current play state (what SaveData stores).
  Data Collect() const;
  // The stored text of a record: pretty JSON, keys in Data's order.
  static std::string ToText(const Data& d);
  // Parses a stored text into a record; false with the reason when a key is missing or
  // of the wrong type, or the text is not JSON. Values are not judged here.
  static bool FromText(const std::string& text, Data& out, std::string& why);
  // Whether the record fits the current tables and facilities; false with the reason.
  bool Acceptable(const Data& d, std::string& why) const;
};
