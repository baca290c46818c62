// The flow the garden and the well share: a crop (the well's filling) paid for on the expense panel,
// one count of growth per day end, and a harvest that pays out and wears the facility.
//
// What differs stays in Garden and Well, in plain sight: the costs and their test, the ready mark,
// the yield and its value code, the labels, the breakdown toast and the harvest sound. These helpers
// take the component itself and use the fields both declare (growthDay, ExpendPanel, HarvestPanel,
// TakeVoice, DamageVocie, Tips).
#pragma once
#include <string>

#include "facilities/Facility.h"
#include "platform/Locale.h"

// The state button's label: idle at count 0, growing below the ready mark, ready from it on.
struct CropLabels {
  const plat::Str& idle;
  const plat::Str& growing;
  const plat::Str& ready;
};
inline std::string CropLabel(int growthDay, int readyMark, const CropLabels& labels) {
  return (growthDay == 0 ? labels.idle : growthDay < readyMark ? labels.growing : labels.ready)();
}

// One day end: a crop under way grows by one count; an idle facility stays at 0.
template <class Crop> void GrowCrop(Crop& c) {
  if (c.growthDay >= 1) c.growthDay += 1;
}

// After the cost is paid: the expense panel closes, the count starts at 1 and the facility is in use.
template <class Crop> void StartCrop(Crop& c) {
  ShowPanel(c.ExpendPanel, false);
  c.growthDay += 1;
  if (auto* f = c.template GetComponent<Facility>()) f->isUsing = true;
  PlayVoice(c.TakeVoice);
  c.Refresh();
}

// After the yield is added: the harvest panel closes, the facility is idle again and wears by one use
// (breaking with `breakdownToast`); then the harvest sound, also after a breakdown.
template <class Crop> void HarvestCrop(Crop& c, const std::string& breakdownToast, plat::GameObject* harvestVoice) {
  ShowPanel(c.HarvestPanel, false);
  c.growthDay = 0;
  if (auto* f = c.template GetComponent<Facility>()) {
    f->isUsing = false;
    WearFacility(*f, c.Tips, breakdownToast, c.DamageVocie);
  }
  PlayVoice(harvestVoice);
  c.Refresh();
}
