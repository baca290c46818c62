// Facility levels: costs with the survivor-3 rule, the upgrade icon, buff 2002 and wear.
#include "facilities/Facility.h"

#include <algorithm>

#include "data/ValueCodes.h"
#include "facilities/FacilityPanel.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "present/ItemRow.h"
#include "present/Tips.h"
#include "state/Numbers.h"
#include "state/PlayerAttribute.h"

namespace {
// Ties a facility's level to its costs, its controls and its wear. The costs come from tables
// indexed by the current level, so the offer, the affordability test and the confirming panel all
// take the same numbers from MaterialCost and HoursCost. A level change is a plain write to
// facilityLevel and shows on the controls once Refresh has run; WearFacility calls it itself after
// a breakdown.
constexpr int kFenceBuff = 2002;
constexpr int kCheapBuilder = 3;  // the survivor who builds with less material and time
}  // namespace

void PlayVoice(plat::GameObject* o) {
  if (o)
    if (auto* a = o->GetComponent<plat::AudioSource>()) a->Play();
}

void ShowPanel(plat::GameObject* panel, bool shown) {
  if (panel) panel->SetScale(shown ? 1.f : 0.f);
}

void ShowItems(plat::GameObject* panel, plat::GameObject* list, const plat::Prefab* itemPrefab, ItemChange change,
               std::initializer_list<ItemCount> items) {
  ShowPanel(panel, true);
  // Asked again for what it shows already (an upgrade tried and refused, the panel opened anew):
  // the rows stay.
  if (list && list->childCount() == items.size()) {
    // The equal row count keeps GetChild in range. Rows are compared in order, and one difference
    // in picture, word, count or mark rebuilds the whole list.
    size_t i = 0;
    bool same = true;
    for (const ItemCount& item : items)
      same = same && ItemRowShows(list->GetChild(i++), item.picture, ValueCodeWord(item.code), item.count, change);
    if (same) return;
  }
  // The old rows go first, or the list would hold both sets.
  if (list) list->scene()->DestroyChildrenImmediate(list);
  for (const ItemCount& i : items) AddItemRow(list, itemPrefab, i.picture, ValueCodeWord(i.code), i.count, change);
}

// Level 1 reads table[0], so a table of three entries answers levels 1 to 3; level 0, an unbuilt
// or broken facility, gives 0.
int PerLevel(const std::vector<int>& table, int level, const char* what) {
  if (level < 1 || level > static_cast<int>(table.size())) {
    plat::Log(std::string(what) + ": no entry for level " + std::to_string(level));
    return 0;
  }
  return table[level - 1];
}

void Facility::Start() {
  // Discards a level set before Start; one set afterwards needs its own Refresh to show.
  facilityLevel = 0;
  _playerAttribute = &PlayerAttribute::getInstance();
  Refresh();
}

void Facility::Refresh() {
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  if (facilityLevel < 1) {
    if (State) State->SetActive(false);
  } else {
    if (State) State->SetActive(true);
    // Refresh only ever adds the buff: a broken fence keeps what it gave.
    if (facilityId == 4 && std::find(pa.buffs.begin(), pa.buffs.end(), kFenceBuff) == pa.buffs.end())
      pa.buffs.push_back(kFenceBuff);
  }
  plat::GameObject* icon = gameObject->GetChild(0);
  if (!icon) return;
  // The length of needs is the top level: with three entries the icon shows at levels 0 to 2 and
  // goes at 3.
  if (facilityLevel >= static_cast<int>(needs.size())) {
    icon->SetActive(false);
    return;
  }
  icon->SetActive(true);
  if (auto* img = icon->GetComponent<plat::Image>()) img->SetSprite("Sprites/repair");
}

// Both tables need an entry at the current level, which keeps the unchecked reads in MaterialCost
// and HoursCost in range.
bool Facility::HasNextLevel() const {
  return facilityLevel >= 0 && facilityLevel < static_cast<int>(needs.size()) &&
         facilityLevel < static_cast<int>(needTimes.size());
}

