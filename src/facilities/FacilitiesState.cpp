// The driver's `facilities` section: level, wear and work of the four shelter facilities.
#include "facilities/Facility.h"
#include "facilities/Fence.h"
#include "facilities/Garden.h"
#include "facilities/Trap.h"
#include "facilities/Well.h"
#include "platform/Scene.h"
#include "platform/Snapshot.h"

namespace {

// The bot reads this section after nearly every step: each value is set in place, without the
// lists of pairs an initializer list builds first.
template <class T, class Extra> plat::json Section(plat::Scene& s, Extra extra) {
  T* c = s.FindComponent<T>();
  Facility* f = c ? c->template GetComponent<Facility>() : nullptr;
  if (!f) return nullptr;
  plat::json j(plat::json::value_t::object);
  j["facilityLevel"] = f->facilityLevel;
  j["useCount"] = f->useCount;
  j["isUsing"] = f->isUsing;
  // The next level's cost as the upgrade panel asks it, and whether the survivor has it now.
  j["upgradeMaterial"] = f->MaterialCost();
  j["upgradeHours"] = f->HoursCost();
  j["canUpgrade"] = f->CanAffordUpgrade();
  extra(*c, j);
  return j;
}

}  // namespace

static plat::StateSection facilitiesState("facilities", [](plat::Scene& s) -> plat::json {
  plat::json j(plat::json::value_t::object);
  j["garden"] = Section<Garden>(s, [](Garden& g, plat::json& k) { k["growthDay"] = g.growthDay; });
  j["trap"] = Section<Trap>(s, [](Trap& t, plat::json& k) {
    k["state"] = t.state;
    k["probability"] = t.probability;
  });
  j["well"] = Section<Well>(s, [](Well& w, plat::json& k) { k["growthDay"] = w.growthDay; });
  j["fence"] = Section<Fence>(s, [](Fence&, plat::json&) {});
  return j;
});
