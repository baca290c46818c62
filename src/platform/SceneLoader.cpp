// Scene file loading: objects, includes, templates, component fields and tap bindings.
#include "platform/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/Component.h"
#include "platform/JsonLines.h"
#include "platform/JsonRead.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Schema.h"

namespace plat {
using ojson = nlohmann::ordered_json;

// The steps the first instance of a template took, in their order: the objects made (numbered as
// they were made), what each key of each object set, and every component's fields already read
// into the values their setters take. A second instance takes the same steps without the tree.
struct PrefabPlan {
  struct Field {
    std::string key;
    const FieldDesc* desc;
    nlohmann::json value;   // as read from the tree, before the language shown is applied
    std::string keyedJson;  // the value's text when it holds keyed texts (set anew on a switch)
  };
  struct Parts {
    const TypeDesc* type;
    std::string ptr;  // of the fields object in the template's file
    std::vector<Field> fields;
  };
  enum class Kind { Create, Tag, Describe, Active, Scale, LocalScale, Rect, AddComponent, Tap };
  struct Step {
    Kind kind = Kind::Create;
    int object = -1;       // the object's number; for Create, its parent's (-1: the instance's parent)
    int prefabRoot = -1;   // AddComponent and Tap: the template root's number (-1: none)
    std::string text;      // Create: the name; Tag: the tag; Describe: its keyed text; Tap: the pointer
    nlohmann::json value;  // Describe: as read from the tree
    bool on = false;       // Active
    Vec3 scale{};          // Scale (x alone) and LocalScale
    Vec2 anchorMin{}, anchorMax{}, pivot{}, position{}, size{};  // Rect
    TapBinding tap;                                              // Tap
    size_t parts = 0;                                            // AddComponent: which component
  };
  std::vector<Step> steps;
  std::vector<Parts> components;
};

namespace {

template <class J> bool IsKeyed(const J& j) {
  return j.is_object() && j.size() == 2 && j.contains("key") && j.contains("text") && j["key"].is_string() &&
         j["text"].is_string();
}

}  // namespace

bool HoldsKeyed(const nlohmann::json& value) {
  if (IsKeyed(value)) return true;
  if (value.is_array())
    for (const auto& v : value)
      if (HoldsKeyed(v)) return true;
  return false;
}

nlohmann::json Localized(const nlohmann::json& value) {
  if (IsKeyed(value)) return Locale::Lookup(value["key"].get<std::string>(), value["text"].get<std::string>());
  if (!value.is_array()) return value;
  nlohmann::json out = nlohmann::json::array();
  for (const auto& v : value) out.push_back(Localized(v));
  return out;
}

void KeyedTextsOf(const ojson& tree, std::map<std::string, std::string>& out, std::vector<std::string>* clashes) {
  if (tree.is_array()) {
    for (const auto& v : tree) KeyedTextsOf(v, out, clashes);
    return;
  }
  if (!tree.is_object()) return;
  if (tree.contains("key") && tree.contains("text") && tree["key"].is_string() && tree["text"].is_string()) {
    std::string key = tree["key"].get<std::string>(), text = tree["text"].get<std::string>();
    auto [it, fresh] = out.emplace(key, text);
    if (!fresh && it->second != text && clashes) clashes->push_back(key);
  }
  for (const auto& [k, v] : tree.items()) KeyedTextsOf(v, out, clashes);
}

namespace {

// A field's value as the setters read it, built value by value: what writing it out and reading it
// back gave, without the text in between (a whole number that is not negative reads back unsigned, and
// a number past the finite ones, which the reader refuses anyway, as null).
nlohmann::json Plain(const ojson& v) {
  switch (v.type()) {
    case ojson::value_t::boolean: return v.get<bool>();
    case ojson::value_t::number_integer: {
      const int64_t n = v.get<int64_t>();
      if (n >= 0) return static_cast<uint64_t>(n);
      return n;
    }
    case ojson::value_t::number_unsigned: return v.get<uint64_t>();
    case ojson::value_t::number_float: {
      const double d = v.get<double>();
      if (!std::isfinite(d)) return nullptr;
      return d;
    }
    case ojson::value_t::string: return v.get_ref<const std::string&>();
    case ojson::value_t::array: {
      nlohmann::json out = nlohmann::json::array();
      for (const ojson& e : v) out.push_back(Plain(e));
      return out;
    }
    case ojson::value_t::object: {
      nlohmann::json out = nlohmann::json::object();
      for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = Plain(it.value());
      return out;
    }
    default: return nullptr;
  }
}

struct PendingComponent {
  Component* comp;
  const TypeDesc* type;
  const ojson* fields;  // in a document the builder keeps, or in a template the scene keeps
  GameObject* obj;
  GameObject* prefabRoot;
  std::string file;
  std::string ptr;                                          // of the fields object in its file
  const std::vector<PrefabPlan::Field>* planned = nullptr;  // the fields as a plan has them, instead
};

struct PendingTap {
  GameObject* obj;
  size_t index;
  GameObject* prefabRoot;
  std::string file;
  std::string ptr;  // of the binding in its file
};

// A resource path as the designer finds the file: "Scenes/parts/Board" is Scenes/parts/Board.json.
std::string FileName(const std::string& resPath) {
  auto p = Resources::Resolve(resPath, {".csv", ".txt", ".json"});
  if (!p) return resPath;
  std::string ext = p->extension().string();
  if (resPath.size() >= ext.size() && resPath.compare(resPath.size() - ext.size(), ext.size(), ext) == 0)
    return resPath;
  return resPath + ext;
}

// Reads a JSON text that the parser refused for a number too large, and keeps where that number
// stands: the names of the scene objects it is inside, and the key it is given for, as the
// loader's messages name them ("rect.size", "Component.field").
struct OverflowWhere : nlohmann::json_sax<ojson> {
  explicit OverflowWhere(bool topIsObject) : topIsObject_(topIsObject) {}
  std::vector<std::string> objects;
  std::string field;  // the key, as the messages write it
  std::string token;
  size_t at = 0;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t& s) override {
    if (!frames_.empty() && frames_.back().object && frames_.back().sceneObject && frames_.back().key == "name")
      frames_.back().name = s;
    return Value();
  }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    frames_.back().key = k;
    return true;
  }
  bool parse_error(std::size_t position, const std::string& last, const nlohmann::detail::exception&) override {
    at = position;
    token = last;
    bool inside = false;  // past the innermost scene object
    for (const Frame& f : frames_) {
      if (f.sceneObject) {
        objects.push_back(f.name.empty() ? "?" : f.name);
        field.clear();
        inside = true;
      }
      if (inside && f.object && f.key != "components") field += (field.empty() ? "" : ".") + f.key;
    }
    return false;
  }

