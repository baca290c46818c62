// Declarations of components and records: their fields and operations, written once.
//
// Usage, in a component's .cpp:
//
//   static plat::Registrar<Tips> reg("Tips",
//       {plat::Field("Desc", &Tips::Desc)},
//       {plat::Method("Display", &Tips::Display)});
//
// The same declaration serves the scene loader (fields set from the scene file),
// the driver (`get`, `set`, `call`) and the error messages. Records that are not
// components (PlayerAttribute, the tables) register with RecordRegistrar.
#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace plat {

using json = nlohmann::json;
class GameObject;
class Component;
class Scene;
struct Prefab;

enum class FieldKind {
  Int,
  Float,
  Bool,
  String,
  IntList,
  FloatList,
  StringList,
  Vec3,
  Object,
  ObjectList,
  Template,
  Custom
};

// What a field setter may need: where references are resolved from.
struct FieldContext {
  Scene* scene = nullptr;
  GameObject* self = nullptr;        // the object that carries the component ("./" paths)
  GameObject* prefabRoot = nullptr;  // root of the template instance ("^/" paths), else null
};

struct FieldDesc {
  std::string name;
  FieldKind kind = FieldKind::Custom;
  std::function<json(void*)> get;  // objects as their path, templates as their name
  // Returns an empty string on success, else what was wrong with the value.
  std::function<std::string(void*, const json&, const FieldContext&)> set;
  // What set would say, without writing: the driver checks every field of a command before it
  // writes any, so a bad value leaves the others as they were. Every settable field has one.
  std::function<std::string(void*, const json&, const FieldContext&)> check;
  std::function<GameObject*(void*)> getObject;                // Object fields
  std::function<std::vector<GameObject*>(void*)> getObjects;  // ObjectList fields
};

struct MethodDesc {
  std::string name;
  size_t argc = 0;
  // Throws std::runtime_error with a message on argument errors.
  std::function<json(void*, const json& args)> invoke;
};

// When a component's creation step runs among those created together: loaders that others read
// from on creation declare First.
enum class AwakeOrder { First, Normal };

struct TypeDesc {
  std::string name;
  AwakeOrder awakeOrder = AwakeOrder::Normal;  // components only
  std::vector<FieldDesc> fields;
  std::vector<MethodDesc> methods;
  std::function<std::unique_ptr<Component>()> create;  // components only
  std::function<void*()> instance;                     // records only
  const FieldDesc* FindField(const std::string& n) const;
  const MethodDesc* FindMethod(const std::string& n) const;
  // Operations may be overloaded by their number of arguments.
  const MethodDesc* FindMethod(const std::string& n, size_t argc) const;
};

class Schema {
 public:
  static void AddComponent(TypeDesc t);
  static void AddRecord(TypeDesc t);
  static const TypeDesc* FindComponent(const std::string& name);
  static const TypeDesc* FindRecord(const std::string& name);
  static std::vector<const TypeDesc*> Components();
  static std::vector<const TypeDesc*> Records();
};

// ---- field and argument conversions ---------------------------------------

std::string PathOf(const GameObject* o);
std::string FromJsonValue(const json& j, int& out);
// A JSON integer that fits in 32 bits; false for other values and for integers out of
// range (never wrapped, as a plain conversion would: 4294967301 is not 5).
bool JsonToInt(const json& j, int& out);
std::string FromJsonValue(const json& j, float& out);
std::string FromJsonValue(const json& j, bool& out);
std::string FromJsonValue(const json& j, std::string& out);
std::string FromJsonValue(const json& j, std::vector<int>& out);
std::string FromJsonValue(const json& j, std::vector<float>& out);
std::string FromJsonValue(const json& j, std::vector<std::string>& out);
// Positions, sizes and scales are canvas pixels and factors: a value past this either way is a
// typo (1e30 for 30), refused before it reaches the layout. Other fractional fields need only fit
// a float.
constexpr double kGeometryLimit = 1e6;
// "" for a finite number within kGeometryLimit, else what is wrong with it.
std::string CheckGeometry(double v);
std::string FromJsonValue(const json& j, Vec3& out);
json ToJsonValue(int v);
json ToJsonValue(float v);
json ToJsonValue(bool v);
json ToJsonValue(const std::string& v);
json ToJsonValue(const std::vector<int>& v);
json ToJsonValue(const std::vector<float>& v);
json ToJsonValue(const std::vector<std::string>& v);
json ToJsonValue(const Vec3& v);
// References to screen objects and templates.
std::string ResolveObjectRef(const json& j, const FieldContext& ctx, GameObject*& out);
std::string ResolveObjectRefList(const json& j, const FieldContext& ctx, std::vector<GameObject*>& out);
std::string ResolveTemplateRef(const json& j, const FieldContext& ctx, Prefab*& out);
json TemplateName(const Prefab* p);

