// The registry of declared components and records, and the value conversions they share.
#include "platform/Schema.h"

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"

namespace plat {
namespace {
// Function-local statics: registrars run during static initialisation in any order.
std::map<std::string, TypeDesc>& Comps() {
  // Looking up a name or adding another type leaves earlier entries where they are, so the
  // TypeDesc pointers handed out below stay valid as the registry grows.
  static std::map<std::string, TypeDesc> m;
  return m;
}
std::map<std::string, TypeDesc>& Recs() {
  static std::map<std::string, TypeDesc> m;
  return m;
}
}  // namespace

const FieldDesc* TypeDesc::FindField(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
// With overloads, the one declared first wins; use the form with argc to pick a particular one.
const MethodDesc* TypeDesc::FindMethod(const std::string& n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

const MethodDesc* TypeDesc::FindMethod(const std::string& n, size_t argc) const {
  for (auto& m : methods)
    if (m.name == n && m.argc == argc) return &m;
  return nullptr;
}

// Stores the description, then replaces its factory with one that also stamps each new component
// with its TypeDesc.
void Schema::AddComponent(TypeDesc t) {
  // Name and factory are copied first because t is moved from below.
  std::string name = t.name;
  auto create = t.create;
  // A second registration under the same name overwrites this slot in place, so pointers to it
  // then show the newer declaration.
  auto& slot = Comps()[name];
  slot = std::move(t);
  const TypeDesc* self = &slot;
  // Capturing self is sound because std::map never moves its nodes; in a vector, later
  // registrations could leave typeDesc dangling. The original factory is captured by value, since
  // slot.create itself is being replaced.
  slot.create = [create, self] {
    auto c = create();
    c->typeDesc = self;
    return c;
  };
}
void Schema::AddRecord(TypeDesc t) {
  std::string name = t.name;
  Recs()[name] = std::move(t);
}
const TypeDesc* Schema::FindComponent(const std::string& name) {
  auto it = Comps().find(name);
  return it == Comps().end() ? nullptr : &it->second;
}
const TypeDesc* Schema::FindRecord(const std::string& name) {
  auto it = Recs().find(name);
  return it == Recs().end() ? nullptr : &it->second;
}
// The order is by name, from the map, whatever order the registrars ran in.
std::vector<const TypeDesc*> Schema::Components() {
  std::vector<const TypeDesc*> v;
  for (auto& [k, t] : Comps()) v.push_back(&t);
  return v;
}
std::vector<const TypeDesc*> Schema::Records() {
  std::vector<const TypeDesc*> v;
  for (auto& [k, t] : Recs()) v.push_back(&t);
  return v;
}

std::string PathOf(const GameObject* o) {
  if (!o) return "";
  std::string p;
  // Climbs from the object and puts each piece in front. The topmost object is left out: Tips
  // under Canvas under the root gives "Canvas/Tips", and the root itself gives an empty path.
  for (const GameObject* g = o; g && g->parent(); g = g->parent()) {
    std::string piece = g->PathPiece();
    if (!p.empty()) piece.append("/").append(p);
    p = std::move(piece);
  }
  return p;
}

bool JsonToInt(const json& j, int& out) {
  // Unsigned values need their own test first: 18446744073709551615 read as int64_t would become
  // -1 and pass the signed range check.
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
  } else if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  } else {
    return false;
  }
  out = static_cast<int>(j.get<int64_t>());
  return true;
}

std::string CheckGeometry(double v) {
  // NaN fails this comparison too, so it falls through to the message. The limit itself is
  // accepted.
  if (std::fabs(v) <= kGeometryLimit) return "";
  // A stream keeps huge values short: 1e30 shows as 1e+30, where std::to_string would write out
  // all its digits.
  std::ostringstream shown;
  shown << v;
  return "number out of range (at most " + std::to_string(static_cast<long>(kGeometryLimit)) +
         " either way): " + shown.str();
}
std::string FromJsonValue(const json& j, int& out) {
  if (j.is_number_integer()) return JsonToInt(j, out) ? "" : "integer out of range: " + j.dump();
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Accepts whole numbers written with a fraction, so 3.0 gives 3 and 2.5 is refused. The 2e9
    // bound keeps the cast inside int and also turns away infinity.
    if (std::floor(d) == d && std::fabs(d) < 2e9) {
      out = static_cast<int>(d);
      return "";
    }
  }
  return "expected an integer, got " + j.dump();
}
std::string FromJsonValue(const json& j, float& out) {
  if (!j.is_number()) return "expected a number, got " + j.dump();
  const double d = j.get<double>();
  // Tested in double before narrowing, because 1e39 does not fit a float. The negated form refuses
  // NaN as well.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return "number out of range: " + j.dump();
  out = static_cast<float>(d);
  return "";
}
std::string FromJsonValue(const json& j, bool& out) {
  if (!j.is_boolean()) return "expected true or false, got " + j.dump();
  out = j.get<bool>();
  return "";
}
std::string FromJsonValue(const json& j, std::string& out) {
  if (!j.is_string()) return "expected a text, got " + j.dump();
  out = j.get<std::string>();
  return "";
}
// Converts into a separate vector, so a bad entry leaves out as it was. The message gives the
// zero-based position: a text in third place of an int list reports "entry 2: expected an integer,
// got ...".
template <class T> static std::string ListFrom(const json& j, std::vector<T>& out) {
  if (!j.is_array()) return "expected a list, got " + j.dump();
  std::vector<T> v;
  for (size_t i = 0; i < j.size(); ++i) {
    T x{};
    std::string e = FromJsonValue(j[i], x);
    if (!e.empty()) return "entry " + std::to_string(i) + ": " + e;
    v.push_back(x);
  }
  out = std::move(v);
  return "";
}
std::string FromJsonValue(const json& j, std::vector<int>& out) { return ListFrom(j, out); }
std::string FromJsonValue(const json& j, std::vector<float>& out) { return ListFrom(j, out); }
std::string FromJsonValue(const json& j, std::vector<std::string>& out) { return ListFrom(j, out); }
std::string FromJsonValue(const json& j, Vec3& out) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return "expected [x, y] or [x, y, z]";
  for (auto& e : j)
    if (!e.is_number()) return "expected numbers";
  // Runs after the type check, since get<double>() throws on a value that is not a number. All
  // coordinates pass before out is written.
  for (auto& e : j)
    if (std::string err = CheckGeometry(e.get<double>()); !err.empty()) return err;
  out = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.f};
  return "";
}
json ToJsonValue(int v) { return v; }
json ToJsonValue(float v) { return v; }
json ToJsonValue(bool v) { return v; }
json ToJsonValue(const std::string& v) { return v; }
json ToJsonValue(const std::vector<int>& v) { return v; }
json ToJsonValue(const std::vector<float>& v) { return v; }
json ToJsonValue(const std::vector<std::string>& v) { return v; }
// Writes three numbers even when two were given: [10, 20] comes back as [10, 20, 0], which
// FromJsonValue accepts again.
json ToJsonValue(const Vec3& v) { return json::array({v.x, v.y, v.z}); }

