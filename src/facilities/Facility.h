// One shelter facility: its level, the cost of each further level, its wear, and the offer of the next level.
//
// Level 0 means not built or broken; building, rebuilding and raising a level are the same upgrade,
// confirmed on the shared FacilityPanel. The producing facilities (garden, well, trap) wear by one use
// per harvest and break back to level 0 at useCountMAX.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/SceneLoader.h"
#include "present/ItemRow.h"

class PlayerAttribute;

class Facility : public plat::Component {
 public:
  int facilityId = 0;                         // 4: grants buff 2002 once built
  std::vector<int> needs;                     // material for level i -> i + 1; its length is the top level
  std::vector<int> needTimes;                 // hours for level i -> i + 1
  std::vector<std::string> needDescriptions;  // panel text for level i -> i + 1
  plat::GameObject* needContent = nullptr;    // the panel's list of cost rows
  plat::Prefab* itemPrefab = nullptr;
  int facilityLevel = 0;
  plat::GameObject* FacilityPanel = nullptr;  // the shared upgrade panel
  plat::GameObject* Desc = nullptr;           // the panel's description label
  bool isUsing = false;                       // a crop, filling or setting is under way
  plat::GameObject* State = nullptr;          // the use control, active from level 1
  PlayerAttribute* _playerAttribute = nullptr;
  int useCount = 0;
  int useCountMAX = 0;

  void Start() override;
  // Brings the use control, the upgrade icon (first child) and buff 2002 in line with the level.
  void Refresh();
  // Opens the shared panel on this facility's next level.
  void EnterUpgradeFacilityPanel();

  // Whether a further level exists (and has its hours set).
  bool HasNextLevel() const;
  // Material and hours of the next upgrade, after the survivor-3 rule; 0 at the top level.
  int MaterialCost() const;
  int HoursCost() const;
  // Whether the survivor has the material and the hours for the next upgrade now.
  bool CanAffordUpgrade() const;
};

// One harvest's wear; at useCountMAX the facility breaks: level 0, the toast, the damage sound.
void WearFacility(Facility& f, plat::GameObject* tips, const std::string& breakdownToast,
                  plat::GameObject* damageVoice);

// Plays the audio source on an object, if it has one.
void PlayVoice(plat::GameObject* o);
// Shows (scale one) or hides (scale zero) a panel.
void ShowPanel(plat::GameObject* panel, bool shown);
// Shows a panel and lists item rows in it (picture, count written "*N"), replacing what it listed before;
// every row is marked as a cost (Loss) or a yield (Gain). `code` is the item's value code (6 material,
// 2 hours), whose players' word names the row for a screen reader.
struct ItemCount {
  int code;
  const char* picture;
  int count;
};
void ShowItems(plat::GameObject* panel, plat::GameObject* list, const plat::Prefab* itemPrefab, ItemChange change,
               std::initializer_list<ItemCount> items);
// An entry of a per-level table (index level − 1); 0 with a log line when the level has none.
int PerLevel(const std::vector<int>& table, int level, const char* what);
