// The upgrade panel: refusals, then the upgrade applied while the transition background covers the screen.
#include "facilities/FacilityPanel.h"

#include "events/EventController.h"
#include "facilities/Facility.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "present/Tips.h"
#include "present/TransitionBackgroundScript.h"
#include "state/PlayerAttribute.h"

// Carries out the upgrade a facility has offered by naming itself in currentFacility.
// UpgradeFacility tests for a further level, then material, then hours, and the first failure ends
// it with nothing paid. Otherwise the background fades in, the payment and the new level are
// applied under it, and it fades out again. Start has to run first, as it finds that background.
static const plat::Str kNoTime{"refuse.time", "时间不足"};
static const plat::Str kNoResources{"refuse.resources", "资源不足"};

void FacilityPanel::Start() {
  TransitionBackground = gameObject->scene()->FindWithTag("TransitionBackground");
  _playerAttribute = &PlayerAttribute::getInstance();
}

void FacilityPanel::UpgradeFacility() {
  Facility* facility = currentFacility ? currentFacility->GetComponent<Facility>() : nullptr;
  if (!facility || !facility->HasNextLevel()) {
    plat::Log("facility panel: no facility with a further level to build");
    return;
  }
  PlayerAttribute& pa = PlayerAttribute::getInstance();
  // The cost is fixed here; the step under the fade applies these numbers.
  const int material = facility->MaterialCost();
  const int hours = facility->HoursCost();
  if (!pa.IfEnoughResource(6, material)) {
    RefuseTip(Tips, kNoResources());
    return;
  }
  if (!pa.IfEnoughTime(hours)) {
    RefuseTip(Tips, kNoTime());
    return;
  }
  PlayVoice(repairVoice);
  plat::GameObject* tb = TransitionBackground;
  // The cover blocks input for the whole 2 s, so the upgrade cannot be confirmed twice.
  transition::SetBlocking(tb, true);
  // The callback keeps plain pointers to this panel and the facility, so both must outlive the
  // first fade.
  transition::FadeTo(tb, 1.f, 1.f).OnComplete([this, facility, material, hours, tb] {
    PlayerAttribute& p = PlayerAttribute::getInstance();
    p.ChangeValue(6, -material);
    // The clock counts upwards: hours spent are added, while material is subtracted.
    p.time += hours;
    // Raised before Refresh, which derives the use control, the icon and the fence's buff from the
    // level.
    facility->facilityLevel += 1;
    ShowPanel(gameObject, false);
    facility->Refresh();
    // The cards follow last, with the payment and the new level already in place.
    if (Events)
      for (plat::GameObject* card : Events->children())
        if (auto* ec = card->GetComponent<EventController>()) ec->Refresh();
    // Input is freed only after the second one-second fade.
    transition::FadeTo(tb, 0.f, 1.f).OnComplete([tb] { transition::SetBlocking(tb, false); });
  });
}

// Only hides the panel; nothing has been paid before a confirmed upgrade, and currentFacility
// stays set.
void FacilityPanel::Cancel() { ShowPanel(gameObject, false); }

static plat::Registrar<FacilityPanel> reg("FacilityPanel",
                                          {plat::Field("currentFacility", &FacilityPanel::currentFacility),
                                           plat::Field("TransitionBackground", &FacilityPanel::TransitionBackground),
                                           plat::Field("repairVoice", &FacilityPanel::repairVoice),
                                           plat::Field("Tips", &FacilityPanel::Tips),
                                           plat::Field("Events", &FacilityPanel::Events)},
                                          {plat::Method("UpgradeFacility", &FacilityPanel::UpgradeFacility),
                                           plat::Method("Cancel", &FacilityPanel::Cancel)});