 private:
  struct Frame {
    bool object = false;
    bool sceneObject = false;
    std::string key;   // objects: the key being read
    std::string name;  // scene objects: their "name", once read
    size_t index = 0;  // lists: the entry being read
  };
  bool Value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return true;
  }
  bool Open(bool object) {
    Frame f;
    f.object = object;
    if (object) {
      const size_t n = frames_.size();
      // The file's top, an entry of "objects" or "children", or a template named under "templates".
      f.sceneObject = n == 0 ? topIsObject_
                             : (!frames_[n - 1].object && n >= 2 &&
                                (frames_[n - 2].key == "children" || (n == 2 && frames_[0].key == "objects"))) ||
                                   (n == 2 && frames_[0].key == "templates" && frames_[1].object);
    }
    frames_.push_back(f);
    return true;
  }
  bool Close() {
    frames_.pop_back();
    return Value();
  }
  bool topIsObject_;
  std::vector<Frame> frames_;
};

class Builder {
 public:
  Builder(Scene& s, std::vector<std::string>& errors, SceneOrigins* origins = nullptr)
      : scene_(s), errors_(errors), origins_(origins) {}

  // `ptr` is the JSON pointer, in `file`, of the value at fault: the message gives its line.
  void Error(const std::string& file, const std::string& ptr, GameObject* o, const std::string& key,
             const std::string& msg) {
    std::string path = o ? PathOf(o) : "";
    if (path.empty() && o) path = o->name;
    errors_.push_back(Where(file, ptr) + ": " + (path.empty() ? "(top)" : path) + ": " + key + ": " + msg);
  }