int Facility::MaterialCost() const {
  if (!HasNextLevel()) return 0;
  int n = needs[facilityLevel];
  // For survivor 3 a cost of 7 becomes 5.6 and is cut to 5.
  if (PlayerAttribute::getInstance().playerId == kCheapBuilder) return TruncToInt(static_cast<float>(n) * 0.8f);
  return n;
}

int Facility::HoursCost() const {
  if (!HasNextLevel()) return 0;
  int n = needTimes[facilityLevel];
  // Half the hours, cut down: 3 become 1, and a single hour becomes 0.
  if (PlayerAttribute::getInstance().playerId == kCheapBuilder) return TruncToInt(static_cast<float>(n) * 0.5f);
  return n;
}

bool Facility::CanAffordUpgrade() const {
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  // The level test comes first because both costs read 0 when no level is left, and 0 is no real
  // price.
  return HasNextLevel() && pa.IfEnoughResource(6, MaterialCost()) && pa.IfEnoughTime(HoursCost());
}

void Facility::EnterUpgradeFacilityPanel() {
  if (!HasNextLevel()) {
    plat::Log("facility " + gameObject->name + ": no further level to offer");
    return;
  }
  // The panel is shared, so it has to be told whom it serves before the player confirms. The ::
  // reaches the class, which the member of the same name hides here.
  if (FacilityPanel)
    if (auto* panel = FacilityPanel->GetComponent<::FacilityPanel>()) panel->currentFacility = gameObject;
  if (Desc)
    if (auto* t = Desc->GetComponent<plat::Text>())
      t->SetText(facilityLevel < static_cast<int>(needDescriptions.size()) ? needDescriptions[facilityLevel] : "");
  ShowItems(FacilityPanel, needContent, itemPrefab, ItemChange::Loss,
            {{6, "Sprites/backpack/material", MaterialCost()}, {2, "Sprites/backpack/time", HoursCost()}});
}

void WearFacility(Facility& f, plat::GameObject* tips, const std::string& breakdownToast,
                  plat::GameObject* damageVoice) {
  f.useCount += 1;
  // With useCountMAX 3 the first two uses return here and the third breaks the facility; with 0
  // the first use does.
  if (f.useCount < f.useCountMAX) return;
  // The level drops before Refresh, which reads it to switch the use control off.
  f.facilityLevel = 0;
  f.Refresh();
  // A rebuilt facility starts its wear from 0 again.
  f.useCount = 0;
  ShowTip(tips, breakdownToast);
  PlayVoice(damageVoice);
}

static plat::Registrar<Facility> reg(
    "Facility",
    {plat::Field("facilityId", &Facility::facilityId), plat::Field("needs", &Facility::needs),
     plat::Field("needTimes", &Facility::needTimes), plat::Field("needDescriptions", &Facility::needDescriptions),
     plat::Field("needContent", &Facility::needContent), plat::Field("itemPrefab", &Facility::itemPrefab),
     plat::Field("facilityLevel", &Facility::facilityLevel), plat::Field("FacilityPanel", &Facility::FacilityPanel),
     plat::Field("Desc", &Facility::Desc), plat::Field("isUsing", &Facility::isUsing),
     plat::Field("State", &Facility::State), plat::Field("useCount", &Facility::useCount),
     plat::Field("useCountMAX", &Facility::useCountMAX)},
    {plat::Method("Refresh", &Facility::Refresh),
     plat::Method("EnterUpgradeFacilityPanel", &Facility::EnterUpgradeFacilityPanel),
     plat::Method("HasNextLevel", &Facility::HasNextLevel), plat::Method("MaterialCost", &Facility::MaterialCost),
     plat::Method("HoursCost", &Facility::HoursCost), plat::Method("CanAffordUpgrade", &Facility::CanAffordUpgrade)});