// Null and the empty text both clear the reference and count as success. On an error out keeps its
// old value, so a failed set leaves the field alone.
std::string ResolveObjectRef(const json& j, const FieldContext& ctx, GameObject*& out) {
  if (j.is_null()) {
    out = nullptr;
    return "";
  }
  if (!j.is_string()) return "expected an object path, got " + j.dump();
  std::string p = j.get<std::string>();
  if (p.empty()) {
    out = nullptr;
    return "";
  }
  // The first characters choose where the search starts: "./Desc" looks for "Desc" under self,
  // "^/Desc" under the template's root, anything else from the scene. A starting point missing
  // from the context ends in the same error as an unknown path, for example "^" outside a
  // template.
  GameObject* found = nullptr;
  if (p == ".")
    found = ctx.self;
  else if (p.rfind("./", 0) == 0)
    found = ctx.self ? ctx.self->Find(p.substr(2)) : nullptr;
  else if (p == "^")
    found = ctx.prefabRoot;
  else if (p.rfind("^/", 0) == 0)
    found = ctx.prefabRoot ? ctx.prefabRoot->Find(p.substr(2)) : nullptr;
  else
    found = ctx.scene ? ctx.scene->Find(p) : nullptr;
  if (!found) return "no object at path " + p;
  out = found;
  return "";
}

// A null or empty entry stays in the list as a null pointer, so positions match the JSON and
// readers must expect nulls. The first bad path stops the work with out unchanged.
std::string ResolveObjectRefList(const json& j, const FieldContext& ctx, std::vector<GameObject*>& out) {
  if (!j.is_array()) return "expected a list of object paths";
  std::vector<GameObject*> v;
  for (auto& e : j) {
    GameObject* g = nullptr;
    std::string err = ResolveObjectRef(e, ctx, g);
    if (!err.empty()) return err;
    v.push_back(g);
  }
  out = std::move(v);
  return "";
}

// Without a scene in the context, every name is reported as unknown. As with object references,
// out is written only on success.
std::string ResolveTemplateRef(const json& j, const FieldContext& ctx, Prefab*& out) {
  if (j.is_null()) {
    out = nullptr;
    return "";
  }
  if (!j.is_string()) return "expected a template name, got " + j.dump();
  Prefab* p = ctx.scene ? ctx.scene->FindPrefab(j.get<std::string>()) : nullptr;
  if (!p) return "no template named " + j.get<std::string>();
  out = p;
  return "";
}

// No template gives JSON null, which ResolveTemplateRef reads back as a cleared reference.
json TemplateName(const Prefab* p) { return p ? json(p->name) : json(); }

namespace detail {
json ArgAt(const json& args, size_t i) {
  // Arguments that are not an array count as missing. The exception is the way MethodDesc::invoke
  // reports argument errors, so ConvertArg lets it pass through.
  if (!args.is_array() || i >= args.size()) throw std::runtime_error("missing argument " + std::to_string(i));
  return args[i];
}
}  // namespace detail

}  // namespace plat