  // The index of a file's lines is made when a message or the origins first ask for one: a scene
  // that loads cleanly needs none.
  int Line(const std::string& file, const std::string& ptr) {
    auto it = lines_.find(file);
    if (it == lines_.end()) {
      auto text = texts_.find(file);
      if (text == texts_.end()) return 0;
      it = lines_.emplace(file, JsonLines(text->second)).first;
    }
    return it->second.Line(ptr);
  }

  std::string Where(const std::string& file, const std::string& ptr) {
    int line = Line(file, ptr);
    return line > 0 ? file + ":" + std::to_string(line) : file;
  }

  // Parses a JSON text (comments allowed) and keeps where its values are for the messages. The
  // file's top is an object of the scene (under `parent`) when `topIsObject`.
  std::optional<ojson> ParseText(const std::string& text, const std::string& file, GameObject* parent = nullptr,
                                 bool topIsObject = false) {
    // The quick reader takes every valid file; one it refuses is parsed again for the message.
    if (std::optional<ojson> quick = ReadJsonQuick(text)) {
      texts_.emplace(file, text);
      return quick;
    }
    try {
      ojson j = ojson::parse(text, nullptr, true, true);
      texts_.emplace(file, text);
      return j;
    } catch (const std::exception& e) {
      auto* overflow = dynamic_cast<const ojson::out_of_range*>(&e);
      if (!overflow || overflow->id != 406) {
        errors_.push_back(file + ": (top): json: " + e.what());
        return std::nullopt;
      }
      // A number too large for any value (a typo such as 1e400) is refused by the parser itself:
      // read the text again up to it, to name its line, object and key as the other errors do.
      OverflowWhere where(topIsObject);
      ojson::sax_parse(text, &where, ojson::input_format_t::json, true, true);
      std::string path = parent ? PathOf(parent) : "";
      for (const std::string& name : where.objects) path += (path.empty() ? "" : "/") + name;
      errors_.push_back(
          file + ":" +
          std::to_string(1 + std::count(text.begin(), text.begin() + std::min(where.at, text.size()), '\n')) + ": " +
          (path.empty() ? "(top)" : path) + ": " + (where.field.empty() ? "json" : where.field) +
          ": number out of range: " + where.token);
      return std::nullopt;
    }
  }

  // Returns the parsed file, kept as long as the builder, and sets `file` to its name with the extension.
  const ojson* ParseFile(const std::string& resPath, const std::string& from, const std::string& fromPtr,
                         GameObject* at, std::string& file) {
    auto text = Resources::LoadText(resPath);
    if (!text) {
      Error(from, fromPtr, at, "include", "cannot read " + resPath);
      return nullptr;
    }
    file = FileName(resPath);
    auto parsed = ParseText(*text, file, at, true);
    if (!parsed) return nullptr;
    docs_.push_back(std::make_unique<ojson>(std::move(*parsed)));
    return docs_.back().get();
  }

  // "" with the pair read, else what is wrong with it.
  static std::string Vec2Of(const ojson& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return "expected [x, y]";
    for (const auto& e : j)
      if (std::string err = CheckGeometry(e.get<double>()); !err.empty()) return err;
    out = {j[0].get<float>(), j[1].get<float>()};
    return "";
  }

  // `objectPtr` is the object's pointer: the rect's own and its keys' are made for a message alone.
  void ReadRect(const ojson& r, GameObject* o, const std::string& file, const std::string& objectPtr) {
    auto ptr = [&] { return JsonLines::Child(objectPtr, "rect"); };
    if (!r.is_object()) return Error(file, ptr(), o, "rect", "expected an object");
    for (auto it = r.begin(); it != r.end(); ++it) {
      const std::string& k = it.key();
      Vec2 v;
      if (k == "fill") {
        if (it.value().is_boolean() && it.value().get<bool>()) {
          o->anchorMin = {0, 0};
          o->anchorMax = {1, 1};
          o->sizeDelta = {0, 0};
        }
        continue;
      }
      if (std::string err = Vec2Of(it.value(), v); !err.empty()) {
        Error(file, JsonLines::Child(ptr(), k), o, "rect." + k, err);
        continue;
      }
      if (k == "anchorMin")
        o->anchorMin = v;
      else if (k == "anchorMax")
        o->anchorMax = v;
      else if (k == "anchor")
        o->anchorMin = o->anchorMax = v;
      else if (k == "pivot")
        o->pivot = v;
      else if (k == "pos")
        o->anchoredPosition = v;
      else if (k == "size")
        o->sizeDelta = v;
      else
        Error(file, JsonLines::Child(ptr(), k), o, "rect." + k, "unknown key");
    }
  }

