// The well's filling: the expense panel, growth by day ends, the harvest panel and the well's wear.
#include "facilities/Well.h"

#include <algorithm>
#include <string>

#include "facilities/Crop.h"
#include "facilities/Facility.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "present/Tips.h"
#include "state/DaySignals.h"
#include "state/PlayerAttribute.h"

// Fills the well by the same counter cycle as a crop: material is paid to start, day ends advance
// growthDay through GrowCrop, and once it reaches harvestDay a click offers water. Unlike a ready
// mark that depends on the backpack, harvestDay is compared as it stands. Starting and harvesting
// go through StartCrop and HarvestCrop, which are handed the well itself. Refresh keeps the label
// and the cached level in step with the counter and the facility.
static const plat::Str kNoResources{"refuse.resources", "资源不足"};
static const plat::Str kFilter{"facilities.well.filter", "滤水"};
static const plat::Str kFiltering{"facilities.well.filtering", "滤水中"};
static const plat::Str kCollect{"facilities.well.collect", "收获"};
static const plat::Str kBroken{"facilities.well.broken", "水井损坏了"};

namespace {
constexpr int kWellBuff = 2001;  // 2 more water per harvest while held
}

void Well::Start() {
  _playerAttribute = &PlayerAttribute::getInstance();
  // The handler counts the day first and refreshes after, so a filling that becomes ready at this
  // day end shows the collect label at once.
  dayEnded_ = gameObject->scene()->signals().Of<DayEnded>().Connect(
      [this](const DayEnded&) {
        Grow();
        Refresh();
      },
      DayEndedOrder::Shelter);
  Refresh();
}

int Well::Yield() const {
  const auto& buffs = PlayerAttribute::getInstance().buffs;
  int water = PerLevel(harvests, level, "well harvests");
  // A test for presence, not a count: the buff adds 2 once even if its id is listed twice. A level
  // worth 4 water gives 6 with it.
  if (std::find(buffs.begin(), buffs.end(), kWellBuff) != buffs.end()) water += 2;
  return water;
}

void Well::Refresh() {
  if (StateText)
    if (auto* t = StateText->GetComponent<plat::Text>())
      t->SetText(CropLabel(growthDay, harvestDay, {kFilter, kFiltering, kCollect}));
  // Without a Facility beside it the well keeps the level it already had.
  if (auto* f = GetComponent<Facility>()) level = f->facilityLevel;
}

void Well::Grow() { GrowCrop(*this); }

// With harvestDay 3, a click at count 0 offers the cost, at 1 or 2 does nothing, and from 3 on
// offers the water.
void Well::ClickState() {
  if (growthDay == 0)
    ShowItems(ExpendPanel, ExpendContent, itemPrefab, ItemChange::Loss,
              {{6, "Sprites/backpack/material", materialExpend}});
  // Not an else: with a ready mark of 0 or less an idle well offers a harvest as well.
  if (growthDay >= harvestDay)
    ShowItems(HarvestPanel, HarvestContent, itemPrefab, ItemChange::Gain, {{4, "Sprites/backpack/water", Yield()}});
}

// Shared by the confirm and outside callers; it only asks and takes nothing.
bool Well::CanStart() const { return PlayerAttribute::getInstance().IfEnoughResource(6, materialExpend); }

void Well::ConfirmExpend() {
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  // Tested again at the confirm, because the material may have changed since the panel was opened.
  if (!CanStart()) {
    RefuseTip(Tips, kNoResources());
    return;
  }
  pa.ChangeValue(6, -materialExpend);
  StartCrop(*this);
}

void Well::CancelExpend() { ShowPanel(ExpendPanel, false); }

void Well::ConfirmHarvest() {
  // The amount is recomputed with the buffs held now, so it can differ from the panel's figure if
  // they changed while it was open.
  PlayerAttribute::getInstance().ChangeValue(4, Yield());
  HarvestCrop(*this, kBroken(), WaterVoice);
}

// Start and _playerAttribute are not registered here; Start fills that pointer itself.
static plat::Registrar<Well> reg(
    "Well",
    {plat::Field("harvests", &Well::harvests), plat::Field("growthDay", &Well::growthDay),
     plat::Field("harvestDay", &Well::harvestDay), plat::Field("StateText", &Well::StateText),
     plat::Field("ExpendPanel", &Well::ExpendPanel), plat::Field("HarvestPanel", &Well::HarvestPanel),
     plat::Field("ExpendContent", &Well::ExpendContent), plat::Field("HarvestContent", &Well::HarvestContent),
     plat::Field("materialExpend", &Well::materialExpend), plat::Field("Tips", &Well::Tips),
     plat::Field("itemPrefab", &Well::itemPrefab), plat::Field("level", &Well::level),
     plat::Field("TakeVoice", &Well::TakeVoice), plat::Field("WaterVoice", &Well::WaterVoice),
     plat::Field("DamageVocie", &Well::DamageVocie)},
    {plat::Method("Refresh", &Well::Refresh), plat::Method("Grow", &Well::Grow),
     plat::Method("ClickState", &Well::ClickState), plat::Method("ConfirmExpend", &Well::ConfirmExpend),
     plat::Method("CancelExpend", &Well::CancelExpend), plat::Method("ConfirmHarvest", &Well::ConfirmHarvest),
     plat::Method("Yield", &Well::Yield), plat::Method("CanStart", &Well::CanStart)});
