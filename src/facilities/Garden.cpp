// The garden's crop: the expense panel, growth by day ends, the harvest panel and the garden's wear.
#include "facilities/Garden.h"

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

// Runs the garden's cycle on one counter, growthDay: a click at 0 offers the costs, a confirm pays
// them and starts the crop, each day end calls Grow, and a click at or past ReadyMark() offers the
// food. The counter is changed through GrowCrop, StartCrop and HarvestCrop, which are handed the
// garden itself. Refresh redraws the label and copies the facility's level for Yield, so it has to
// follow a change of either.
static const plat::Str kNoResources{"refuse.resources", "资源不足"};
static const plat::Str kSow{"facilities.garden.sow", "播种"};
static const plat::Str kGrowing{"facilities.garden.growing", "生长中"};
static const plat::Str kHarvest{"facilities.garden.harvest", "收获"};
static const plat::Str kBroken{"facilities.garden.broken", "菜园损坏了"};

namespace {
constexpr int kGreenThumb = 5;  // the survivor who gets 2 more food per harvest
}

void Garden::Start() {
  _playerAttribute = &PlayerAttribute::getInstance();
  // Grow comes before Refresh so that the label shows the count reached by this day end, not the
  // one before it.
  dayEnded_ = gameObject->scene()->signals().Of<DayEnded>().Connect(
      [this](const DayEnded&) {
        Grow();
        Refresh();
      },
      DayEndedOrder::Shelter);
  Refresh();
}

// Worked out anew on each call, so gaining or losing the manual moves the mark of a crop already
// growing: with harvestDay 5 it is 5 without the manual and 3 with it. There is no lower limit;
// harvestDay 2 with the manual gives 0.
int Garden::ReadyMark() const {
  const auto& bp = PlayerAttribute::getInstance().backpack;
  auto it = bp.find("manual2Count");
  return (it != bp.end() && it->second >= 1) ? harvestDay - 2 : harvestDay;
}

// Uses the level cached by Refresh, not the facility's current one. A level worth 6 food gives
// survivor 5 a total of 8.
int Garden::Yield() const {
  int food = PerLevel(harvests, level, "garden harvests");
  if (PlayerAttribute::getInstance().playerId == kGreenThumb) food += 2;
  return food;
}

void Garden::Refresh() {
  if (StateText)
    if (auto* t = StateText->GetComponent<plat::Text>())
      t->SetText(CropLabel(growthDay, ReadyMark(), {kSow, kGrowing, kHarvest}));
  if (auto* f = GetComponent<Facility>()) level = f->facilityLevel;
}

void Garden::Grow() { GrowCrop(*this); }

// While growthDay is above 0 but below the mark, neither test holds and the click opens nothing.
void Garden::ClickState() {
  if (growthDay == 0)
    ShowItems(ExpendPanel, ExpendContent, itemPrefab, ItemChange::Loss,
              {{3, "Sprites/backpack/food", foodExpend},
               {4, "Sprites/backpack/water", waterExpend},
               {6, "Sprites/backpack/material", materialExpend}});
  // Not an else: with a ready mark of 0 or less an idle garden offers a harvest as well.
  if (growthDay >= ReadyMark())
    ShowItems(HarvestPanel, HarvestContent, itemPrefab, ItemChange::Gain, {{3, "Sprites/backpack/food", Yield()}});
}

bool Garden::CanStart() const {
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  return pa.IfEnoughResource(3, foodExpend) && pa.IfEnoughResource(4, waterExpend) &&
         pa.IfEnoughResource(6, materialExpend);
}

void Garden::ConfirmExpend() {
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  // All three costs are tested before the first is taken, so a refusal leaves the backpack
  // untouched.
  if (!CanStart()) {
    RefuseTip(Tips, kNoResources());
    return;
  }
  pa.ChangeValue(3, -foodExpend);
  pa.ChangeValue(4, -waterExpend);
  pa.ChangeValue(6, -materialExpend);
  StartCrop(*this);
}

void Garden::CancelExpend() { ShowPanel(ExpendPanel, false); }

// Expects a ready crop, a test made in ClickState. Yield() is computed again here, not read back
// from the panel.
void Garden::ConfirmHarvest() {
  PlayerAttribute::getInstance().ChangeValue(3, Yield());
  HarvestCrop(*this, kBroken(), TakeVoice);
}

// The strings are the registered names; DamageVocie is spelled as the member is, and a rename must
// keep users of the string in step.
static plat::Registrar<Garden> reg(
    "Garden",
    {plat::Field("harvests", &Garden::harvests), plat::Field("growthDay", &Garden::growthDay),
     plat::Field("harvestDay", &Garden::harvestDay), plat::Field("StateText", &Garden::StateText),
     plat::Field("ExpendPanel", &Garden::ExpendPanel), plat::Field("HarvestPanel", &Garden::HarvestPanel),
     plat::Field("ExpendContent", &Garden::ExpendContent), plat::Field("HarvestContent", &Garden::HarvestContent),
     plat::Field("foodExpend", &Garden::foodExpend), plat::Field("waterExpend", &Garden::waterExpend),
     plat::Field("materialExpend", &Garden::materialExpend), plat::Field("Tips", &Garden::Tips),
     plat::Field("itemPrefab", &Garden::itemPrefab), plat::Field("level", &Garden::level),
     plat::Field("TakeVoice", &Garden::TakeVoice), plat::Field("DamageVocie", &Garden::DamageVocie)},
    {plat::Method("Refresh", &Garden::Refresh), plat::Method("Grow", &Garden::Grow),
     plat::Method("ClickState", &Garden::ClickState), plat::Method("ConfirmExpend", &Garden::ConfirmExpend),
     plat::Method("CancelExpend", &Garden::CancelExpend), plat::Method("ConfirmHarvest", &Garden::ConfirmHarvest),
     plat::Method("ReadyMark", &Garden::ReadyMark), plat::Method("Yield", &Garden::Yield),
     plat::Method("CanStart", &Garden::CanStart)});