  void ReadTaps(const ojson& t, GameObject* o, GameObject* prefabRoot, const std::string& file,
                const std::string& tapsPtr) {
    std::string ptr = tapsPtr;
    auto add = [&](const ojson& e) {
      TapBinding b;
      std::string call;
      if (e.is_string()) {
        call = e.get<std::string>();
      } else if (e.is_object()) {
        for (auto it = e.begin(); it != e.end(); ++it)
          if (it.key() != "call" && it.key() != "target" && it.key() != "args")
            Error(file, JsonLines::Child(ptr, it.key()), o, "onTap." + it.key(), "unknown key");
        if (!e.contains("call") || !e["call"].is_string())
          return Error(file, ptr, o, "onTap", "needs \"call\": \"Component.Operation\"");
        call = e["call"].get<std::string>();
        if (e.contains("target")) {
          if (!e["target"].is_string())
            return Error(file, JsonLines::Child(ptr, "target"), o, "onTap.target", "expected an object path");
          b.targetPath = e["target"].get<std::string>();
        }
        if (e.contains("args")) {
          if (!e["args"].is_array())
            return Error(file, JsonLines::Child(ptr, "args"), o, "onTap.args", "expected a list");
          b.argsJson = e["args"].dump();
        }
      } else {
        return Error(file, ptr, o, "onTap", "expected \"Component.Operation\" or an object");
      }
      size_t dot = call.find('.');
      if (dot == std::string::npos) return Error(file, ptr, o, "onTap", "expected Component.Operation, got " + call);
      b.component = call.substr(0, dot);
      b.method = call.substr(dot + 1);
      const TypeDesc* td = Schema::FindComponent(b.component);
      if (!td) return Error(file, ptr, o, "onTap", "unknown component " + b.component);
      size_t given = e.is_object() && e.contains("args") ? e["args"].size() : 0;
      const MethodDesc* md = td->FindMethod(b.method, given);
      if (!md) md = td->FindMethod(b.method);
      if (!md) return Error(file, ptr, o, "onTap", "unknown operation " + call);
      if (given != md->argc)
        return Error(file, ptr, o, "onTap",
                     call + " takes " + std::to_string(md->argc) + " argument(s), got " + std::to_string(given));
      o->onTap.push_back(b);
      taps_.push_back({o, o->onTap.size() - 1, prefabRoot, file, ptr});
      if (record_) {
        PrefabPlan::Step& st = Record(PrefabPlan::Kind::Tap, o);
        st.prefabRoot = Number(prefabRoot);
        st.text = ptr;
        st.tap = b;
      }
    };
    if (t.is_array()) {
      for (size_t n = 0; n < t.size(); ++n) {
        ptr = JsonLines::Child(tapsPtr, n);
        add(t[n]);
      }
    } else {
      add(t);
    }
  }