template <class T> constexpr FieldKind KindOf() {
  if constexpr (std::is_same_v<T, int>)
    return FieldKind::Int;
  else if constexpr (std::is_same_v<T, float>)
    return FieldKind::Float;
  else if constexpr (std::is_same_v<T, bool>)
    return FieldKind::Bool;
  else if constexpr (std::is_same_v<T, std::string>)
    return FieldKind::String;
  else if constexpr (std::is_same_v<T, std::vector<int>>)
    return FieldKind::IntList;
  else if constexpr (std::is_same_v<T, std::vector<float>>)
    return FieldKind::FloatList;
  else if constexpr (std::is_same_v<T, std::vector<std::string>>)
    return FieldKind::StringList;
  else if constexpr (std::is_same_v<T, Vec3>)
    return FieldKind::Vec3;
  else if constexpr (std::is_same_v<T, GameObject*>)
    return FieldKind::Object;
  else if constexpr (std::is_same_v<T, std::vector<GameObject*>>)
    return FieldKind::ObjectList;
  else if constexpr (std::is_same_v<T, Prefab*>)
    return FieldKind::Template;
  else
    return FieldKind::Custom;
}

// A field bound to a data member.
template <class C, class T> FieldDesc Field(const char* name, T C::*member) {
  FieldDesc f;
  f.name = name;
  f.kind = KindOf<T>();
  if constexpr (std::is_same_v<T, GameObject*>) {
    f.get = [member](void* o) -> json { return ToJsonValue(PathOf(static_cast<C*>(o)->*member)); };
    f.getObject = [member](void* o) { return static_cast<C*>(o)->*member; };
    f.set = [member](void* o, const json& j, const FieldContext& ctx) {
      return ResolveObjectRef(j, ctx, static_cast<C*>(o)->*member);
    };
    f.check = [](void*, const json& j, const FieldContext& ctx) {
      GameObject* unused = nullptr;
      return ResolveObjectRef(j, ctx, unused);
    };
  } else if constexpr (std::is_same_v<T, std::vector<GameObject*>>) {
    f.get = [member](void* o) -> json {
      std::vector<std::string> paths;
      for (auto* g : static_cast<C*>(o)->*member) paths.push_back(PathOf(g));
      return ToJsonValue(paths);
    };
    f.getObjects = [member](void* o) { return static_cast<C*>(o)->*member; };
    f.set = [member](void* o, const json& j, const FieldContext& ctx) {
      return ResolveObjectRefList(j, ctx, static_cast<C*>(o)->*member);
    };
    f.check = [](void*, const json& j, const FieldContext& ctx) {
      std::vector<GameObject*> unused;
      return ResolveObjectRefList(j, ctx, unused);
    };
  } else if constexpr (std::is_same_v<T, Prefab*>) {
    f.get = [member](void* o) -> json { return TemplateName(static_cast<C*>(o)->*member); };
    f.set = [member](void* o, const json& j, const FieldContext& ctx) {
      return ResolveTemplateRef(j, ctx, static_cast<C*>(o)->*member);
    };
    f.check = [](void*, const json& j, const FieldContext& ctx) {
      Prefab* unused = nullptr;
      return ResolveTemplateRef(j, ctx, unused);
    };
  } else {
    f.get = [member](void* o) -> json { return ToJsonValue(static_cast<C*>(o)->*member); };
    f.set = [member](void* o, const json& j, const FieldContext&) {
      return FromJsonValue(j, static_cast<C*>(o)->*member);
    };
    f.check = [](void*, const json& j, const FieldContext&) {
      T unused{};
      return FromJsonValue(j, unused);
    };
  }
  return f;
}

