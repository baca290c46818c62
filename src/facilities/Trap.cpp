// The trap's cycle: setting it, the daily catch draw, emptying it, and the trap's wear.
#include "facilities/Trap.h"

#include <string>

#include "facilities/Facility.h"
#include "platform/Locale.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "present/Tips.h"
#include "state/DaySignals.h"
#include "state/PlayerAttribute.h"

// Runs the trap as a small state machine: confirming the costs moves it from idle to set, a day
// end's draw may move it from set to caught, and confirming the harvest returns it to idle. The
// chance builds up in probability while the trap stays set and is cleared on emptying. The
// facility's isUsing flag is raised and lowered along with the state. Level affects only how fast
// the chance grows, since the food per catch is fixed.
static const plat::Str kNoResources{"refuse.resources", "资源不足"};
static const plat::Str kLay{"facilities.trap.lay", "布置"};
static const plat::Str kCatching{"facilities.trap.catching", "捕捉中"};
static const plat::Str kTake{"facilities.trap.take", "收获"};
static const plat::Str kBroken{"facilities.trap.broken", "陷阱损坏了"};

namespace {
constexpr int kTrapper = 4;  // the survivor with a 40 lower draw bound
// These numbers are what the registered state field holds, so changing them changes the meaning of
// values stored or set from outside.
constexpr int kIdle = 0, kSet = 1, kCaught = 3;
}  // namespace

void Trap::Start() {
  _playerAttribute = &PlayerAttribute::getInstance();
  dayEnded_ = gameObject->scene()->signals().Of<DayEnded>().Connect(
      [this](const DayEnded&) {
        // The draw uses the level cached by the last Refresh; a level change not yet refreshed
        // counts from the next day end.
        GenHarvest();
        Refresh();
      },
      DayEndedOrder::Shelter);
  // Remembers the scene's value before any day end adds to it; ResetProbability gives 0 until this
  // has run.
  startProbability_ = probability;
  Refresh();
}

// A lower bound means better odds, as the same chance is measured against fewer numbers. The
// manual and survivor 4 add up: 100, 70, 60, or 30 with both.
int Trap::DrawBound() const {
  const PlayerAttribute& pa = PlayerAttribute::getInstance();
  auto it = pa.backpack.find("manualCount");
  int bound = (it != pa.backpack.end() && it->second >= 1) ? 70 : 100;
  if (pa.playerId == kTrapper) bound -= 40;
  return bound;
}

void Trap::Refresh() {
  // Any state other than idle or set shows the take label.
  if (StateText)
    if (auto* t = StateText->GetComponent<plat::Text>())
      t->SetText(state == kIdle ? kLay() : state == kSet ? kCatching() : kTake());
  if (auto* f = GetComponent<Facility>()) level = f->facilityLevel;
}

void Trap::GenHarvest() {
  if (state != kSet) return;
  // The chance grows before the draw, so the first day end can already catch. With 20 per day and
  // a bound of 100, the odds run 20, 40, 60 in 100; with a bound of 30 they are 20 in 30, then
  // certain.
  probability += PerLevel(successPercentDaily, level, "trap successPercentDaily");
  // The + 1 lets the bound itself be drawn.
  int drawn = plat::Random::Range(1, DrawBound() + 1);
  if (drawn <= probability) state = kCaught;
}

void Trap::ClickState() {
  // At most one panel opens, and a set trap ignores the click.
  if (state == kIdle)
    ShowItems(ExpendPanel, ExpendContent, itemPrefab, ItemChange::Loss,
              {{3, "Sprites/backpack/food", foodExpend}, {6, "Sprites/backpack/material", materialExpend}});
  else if (state == kCaught)
    ShowItems(HarvestPanel, HarvestContent, itemPrefab, ItemChange::Gain, {{3, "Sprites/backpack/food", harvest}});
}

bool Trap::CanStart() const {
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  return pa.IfEnoughResource(3, foodExpend) && pa.IfEnoughResource(6, materialExpend);
}

void Trap::ConfirmExpend() {
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  // Both costs are tested before either is taken, so a refusal changes neither.
  if (!CanStart()) {
    RefuseTip(Tips, kNoResources());
    return;
  }
  pa.ChangeValue(3, -foodExpend);
  pa.ChangeValue(6, -materialExpend);
  ShowPanel(ExpendPanel, false);
  state = kSet;
  if (auto* f = GetComponent<Facility>()) f->isUsing = true;
  PlayVoice(TakeVoice);
  Refresh();
}

void Trap::CancelExpend() { ShowPanel(ExpendPanel, false); }

void Trap::ConfirmHarvest() {
  PlayerAttribute::getInstance().ChangeValue(3, harvest);
  ShowPanel(HarvestPanel, false);
  state = kIdle;
  if (auto* f = GetComponent<Facility>()) {
    f->isUsing = false;
    WearFacility(*f, Tips, kBroken(), DamageVocie);
  }
  // Cleared to 0, not to startProbability_: the scene's starting chance counts for the first
  // setting, not for later ones.
  probability = 0;
  PlayVoice(TakeVoice);
  // Last, so that it shows the idle label and reads the level as it stands after the wear.
  Refresh();
}

static plat::Registrar<Trap> reg(
    "Trap",
    {plat::Field("successPercentDaily", &Trap::successPercentDaily), plat::Field("probability", &Trap::probability),
     plat::Field("StateText", &Trap::StateText), plat::Field("ExpendPanel", &Trap::ExpendPanel),
     plat::Field("HarvestPanel", &Trap::HarvestPanel), plat::Field("ExpendContent", &Trap::ExpendContent),
     plat::Field("HarvestContent", &Trap::HarvestContent), plat::Field("foodExpend", &Trap::foodExpend),
     plat::Field("materialExpend", &Trap::materialExpend), plat::Field("harvest", &Trap::harvest),
     plat::Field("Tips", &Trap::Tips), plat::Field("itemPrefab", &Trap::itemPrefab), plat::Field("level", &Trap::level),
     plat::Field("state", &Trap::state), plat::Field("TakeVoice", &Trap::TakeVoice),
     plat::Field("DamageVocie", &Trap::DamageVocie)},
    {plat::Method("Refresh", &Trap::Refresh), plat::Method("GenHarvest", &Trap::GenHarvest),
     plat::Method("ClickState", &Trap::ClickState), plat::Method("ConfirmExpend", &Trap::ConfirmExpend),
     plat::Method("CancelExpend", &Trap::CancelExpend), plat::Method("ConfirmHarvest", &Trap::ConfirmHarvest),
     plat::Method("DrawBound", &Trap::DrawBound), plat::Method("CanStart", &Trap::CanStart)});