  GameObject* BuildObject(const ojson& j, GameObject* parent, GameObject* prefabRoot, const std::string& file,
                          const std::string& ptr, int depth = 0) {
    if (depth > 64) {
      Error(file, ptr, parent, "children", "nesting too deep (an include loop?)");
      return nullptr;
    }
    if (!j.is_object()) {
      Error(file, ptr, parent, "children", "expected an object");
      return nullptr;
    }
    if (auto include = j.find("include"); include != j.end()) {
      if (!include->is_string()) {
        Error(file, JsonLines::Child(ptr, "include"), parent, "include", "expected a resource path");
        return nullptr;
      }
      std::string inc = include->get<std::string>();
      refused_ = true;  // a plan keeps no included file
      std::string incFile;
      auto sub = ParseFile(inc, file, JsonLines::Child(ptr, "include"), parent, incFile);
      if (!sub) return nullptr;
      GameObject* last = nullptr;
      if (sub->is_array()) {
        for (size_t n = 0; n < sub->size(); ++n)
          last = BuildObject((*sub)[n], parent, prefabRoot, incFile, JsonLines::Child("", n), depth + 1);
      } else {
        last = BuildObject(*sub, parent, prefabRoot, incFile, "", depth + 1);
      }
      return last;
    }
    auto named = j.find("name");
    std::string name = named != j.end() && named->is_string() ? named->get<std::string>() : "";
    if (name.empty()) Error(file, ptr, parent, "name", "every object needs a name");
    if (name.find('/') != std::string::npos)
      Error(file, JsonLines::Child(ptr, "name"), parent, "name", "a name cannot hold '/': " + name);
    const int parentNumber = record_ ? Number(parent) : -1;
    GameObject* o = scene_.CreateObject(name, parent);
    if (record_) {
      numbers_[o] = static_cast<int>(numbers_.size());
      PrefabPlan::Step st;
      st.object = parentNumber;
      st.text = name;
      record_->steps.push_back(std::move(st));
    }
    if (origins_) origins_->objects[o] = {file, Line(file, ptr)};
    if (!prefabRoot && pendingRootOfTemplate_) {
      prefabRoot = o;
      pendingRootOfTemplate_ = false;
      lastTemplateRoot_ = o;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      const ojson& v = it.value();
      if (k == "name" || k == "comment" || k == "//") continue;
      // The key's pointer, for the messages and for what is read later; made only for those.
      std::string atKept;
      auto atOf = [&]() -> const std::string& {
        if (atKept.empty()) atKept = JsonLines::Child(ptr, k);
        return atKept;
      };
      if (k == "tag") {
        if (v.is_string()) {
          o->tag = v.get<std::string>();
          scene_.NoteTagged(o);
          if (record_) Record(PrefabPlan::Kind::Tag, o).text = o->tag;
        } else
          Error(file, atOf(), o, "tag", "expected a text");
      } else if (k == "describe") {
        nlohmann::json d = Plain(v);
        if (record_) Record(PrefabPlan::Kind::Describe, o).value = d;
        if (HoldsKeyed(d) && d.is_object()) o->keyed.push_back({nullptr, nullptr, d.dump()});
        d = Localized(d);
        if (d.is_string())
          o->describe = d.get<std::string>();
        else
          Error(file, atOf(), o, "describe", "expected a text");
      } else if (k == "active") {
        if (v.is_boolean()) {
          o->SetActive(v.get<bool>());
          if (record_) Record(PrefabPlan::Kind::Active, o).on = v.get<bool>();
        } else
          Error(file, atOf(), o, "active", "expected true or false");
      } else if (k == "scale") {
        std::string err;
        if (v.is_number()) {
          if (err = CheckGeometry(v.get<double>()); err.empty()) {
            o->SetScale(v.get<float>());
            if (record_) Record(PrefabPlan::Kind::Scale, o).scale.x = v.get<float>();
          }
        } else if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number()) {
          for (const auto& e : v)
            if (err.empty()) err = CheckGeometry(e.get<double>());
          if (err.empty()) {
            o->SetLocalScale({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
            if (record_) Record(PrefabPlan::Kind::LocalScale, o).scale = o->localScale();
          }
        } else {
          err = "expected a number or [x, y, z]";
        }
        if (!err.empty()) Error(file, atOf(), o, "scale", err);
      } else if (k == "rect") {
        ReadRect(v, o, file, ptr);
        if (record_) {
          // The rect's keys set these five plain values of a new object and nothing else.
          PrefabPlan::Step& st = Record(PrefabPlan::Kind::Rect, o);
          st.anchorMin = o->anchorMin;
          st.anchorMax = o->anchorMax;
          st.pivot = o->pivot;
          st.position = o->anchoredPosition;
          st.size = o->sizeDelta;
        }
      } else if (k == "components") {
        if (!v.is_object()) {
          Error(file, atOf(), o, "components", "expected an object of component name to fields");
          continue;
        }
        for (auto c = v.begin(); c != v.end(); ++c) {
          const std::string cat = JsonLines::Child(atOf(), c.key());
          const TypeDesc* td = Schema::FindComponent(c.key());
          if (!td) {
            Error(file, cat, o, c.key(), "unknown component");
            continue;
          }
          if (!c.value().is_object()) {
            Error(file, cat, o, c.key(), "expected an object of fields");
            continue;
          }
          Component* comp = o->AddComponent(td->create());
          comps_.push_back({comp, td, &c.value(), o, prefabRoot, file, cat, nullptr});
          if (record_) {
            PrefabPlan::Step& st = Record(PrefabPlan::Kind::AddComponent, o);
            st.prefabRoot = Number(prefabRoot);
            st.parts = record_->components.size();
            record_->components.push_back({td, cat, {}});
          }
        }
      } else if (k == "onTap") {
        ReadTaps(v, o, prefabRoot, file, atOf());
      } else if (k == "children") {
        if (!v.is_array()) {
          Error(file, atOf(), o, "children", "expected a list");
          continue;
        }
        for (size_t n = 0; n < v.size(); ++n)
          BuildObject(v[n], o, prefabRoot, file, JsonLines::Child(atOf(), n), depth + 1);
      } else {
        Error(file, atOf(), o, k, "unknown key");
      }
    }
    return o;
  }

  // Fields are set once every object exists, so references can point anywhere.
  void Finish(bool queueAwake) {
    for (size_t n = 0; n < comps_.size(); ++n) {
      PendingComponent& p = comps_[n];
      FieldContext ctx{&scene_, p.obj, p.prefabRoot};
      auto apply = [&](const std::string& key, const FieldDesc* f, nlohmann::json value, const std::string& keyedJson) {
        if (!keyedJson.empty()) {
          p.obj->keyed.push_back({p.comp, f, keyedJson});
          value = Localized(value);
        }
        std::string err = f->set(p.comp, value, ctx);
        if (!err.empty()) Error(p.file, JsonLines::Child(p.ptr, key), p.obj, p.type->name + "." + key, err);
      };
      if (p.planned) {
        for (const PrefabPlan::Field& f : *p.planned) apply(f.key, f.desc, f.value, f.keyedJson);
      } else {
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
          auto at = [&] { return JsonLines::Child(p.ptr, it.key()); };  // for the messages alone
          const FieldDesc* f = p.type->FindField(it.key());
          if (!f) {
            Error(p.file, at(), p.obj, p.type->name + "." + it.key(), "unknown field");
            continue;
          }
          if (!f->set) {
            Error(p.file, at(), p.obj, p.type->name + "." + it.key(), "cannot be set");
            continue;
          }
          nlohmann::json value = Plain(it.value());
          std::string keyedJson;
          if ((f->kind == FieldKind::String || f->kind == FieldKind::StringList) && HoldsKeyed(value))
            keyedJson = value.dump();
          if (record_) record_->components[n].fields.push_back({it.key(), f, value, keyedJson});
          apply(it.key(), f, std::move(value), keyedJson);
        }
      }
      if (origins_ && p.fields) {
        ComponentOrigin& origin = origins_->components[p.comp];
        origin = {p.file, Line(p.file, p.ptr), {}};
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it)
          origin.fieldLines[it.key()] = Line(p.file, JsonLines::Child(p.ptr, it.key()));
      }
      if (queueAwake) scene_.QueueAwake(p.comp);
    }
    for (auto& t : taps_) {
      TapBinding& b = t.obj->onTap[t.index];
      if (b.targetPath.empty()) {
        if (!t.obj->GetComponentByType(b.component))
          Error(t.file, t.ptr, t.obj, "onTap",
                b.component + "." + b.method + ": no " + b.component + " on this object (give a target)");
        continue;
      }
      FieldContext ctx{&scene_, t.obj, t.prefabRoot};
      GameObject* g = nullptr;
      std::string err = ResolveObjectRef(nlohmann::json(b.targetPath), ctx, g);
      if (!err.empty()) {
        Error(t.file, JsonLines::Child(t.ptr, "target"), t.obj, "onTap.target", err);
        continue;
      }
      b.target = g;
      if (!g->GetComponentByType(b.component))
        Error(t.file, JsonLines::Child(t.ptr, "target"), t.obj, "onTap.target",
              "no " + b.component + " on " + b.targetPath);
    }
    comps_.clear();
    taps_.clear();
  }

  // Records what the next template build does into `plan` (null: records nothing).
  void RecordInto(PrefabPlan* plan) { record_ = plan; }
  // Whether the recorded build went where a plan cannot follow.
  bool Refused() const { return refused_; }

  // A template instance from its plan: the steps as the recorded build took them, with the same
  // components and taps waiting for Finish. Returns the template's root.
  GameObject* Replay(const PrefabPlan& plan, const std::string& file, GameObject* parent) {
    std::vector<GameObject*> made;
    auto numbered = [&](int n) { return n < 0 ? nullptr : made[static_cast<size_t>(n)]; };
    for (const PrefabPlan::Step& st : plan.steps) {
      GameObject* o = st.kind == PrefabPlan::Kind::Create ? nullptr : made[static_cast<size_t>(st.object)];
      switch (st.kind) {
        case PrefabPlan::Kind::Create:
          made.push_back(scene_.CreateObject(st.text, st.object < 0 ? parent : numbered(st.object)));
          break;
        case PrefabPlan::Kind::Tag:
          o->tag = st.text;
          scene_.NoteTagged(o);
          break;
        case PrefabPlan::Kind::Describe: {
          nlohmann::json d = st.value;
          if (HoldsKeyed(d) && d.is_object()) o->keyed.push_back({nullptr, nullptr, d.dump()});
          o->describe = Localized(d).get<std::string>();
          break;
        }
        case PrefabPlan::Kind::Active: o->SetActive(st.on); break;
        case PrefabPlan::Kind::Scale: o->SetScale(st.scale.x); break;
        case PrefabPlan::Kind::LocalScale: o->SetLocalScale(st.scale); break;
        case PrefabPlan::Kind::Rect:
          o->anchorMin = st.anchorMin;
          o->anchorMax = st.anchorMax;
          o->pivot = st.pivot;
          o->anchoredPosition = st.position;
          o->sizeDelta = st.size;
          break;
        case PrefabPlan::Kind::AddComponent: {
          const PrefabPlan::Parts& parts = plan.components[st.parts];
          Component* comp = o->AddComponent(parts.type->create());
          comps_.push_back({comp, parts.type, nullptr, o, numbered(st.prefabRoot), file, parts.ptr, &parts.fields});
          break;
        }
        case PrefabPlan::Kind::Tap:
          o->onTap.push_back(st.tap);
          taps_.push_back({o, o->onTap.size() - 1, numbered(st.prefabRoot), file, st.text});
          break;
      }
    }
    return made.empty() ? nullptr : made.front();
  }

  GameObject* BuildTemplate(const Prefab& p, GameObject* parent) {
    pendingRootOfTemplate_ = true;
    lastTemplateRoot_ = nullptr;
    BuildObject(p.tree, parent, nullptr, p.file, p.pointer);
    pendingRootOfTemplate_ = false;
    return lastTemplateRoot_;
  }

 private:
  Scene& scene_;
  std::vector<std::string>& errors_;
  SceneOrigins* origins_;
  std::unordered_map<std::string, std::string> texts_;  // by file
  std::unordered_map<std::string, JsonLines> lines_;    // by file, once asked for
  std::vector<PendingComponent> comps_;
  std::vector<std::unique_ptr<ojson>> docs_;  // the included files, which comps_ point into
  std::vector<PendingTap> taps_;
  bool pendingRootOfTemplate_ = false;
  GameObject* lastTemplateRoot_ = nullptr;
  PrefabPlan* record_ = nullptr;                        // the plan being recorded, if any
  std::unordered_map<const GameObject*, int> numbers_;  // the objects recorded, by their number
  bool refused_ = false;

  int Number(const GameObject* o) const {
    auto it = numbers_.find(o);
    return it == numbers_.end() ? -1 : it->second;
  }
  PrefabPlan::Step& Record(PrefabPlan::Kind kind, const GameObject* o) {
    PrefabPlan::Step st;
    st.kind = kind;
    st.object = Number(o);
    record_->steps.push_back(std::move(st));
    return record_->steps.back();
  }
};

}  // namespace