// A field read and written through functions (for values with side effects).
// The setter may take the value by reference: `void SetText(const std::string&)`.
template <class C, class T, class S>
FieldDesc Property(const char* name, T (C::*getter)() const, void (C::*setter)(S)) {
  static_assert(std::is_same_v<std::decay_t<T>, std::decay_t<S>>, "a property's getter and setter take one type");
  FieldDesc f;
  f.name = name;
  f.kind = KindOf<std::decay_t<T>>();
  f.get = [getter](void* o) -> json { return ToJsonValue((static_cast<C*>(o)->*getter)()); };
  f.set = [setter](void* o, const json& j, const FieldContext&) {
    std::decay_t<T> v{};
    std::string err = FromJsonValue(j, v);
    if (err.empty()) (static_cast<C*>(o)->*setter)(v);
    return err;
  };
  f.check = [](void*, const json& j, const FieldContext&) {
    std::decay_t<T> unused{};
    return FromJsonValue(j, unused);
  };
  return f;
}

namespace detail {
json ArgAt(const json& args, size_t i);
template <class A> std::decay_t<A> ConvertArg(const json& args, size_t i) {
  std::decay_t<A> v{};
  std::string err = FromJsonValue(ArgAt(args, i), v);
  if (!err.empty()) throw std::runtime_error("argument " + std::to_string(i) + ": " + err);
  return v;
}
template <class R> json Wrap(R&& r) { return ToJsonValue(std::forward<R>(r)); }
template <class C, class R, class... A, size_t... I>
json InvokeImpl(C* c, R (C::*fn)(A...), const json& args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    (c->*fn)(ConvertArg<A>(args, I)...);
    return json();
  } else {
    return Wrap((c->*fn)(ConvertArg<A>(args, I)...));
  }
}
template <class C, class R, class... A, size_t... I>
json InvokeConstImpl(C* c, R (C::*fn)(A...) const, const json& args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    (c->*fn)(ConvertArg<A>(args, I)...);
    return json();
  } else {
    return Wrap((c->*fn)(ConvertArg<A>(args, I)...));
  }
}
}  // namespace detail

template <class C, class R, class... A> MethodDesc Method(const char* name, R (C::*fn)(A...) const) {
  MethodDesc m;
  m.name = name;
  m.argc = sizeof...(A);
  m.invoke = [fn](void* o, const json& args) -> json {
    return detail::InvokeConstImpl(static_cast<C*>(o), fn, args, std::index_sequence_for<A...>{});
  };
  return m;
}

// An operation bound to a member function taking ints, floats, bools or strings.
template <class C, class R, class... A> MethodDesc Method(const char* name, R (C::*fn)(A...)) {
  MethodDesc m;
  m.name = name;
  m.argc = sizeof...(A);
  m.invoke = [fn](void* o, const json& args) -> json {
    return detail::InvokeImpl(static_cast<C*>(o), fn, args, std::index_sequence_for<A...>{});
  };
  return m;
}

template <class C> struct Registrar {
  Registrar(const char* name, std::vector<FieldDesc> fields, std::vector<MethodDesc> methods = {},
            AwakeOrder awakeOrder = AwakeOrder::Normal) {
    TypeDesc t;
    t.name = name;
    t.awakeOrder = awakeOrder;
    t.fields = std::move(fields);
    t.methods = std::move(methods);
    t.create = [] { return std::unique_ptr<Component>(new C()); };
    Schema::AddComponent(std::move(t));
  }
};

template <class C> struct RecordRegistrar {
  RecordRegistrar(const char* name, std::function<C*()> instance, std::vector<FieldDesc> fields,
                  std::vector<MethodDesc> methods = {}) {
    TypeDesc t;
    t.name = name;
    t.fields = std::move(fields);
    t.methods = std::move(methods);
    t.instance = [instance] { return static_cast<void*>(instance()); };
    Schema::AddRecord(std::move(t));
  }
};

}  // namespace plat
