// The driver's `facilities` section: level, wear and work of the four shelter facilities.
#include <functional>

#include "facilities/Facility.h"
#include "facilities/Fence.h"
#include "facilities/Garden.h"
#include "facilities/Trap.h"
#include "facilities/Well.h"
#include "platform/Scene.h"
#include "platform/Snapshot.h"

namespace {

template <class T> plat::json Section(plat::Scene& s, const std::function<void(T&, plat::json&)>& extra) {
  T* c = s.FindComponent<T>();
  Facility* f = c ? c->template GetComponent<Facility>() : nullptr;
  if (!f) return nullptr;
  plat::json j{{"facilityLevel", f->facilityLevel}, {"useCount", f->useCount}, {"isUsing", f->isUsing}};
  if (extra) extra(*c, j);
  return j;
}

}  // namespace

static plat::StateSection facilitiesState("facilities", [](plat::Scene& s) -> plat::json {
  return plat::json{
      {"garden", Section<Garden>(s, [](Garden& g, plat::json& j) { j["growthDay"] = g.growthDay; })},
      {"trap", Section<Trap>(s,
                             [](Trap& t, plat::json& j) {
                               j["state"] = t.state;
                               j["probability"] = t.probability;
                             })},
      {"well", Section<Well>(s, [](Well& w, plat::json& j) { j["growthDay"] = w.growthDay; })},
      {"fence", Section<Fence>(s, nullptr)},
  };
});