std::vector<std::string> SceneLoader::Load(Scene& scene, const std::string& resPath, const SceneLoadOptions& options) {
  auto text = Resources::LoadText(resPath);
  if (!text) return {resPath + ": (top): file: cannot read the scene file"};
  return LoadText(scene, *text, FileName(resPath), options);
}

std::vector<std::string> SceneLoader::LoadText(Scene& scene, const std::string& text, const std::string& file,
                                               const SceneLoadOptions& options) {
  std::vector<std::string> errors;
  Builder b(scene, errors, options.origins);
  std::optional<ojson> parsed = b.ParseText(text, file);
  if (!parsed) return errors;
  const ojson& doc = *parsed;
  if (!doc.is_object()) return {file + ": (top): json: expected an object"};
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "templates" && it.key() != "objects" && it.key() != "comment")
      b.Error(file, JsonLines::Child("", it.key()), nullptr, it.key(), "unknown key");
  // Templates: names of files under Prefabs/, or inline trees by name.
  if (doc.contains("templates")) {
    const auto& t = doc["templates"];
    auto addTemplate = [&](const std::string& name, const ojson& tree, const std::string& tfile,
                           const std::string& pointer) {
      auto p = std::make_shared<Prefab>();
      p->name = name;
      p->file = tfile;
      p->pointer = pointer;
      p->tree = tree;
      scene.AddPrefab(p);
    };
    if (t.is_array()) {
      for (size_t n = 0; n < t.size(); ++n) {
        const std::string at = JsonLines::Child("/templates", n);
        if (!t[n].is_string()) {
          b.Error(file, at, nullptr, "templates", "expected template names");
          continue;
        }
        std::string tfile;
        auto tree = b.ParseFile("Prefabs/" + t[n].get<std::string>(), file, at, nullptr, tfile);
        if (tree) addTemplate(t[n].get<std::string>(), *tree, tfile, "");
      }
    } else if (t.is_object()) {
      for (auto it = t.begin(); it != t.end(); ++it)
        addTemplate(it.key(), it.value(), file, JsonLines::Child("/templates", it.key()));
    } else {
      b.Error(file, "/templates", nullptr, "templates", "expected a list of names or an object");
    }
  }
  if (!doc.contains("objects") || !doc["objects"].is_array()) {
    b.Error(file, "/objects", nullptr, "objects", "expected a list of objects");
    return errors;
  }
  const ojson& objects = doc["objects"];
  for (size_t n = 0; n < objects.size(); ++n)
    b.BuildObject(objects[n], nullptr, nullptr, file, JsonLines::Child("/objects", n));
  b.Finish(options.awake);
  // Check every template by building it once, unattached, without creation steps.
  GameObject* scratch = scene.CreateObject("__templates", nullptr);
  scratch->SetActive(false);
  for (const auto& name : scene.PrefabNames()) {
    const Prefab* p = scene.FindPrefab(name);
    b.BuildTemplate(*p, scratch);
    b.Finish(false);
  }
  scene.DestroyImmediate(scratch);
  if (errors.empty() && options.awake) scene.AwakePending();
  return errors;
}

