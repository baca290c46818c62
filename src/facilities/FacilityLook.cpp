// The facility card's badge, faded picture, days-left hint and disabled controls.
#include "facilities/FacilityLook.h"

#include <algorithm>

#include "facilities/Facility.h"
#include "facilities/FacilityPanel.h"
#include "facilities/Garden.h"
#include "facilities/Trap.h"
#include "facilities/Well.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "platform/UI.h"

namespace {

// Keeps a facility's card in step with its state by comparing, each frame, what the card depends
// on with what it was last drawn from. Update gathers level, days, trap state and affordability
// into an Inputs value and touches the labels, picture and buttons only on a difference. The
// shelter section reads the finished labels, so it reports the card as last drawn. WithNumber
// fills the first {n} only: "{n}级" with 2 gives "2级", and a text without the marker passes
// unchanged.
std::string WithNumber(std::string text, int n) {
  if (auto at = text.find("{n}"); at != std::string::npos) text.replace(at, 3, std::to_string(n));
  return text;
}

void SetLabel(plat::GameObject* o, const std::string& text) {
  if (o)
    if (auto* t = o->GetComponent<plat::Text>()) t->SetText(text);
}

void Disable(plat::GameObject* control, bool disabled) {
  if (control)
    if (auto* look = control->GetComponent<plat::ButtonLook>()) look->SetDisabled(disabled);
}

}  // namespace

const FacilityLook::Parts& FacilityLook::parts() const {
  // A flag marks the lookup as done because null is a normal result: a garden without a Well part
  // would otherwise be searched again on each call.
  if (!partsFound_) {
    parts_ = {GetComponent<Facility>(), GetComponent<Garden>(), GetComponent<Trap>(), GetComponent<Well>()};
    partsFound_ = true;
  }
  return parts_;
}

int FacilityLook::DaysLeftNow() const {
  // A crop starts at count 1, so a ready mark of 4 leaves 3 days. GrowCrop goes on counting past
  // the mark, and max holds the result at 0 then.
  if (auto* g = parts().garden; g && g->growthDay > 0) return std::max(0, g->ReadyMark() - g->growthDay);
  if (auto* w = parts().well; w && w->growthDay > 0) return std::max(0, w->harvestDay - w->growthDay);
  return 0;
}

void FacilityLook::Update() {
  auto* f = parts().facility;
  if (!f) return;
  auto* trap = parts().trap;
  if (f->FacilityPanel != panelObject_) {
    panelObject_ = f->FacilityPanel;
    panel_ = panelObject_ ? panelObject_->GetComponent<::FacilityPanel>() : nullptr;
  }
  // A facility with no garden, well or trap part keeps the default canStart of true.
  Inputs now;
  now.level = f->facilityLevel;
  now.days = DaysLeftNow();
  now.trapSet = trap && trap->state == 1;
  if (auto* g = parts().garden)
    now.canStart = g->CanStart();
  else if (auto* w = parts().well)
    now.canStart = w->CanStart();
  else if (trap)
    now.canStart = trap->CanStart();
  // Stays true after the panel is closed, since closing it does not clear currentFacility.
  now.upgradeShown = panel_ && panel_->currentFacility == gameObject;
  now.canAfford = now.upgradeShown && f->CanAffordUpgrade();
  now.language = plat::Locale::Generation();
  // Without hasDrawn_ a first frame whose inputs equal the defaults could pass as already drawn.
  if (hasDrawn_ && now == drawn_ && unbuiltText == words_.unbuiltText && levelText == words_.levelText &&
      daysText == words_.daysText && waitText == words_.waitText && unbuiltAlpha == words_.unbuiltAlpha)
    return;
  drawn_ = now;
  words_ = {unbuiltText, levelText, daysText, waitText, unbuiltAlpha};
  hasDrawn_ = true;

  const bool built = drawn_.level >= 1;
  SetLabel(Badge, built ? WithNumber(levelText, drawn_.level) : unbuiltText);
  if (Picture)
    if (auto* img = Picture->GetComponent<plat::Image>()) img->SetAlpha(built ? 1.f : unbuiltAlpha);

  // A growing crop or a set trap: its state control only tells the state, it does nothing when tapped.
  const int days = drawn_.days;
  Disable(f->State, built && (days > 0 || drawn_.trapSet));
  // The first match wins: level 0 blanks the hint, then 3 days left reads "还要3天", then a set trap
  // shows waitText.
  SetLabel(DaysLeft, !built ? "" : days > 0 ? WithNumber(daysText, days) : drawn_.trapSet ? waitText : "");
  Disable(ExpendConfirm, !drawn_.canStart);
  // The confirm button belongs to the shared panel, so a card sets it only while the panel names
  // its facility; otherwise the cards would overwrite each other's verdict.
  if (drawn_.upgradeShown) Disable(UpgradeConfirm, !drawn_.canAfford);
}

static plat::Registrar<FacilityLook> reg(
    "FacilityLook",
    {plat::Field("Badge", &FacilityLook::Badge), plat::Field("Picture", &FacilityLook::Picture),
     plat::Field("DaysLeft", &FacilityLook::DaysLeft), plat::Field("UpgradeConfirm", &FacilityLook::UpgradeConfirm),
     plat::Field("ExpendConfirm", &FacilityLook::ExpendConfirm), plat::Field("unbuiltText", &FacilityLook::unbuiltText),
     plat::Field("levelText", &FacilityLook::levelText), plat::Field("daysText", &FacilityLook::daysText),
     plat::Field("waitText", &FacilityLook::waitText), plat::Field("unbuiltAlpha", &FacilityLook::unbuiltAlpha)},
    {plat::Method("DaysLeftNow", &FacilityLook::DaysLeftNow)});

// What each card shows, by the facility object's name: {"Garden": {"badge": "1级", "daysLeft": "还要3天"}, ...}.
static plat::StateSection shelterState("shelter", [](plat::Scene& s) -> plat::json {
  plat::json j = plat::json::object();
  auto text = [](plat::GameObject* o) -> plat::json {
    auto* t = o ? o->GetComponent<plat::Text>() : nullptr;
    // Null tells a missing label from an empty one.
    return t ? plat::json(t->text()) : plat::json(nullptr);
  };
  // Keyed by object name: of two cards with the same name the later one stays.
  for (auto* look : s.ComponentsOf<FacilityLook>())
    j[look->gameObject->name] = {{"badge", text(look->Badge)}, {"daysLeft", text(look->DaysLeft)}};
  return j;
});
