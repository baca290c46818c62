// The survivor as the driver sees it: every field by name, and the value-code operations.
#include <nlohmann/json.hpp>

#include "platform/Schema.h"
#include "platform/Snapshot.h"
#include "state/PlayerAttribute.h"

namespace {

// Publishes the survivor singleton to the driver in two forms: a record whose fields and methods
// are reachable by name, and a state section that collects those same fields into one JSON object.
// The backpack needs its own descriptor because it is read and written as an object of counts.
// Getters receive the instance as an untyped pointer, so each casts it back before reading.
plat::json BackpackJson(const PlayerAttribute& pa) {
  plat::json b = plat::json::object();
  for (auto& [k, v] : pa.backpack) b[k] = v;
  return b;
}

// The backpack takes counts for its own ten keys only; it never gains or loses one.
plat::FieldDesc BackpackField() {
  plat::FieldDesc f;
  f.name = "backpack";
  f.kind = plat::FieldKind::Custom;
  f.get = [](void* o) -> plat::json { return BackpackJson(*static_cast<PlayerAttribute*>(o)); };
  // Stops at the first bad entry and names its key; an empty string means the value is accepted.
  // An empty object passes and changes nothing.
  f.check = [](void* o, const plat::json& j, const plat::FieldContext&) -> std::string {
    auto* pa = static_cast<PlayerAttribute*>(o);
    if (!j.is_object()) return "expected an object of counts";
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!pa->backpack.contains(it.key())) return "no backpack key " + it.key();
      int count;
      if (!plat::JsonToInt(it.value(), count)) return "count of " + it.key() + " must be a 32-bit integer";
    }
    return "";
  };
  // Runs the check over the whole object before writing, so one bad key or count leaves the
  // backpack untouched. The check is captured by copy because f is a local that is gone once the
  // descriptor is returned.
  f.set = [check = f.check](void* o, const plat::json& j, const plat::FieldContext& ctx) -> std::string {
    std::string err = check(o, j, ctx);
    if (!err.empty()) return err;
    auto* pa = static_cast<PlayerAttribute*>(o);
    // Keys left out of the object keep their counts. Indexing could add a missing key, but the
    // check has already ruled that out.
    for (auto it = j.begin(); it != j.end(); ++it) plat::JsonToInt(it.value(), pa->backpack[it.key()]);
    return "";
  };
  return f;
}

PlayerAttribute* Instance() { return &PlayerAttribute::getInstance(); }

plat::RecordRegistrar<PlayerAttribute> reg(
    "PlayerAttribute", Instance,
    {plat::Field("gameMode", &PlayerAttribute::gameMode), plat::Field("playerId", &PlayerAttribute::playerId),
     plat::Field("day", &PlayerAttribute::day), plat::Field("time", &PlayerAttribute::time), BackpackField(),
     plat::Field("hasWounded", &PlayerAttribute::hasWounded), plat::Field("hungry", &PlayerAttribute::hungry),
     plat::Field("thirsty", &PlayerAttribute::thirsty), plat::Field("injured", &PlayerAttribute::injured),
     plat::Field("sick", &PlayerAttribute::sick), plat::Field("ifTakeMedicine", &PlayerAttribute::ifTakeMedicine),
     plat::Field("ifBandageWound", &PlayerAttribute::ifBandageWound),
     plat::Field("ifAutoEat", &PlayerAttribute::ifAutoEat), plat::Field("ifAutoDrink", &PlayerAttribute::ifAutoDrink),
     plat::Field("isDie", &PlayerAttribute::isDie), plat::Field("buffs", &PlayerAttribute::buffs),
     plat::Field("goodAndEvil", &PlayerAttribute::goodAndEvil)},
    {plat::Method("InitAttribute", &PlayerAttribute::InitAttribute),
     plat::Method("ChangeValue", &PlayerAttribute::ChangeValue),
     plat::Method("ChangeValueTo", &PlayerAttribute::ChangeValueTo),
     plat::Method("IfEnoughResource", &PlayerAttribute::IfEnoughResource),
     plat::Method("IfEnoughTime", &PlayerAttribute::IfEnoughTime),
     plat::Method("needTreatment", &PlayerAttribute::needTreatment)});

// Every declared field by name, straight from the declaration above.
plat::StateSection survivor("survivor", [](plat::Scene&) -> plat::json {
  // The lookup runs when the section is read, not while statics are being built. The name must
  // match the one registered above, since the result is dereferenced at once.
  plat::json j = plat::json::object();
  for (const plat::FieldDesc& f : plat::Schema::FindRecord("PlayerAttribute")->fields) j[f.name] = f.get(Instance());
  return j;
});

}  // namespace