GameObject* SceneLoader::Instantiate(Scene& scene, const Prefab& p, GameObject* parent) {
  std::vector<std::string> errors;
  Builder b(scene, errors);
  GameObject* root = nullptr;
  if (p.plan) {
    root = b.Replay(*p.plan, p.file, parent);
    b.Finish(true);
  } else {
    // The first instance reads the tree and keeps the steps it took, when they went without a message.
    auto plan = p.planless ? nullptr : std::make_shared<PrefabPlan>();
    b.RecordInto(plan.get());
    root = b.BuildTemplate(p, parent);
    b.Finish(true);
    b.RecordInto(nullptr);
    if (b.Refused())
      p.planless = true;
    else if (plan && errors.empty())
      p.plan = std::move(plan);
  }
  for (auto& e : errors) Log("template: " + e);
  scene.AwakePending();
  return root;
}

void Scene::AddPrefab(std::shared_ptr<Prefab> p) { prefabs_[p->name] = std::move(p); }

std::vector<std::string> Scene::PrefabNames() const {
  std::vector<std::string> v;
  for (auto& [k, p] : prefabs_) v.push_back(k);
  return v;
}

GameObject* Scene::Instantiate(const Prefab* p, GameObject* parent) {
  if (!p) {
    Log("template: none given");
    return nullptr;
  }
  return SceneLoader::Instantiate(*this, *p, parent ? parent : root());
}

}  // namespace plat
