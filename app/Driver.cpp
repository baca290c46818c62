// The driver: how tests, bots and tools play the real game without a window.
#include "Driver.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/Accessibility.h"
#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/JsonDepth.h"
#include "platform/LineBreak.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Snapshot.h"
#include "platform/UI.h"
#include "platform/headless/Headless.h"

using nlohmann::json;

namespace {

// Shared by all Driver objects in the process and empty until SetScreenshotHook fills it. The hook
// gets the scene and the file name; on false, its last argument holds the reason that goes back to
// the client.
std::function<bool(plat::Scene&, const std::string&, std::string&)> g_screenshot;

// A refusal meant for the client. Handle catches it apart from other exceptions and sends its text
// as it stands, while the rest get "internal error: " in front.
struct DriverError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn, it can stand as the last statement of a function that returns a value, or as the
// final else of a choice that must set a variable.
[[noreturn]] void Fail(const std::string& msg) { throw DriverError(msg); }

// The result points into cmd, so it lives no longer than cmd does. A key present with the value
// null passes, which is how `system` can take null; the caller checks the type.
const json& Need(const json& cmd, const char* key) {
  if (!cmd.contains(key)) Fail(std::string("missing \"") + key + "\"");
  return cmd[key];
}

// An empty text passes; only a missing key or another JSON type is refused.
std::string NeedString(const json& cmd, const char* key) {
  const json& v = Need(cmd, key);
  if (!v.is_string()) Fail(std::string("\"") + key + "\" must be a text");
  return v.get<std::string>();
}

// What a target names: a component (with its declaration), a record, or an object.
struct Resolved {
  // Null for a record, which belongs to no object.
  plat::GameObject* object = nullptr;
  void* instance = nullptr;
  // Null, together with instance, when the target names just an object. Get then answers a
  // snapshot, Set refuses, and Call searches the object's components.
  const plat::TypeDesc* type = nullptr;
};

// Turns a target into pointers or throws. "record" wins over the rest; otherwise the object comes
// from "path", then "tag", then "on", the first one present, and "component" picks a component on
// it. With a component alone, "index" chooses among those in the scene.
Resolved ResolveTarget(plat::Scene& scene, const json& t) {
  if (!t.is_object()) Fail("\"target\" must be an object");
  // A misspelt key is refused, because ignoring it would quietly pick another target:
  // {"component": "X", "idx": 2} would mean the first X instead of the third.
  for (auto it = t.begin(); it != t.end(); ++it)
    if (it.key() != "component" && it.key() != "index" && it.key() != "on" && it.key() != "tag" && it.key() != "path" &&
        it.key() != "record")
      Fail("unknown target key \"" + it.key() + "\"");
  Resolved r;
  // Returns early, so any other keys beside "record" are left unread and r.object stays null.
  if (t.contains("record")) {
    if (!t["record"].is_string()) Fail("\"record\" must be a text");
    const plat::TypeDesc* td = plat::Schema::FindRecord(t["record"].get<std::string>());
    if (!td) Fail("unknown record " + t["record"].get<std::string>());
    r.type = td;
    r.instance = td->instance();
    return r;
  }
  // The type is tested before the read because get<std::string>() throws on other types. An empty
  // text counts as no component named.
  std::string comp = t.contains("component") && t["component"].is_string() ? t["component"].get<std::string>() : "";
  if (t.contains("component") && !t["component"].is_string()) Fail("\"component\" must be a text");
  // Tells a name the schema does not know from a known component that happens to have no instance
  // in the scene, which is refused further down.
  if (!comp.empty() && !plat::Schema::FindComponent(comp)) Fail("unknown component " + comp);
  plat::GameObject* obj = nullptr;
  if (t.contains("path")) {
    if (!t["path"].is_string()) Fail("\"path\" must be a text");
    obj = scene.Find(t["path"].get<std::string>());
    if (!obj) Fail("no object at path " + t["path"].get<std::string>());
  } else if (t.contains("tag")) {
    if (!t["tag"].is_string()) Fail("\"tag\" must be a text");
    obj = scene.FindWithTag(t["tag"].get<std::string>());
    if (!obj) Fail("no object tagged " + t["tag"].get<std::string>());
  } else if (t.contains("on")) {
    if (!t["on"].is_string()) Fail("\"on\" must be a text");
    auto carriers = scene.Components(t["on"].get<std::string>());
    if (carriers.empty()) Fail("no object carries " + t["on"].get<std::string>());
    // The first carrier stands for all of them; "index" has no say here.
    obj = carriers.front()->gameObject;
  }
  // Without a component the object itself is the target, and type and instance stay null.
  if (comp.empty()) {
    if (!obj) Fail("target names no component, record or object");
    r.object = obj;
    return r;
  }
  plat::Component* c = nullptr;
  if (obj) {
    // Once an object is chosen, the component must be on that very object, and "index" is not
    // read.
    c = obj->GetComponentByType(comp);
    if (!c) Fail("no " + comp + " on " + plat::PathOf(obj));
  } else {
    // A component named alone means the first in the scene's list. With three in the list, index 2
    // is the last one and index 3 is refused with "there are 3".
    int index = 0;
    if (t.contains("index")) {
      if (!plat::JsonToInt(t["index"], index)) Fail("\"index\" must be an integer from -2147483648 to 2147483647");
    }
    auto all = scene.Components(comp);
    if (index < 0 || index >= static_cast<int>(all.size()))
      Fail("no " + comp + " number " + std::to_string(index) + " (there are " + std::to_string(all.size()) + ")");
    c = all[index];
  }
  r.object = c->gameObject;
  r.instance = c;
  r.type = c->typeDesc;
  return r;
}

// A control's label: the first text in it or under it, as shown, or (`source`) its Chinese, so that
// a tap by text finds a control by its Chinese in every language.
std::string LabelOf(plat::GameObject* o, bool source = false) {
  // The object's own text comes before its children's. The test is on the shown text in both
  // modes, so an empty text lets the search go on below.
  if (auto* t = o->GetComponent<plat::Text>(); t && !t->text().empty()) return source ? t->source() : t->text();
  for (auto* c : o->children()) {
    // Children that are inactive or about to be destroyed are passed over with all beneath them,
    // so a label hidden from the player names nothing. The object asked about is not tested; that
    // is left to the caller.
    if (c->pendingDestroy() || !c->activeSelf()) continue;
    std::string l = LabelOf(c, source);
    if (!l.empty()) return l;
  }
  return "";
}

// A label's lines as the layout sets them (the line breaker with estimated glyph widths), tags removed.
json LinesOf(plat::Scene& scene, plat::GameObject* o) {
  auto* t = o ? o->GetComponent<plat::Text>() : nullptr;
  if (!t) Fail("no label on " + (o ? plat::PathOf(o) : std::string("the target")));
  // The width read below comes from the layout, so pending changes must be laid out first.
  scene.UpdateLayout();
  auto glyphs = plat::EstimateGlyphs(t->layoutText(), t->drawnSize());
  std::string broken = plat::ApplyLineBreaks(t->text(), plat::BreakLines(glyphs, std::fabs(o->RectSize().x), t->wrap));
  json lines = json::array();
  // Tags go after the breaks are in, so what is split below is the plain text of lines already
  // set.
  std::string plain = plat::StripRichText(broken);
  // "ab\ncd" gives "ab" with b moving to 3, then "cd" when no further newline is found. An empty
  // text gives one empty line, and a final newline gives an empty last line.
  for (size_t b = 0;;) {
    size_t e = plain.find('\n', b);
    lines.push_back(plain.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return {{"ok", true}, {"lines", lines}};
}

}  // namespace

void Driver::SetScreenshotHook(std::function<bool(plat::Scene&, const std::string&, std::string&)> fn) {
  // A later call replaces the hook for every driver; an empty function makes `screenshot` refuse
  // again.
  g_screenshot = std::move(fn);
}

// Takes one command as text and gives one answer as a single line: dump with indent -1 adds no
// line breaks and escapes those inside texts. Nesting is measured on the raw text, before anything
// is parsed or copied.
std::string Driver::HandleLine(const std::string& line) {
  // Copying a value nested thousands deep recurses once per level and exhausts the stack;
  // no command needs more than a few levels.
  if (plat::JsonNestingDepth(line) > 64)
    return json{{"ok", false}, {"error", "malformed command: nested more than 64 levels deep"}}.dump();
  json cmd;
  try {
    cmd = json::parse(line);
  } catch (const std::exception& e) {
    // The parser quotes the bad input, which need not be UTF-8: replace what cannot be written.
    return json{{"ok", false}, {"error", std::string("malformed command: ") + e.what()}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
  }
  // Texts from the game or the command can reach the answer. The default dump throws on invalid
  // UTF-8, and here that would happen outside Handle's try block.
  return Handle(cmd).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Dispatches on "cmd" and turns every std::exception thrown below into an answer with ok false, so
// a failed command does not end the session. The DriverError handler must come first, since the
// std::exception one would match it too.
json Driver::Handle(const json& cmd) {
  try {
    if (!cmd.is_object()) Fail("a command is a JSON object");
    std::string name = NeedString(cmd, "cmd");
    if (name == "tap") return Tap(cmd);
    if (name == "pointer") return Pointer(cmd);
    if (name == "call") return Call(cmd);
    if (name == "key") {
      plat::Input::PressKey(NeedString(cmd, "key"));
      return {{"ok", true}};
    }
    if (name == "system") {
      // What the platform itself prefers, as a browser reports prefers-reduced-motion (null: it says nothing).
      const json& r = Need(cmd, "reducedMotion");
      if (!r.is_boolean() && !r.is_null()) Fail("\"reducedMotion\" must be true, false or null");
      // Null withdraws the platform's preference instead of setting it to false. The answer reads
      // the setting back from Settings rather than echoing the request.
      plat::Settings::SetSystemReducedMotion(r.is_null() ? std::nullopt : std::optional<bool>(r.get<bool>()));
      return {{"ok", true}, {"reducedMotion", plat::Settings::ReducedMotion()}};
    }
    if (name == "focus") {
      // The window losing or regaining the player, as a backend reports it: away, time stands still.
      const json& focused = Need(cmd, "focused");
      if (!focused.is_boolean()) Fail("\"focused\" must be true or false");
      // The sense is turned round: focused false pauses the scene, true lets it run.
      scene_.SetPaused(!focused.get<bool>());
      return {{"ok", true}, {"paused", scene_.paused()}};
    }
    if (name == "devkeys") {
      // Off, the driver plays with a player's keys (digits pick choices instead of changing numbers).
      const json& on = Need(cmd, "on");
      if (!on.is_boolean()) Fail("\"on\" must be true or false");
      plat::Input::SetDevKeys(on.get<bool>());
      return {{"ok", true}};
    }
    if (name == "advance") {
      const json& s = Need(cmd, "seconds");
      // The type test comes first because get<double>() throws on a value that is not a number.
      if (!s.is_number() || s.get<double>() < 0 || s.get<double>() > 36000)
        Fail("\"seconds\" must be a number from 0 to 36000");
      // Time passes in whole frames, so the answer gives the scene's own clock for the client to
      // rely on, not the seconds asked for.
      plat::headless::RunFrames(scene_, plat::headless::FramesFor(s.get<double>()));
      return {{"ok", true}, {"time", scene_.time()}};
    }
    if (name == "frames") {
      const json& n = Need(cmd, "n");
      int frames = -1;
      if (!plat::JsonToInt(n, frames) || frames < 0 || frames > 2160000)
        Fail("\"n\" must be an integer from 0 to 2160000");
      plat::headless::RunFrames(scene_, frames);
      return {{"ok", true}, {"time", scene_.time()}};
    }
    if (name == "get") return Get(cmd);
    if (name == "set") return Set(cmd);
    if (name == "state") return State(cmd);
    if (name == "screen") return Screen(cmd);
    if (name == "lines") return LinesOf(scene_, ResolveTarget(scene_, Need(cmd, "target")).object);
    if (name == "rng") {
      const json& v = Need(cmd, "values");
      if (!v.is_array()) Fail("\"values\" must be a list of integers");
      // Sized up front so that each entry is converted in place; Random sees nothing until the
      // whole list has passed.
      std::vector<int> values(v.size());
      // All or nothing: a value out of range queues none of the list.
      for (size_t k = 0; k < v.size(); ++k)
        if (!plat::JsonToInt(v[k], values[k]))
          Fail("\"values\" must be a list of integers from -2147483648 to 2147483647; entry " + std::to_string(k) +
               " is " + v[k].dump());
      // Queued in list order; `state` shows the waiting values under "rng".
      for (int x : values) plat::Random::Queue(x);
      return {{"ok", true}};
    }
    if (name == "log") return {{"ok", true}, {"lines", plat::TakeLogLines()}};
    if (name == "prefs") return Prefs(cmd);
    if (name == "screenshot") {
      std::string file = NeedString(cmd, "file");
      if (!g_screenshot) Fail("no renderer in this build");
      std::string err;
      if (!g_screenshot(scene_, file, err)) Fail(err);
      return {{"ok", true}};
    }
    if (name == "quit") {
      // Only sets a flag. The answer still goes out, and RunDriverLoop stops before it reads
      // another line.
      quit_ = true;
      return {{"ok", true}};
    }
    // Reached only by a name no branch above knows, since each branch returns or throws.
    Fail("unknown command \"" + name + "\"");
  } catch (const DriverError& e) { return {{"ok", false}, {"error", e.what()}}; } catch (const std::exception& e) {
    return {{"ok", false}, {"error", std::string("internal error: ") + e.what()}};
  }
}

// Finds a control by "text", which wins when both are given, or by "target". Either way TapObject
// decides whether the tap goes through and supplies the reason when it does not.
json Driver::Tap(const json& cmd) {
  plat::GameObject* target = nullptr;
  if (cmd.contains("text")) {
    if (!cmd["text"].is_string()) Fail("\"text\" must be a text");
    std::string want = cmd["text"].get<std::string>();
    plat::GameObject* hidden = nullptr;
    for (auto* o : scene_.AllObjects()) {
      // Objects without a tap handler are skipped, so a plain caption with the same words is not
      // taken for the button.
      if (o->pendingDestroy() || !plat::Scene::HasTapHandler(o)) continue;
      if (LabelOf(o) != want && LabelOf(o, true) != want) continue;
      // A control that takes input beats an earlier one that does not. With two controls labelled
      // "OK", the first blocked and the second free, the second is tapped; with both blocked, the
      // first goes to TapObject for its reason.
      if (scene_.TakesInput(o)) {
        target = o;
        break;
      }
      if (!hidden) hidden = o;
    }
    if (!target) {
      if (hidden)
        target = hidden;  // reported below with the reason
      else
        Fail("no control labelled \"" + want + "\"");
    }
  } else {
    Resolved r = ResolveTarget(scene_, Need(cmd, "target"));
    target = r.object;
  }
  std::string why;
  if (!scene_.TapObject(target, &why)) Fail("cannot tap: " + why);
  return {{"ok", true}, {"path", plat::PathOf(target)}};
}

// A pointer event as a backend sends it, at a canvas point measured from the top-left, y down.
json Driver::Pointer(const json& cmd) {
  std::string phase = NeedString(cmd, "phase");
  using P = plat::Scene::PointerPhase;
  // Left without a value because each branch below either sets it or throws.
  P p;
  if (phase == "down")
    p = P::Down;
  else if (phase == "move")
    p = P::Move;
  else if (phase == "up")
    p = P::Up;
  else if (phase == "cancel")
    p = P::Cancel;
  else
    Fail("unknown phase \"" + phase + "\" (down, move, up, cancel)");
  // A cancel may leave out its coordinates, which then count as 0; the other phases need both. A
  // coordinate given with a cancel is still checked.
  auto coord = [&](const char* key) {
    if (p == P::Cancel && !cmd.contains(key)) return 0.f;
    const json& v = Need(cmd, key);
    if (!v.is_number() || std::fabs(v.get<double>()) > 100000)
      Fail(std::string("\"") + key + "\" must be a number from -100000 to 100000");
    return static_cast<float>(v.get<double>());
  };
  float x = coord("x"), y = coord("y");
  bool touch = false;
  if (cmd.contains("touch")) {
    if (!cmd["touch"].is_boolean()) Fail("\"touch\" must be true or false");
    touch = cmd["touch"].get<bool>();
  }
  // Flips y, since the scene measures upwards from the bottom: on a canvas 1000 high, y 100
  // becomes 900.
  plat::Vec2 at{x, scene_.canvasSize().y - y};
  // A cancel may carry no real point, so nothing is looked up for it and "control" is null.
  plat::GameObject* under = p == P::Cancel ? nullptr : scene_.HitTest(at).control;
  // Named before the event: a tap may rebuild the screen and remove the control it went to.
  json control = under ? json(plat::PathOf(under)) : json(nullptr);
  plat::GameObject* tapped = scene_.Pointer(p, at, touch);
  json out{{"ok", true}, {"control", control}};
  // The returned pointer is tested but not followed, because the tap may have removed its object;
  // the path taken before the event stands in for it. Phases other than up have no "tapped" key at
  // all.
  if (p == P::Up) out["tapped"] = tapped ? control : json(nullptr);
  return out;
}

json Driver::Call(const json& cmd) {
  Resolved r = ResolveTarget(scene_, Need(cmd, "target"));
  std::string method = NeedString(cmd, "method");
  // Leaving out "args" is the same as giving an empty list.
  json args = cmd.contains("args") ? cmd["args"] : json::array();
  if (!args.is_array()) Fail("\"args\" must be a list");
  const plat::MethodDesc* m = nullptr;
  if (r.type) {
    // Operations may share a name and differ in argument count, so an exact match is tried first.
    // The second search, by name alone, exists for the error text: a known operation with a wrong
    // count gets "takes 1 argument(s), got 2" instead of "unknown operation".
    m = r.type->FindMethod(method, args.size());
    if (!m) m = r.type->FindMethod(method);
  } else if (r.object) {
    // An object target: the first of its components that declares the operation.
    for (auto& c : r.object->components())
      if (c->typeDesc && (m = c->typeDesc->FindMethod(method, args.size()))) {
        // Fills in what an object target lacked, so the call and the error texts below work as for
        // a named component. Here the count must match during the search, so a wrong count ends as
        // an unknown operation.
        r.instance = c.get();
        r.type = c->typeDesc;
        break;
      }
  }
  // The type is still null when an object target had no match, so its name is added only if there
  // is one.
  if (!m) Fail("unknown operation " + method + (r.type ? " on " + r.type->name : ""));
  if (args.size() != m->argc)
    Fail(r.type->name + "." + method + " takes " + std::to_string(m->argc) + " argument(s), got " +
         std::to_string(args.size()));
  json result;
  // Wraps the operation's own exception in a DriverError that names it; otherwise Handle would
  // report it as an internal error.
  try {
    result = m->invoke(r.instance, args);
  } catch (const std::exception& e) { Fail(r.type->name + "." + method + ": " + e.what()); }
  return {{"ok", true}, {"result", result}};
}

// Answers all readable fields of a component or record. Fields that refer to objects come out as
// snapshots of those objects, and a field with no getter is left out without an error.
json Driver::Get(const json& cmd) {
  Resolved r = ResolveTarget(scene_, Need(cmd, "target"));
  if (!r.type) return {{"ok", true}, {"object", plat::Snapshot(scene_, r.object)}};
  json fields = json::object();
  for (auto& f : r.type->fields) {
    if (f.kind == plat::FieldKind::Object) {
      fields[f.name] = plat::Snapshot(scene_, f.getObject(r.instance));
    } else if (f.kind == plat::FieldKind::ObjectList) {
      json list = json::array();
      for (auto* o : f.getObjects(r.instance)) list.push_back(plat::Snapshot(scene_, o));
      fields[f.name] = list;
    } else if (f.get) {
      fields[f.name] = f.get(r.instance);
    }
  }
  json out{{"ok", true}, {"fields", fields}};
  // A record has no object and so no path.
  if (r.object) out["path"] = plat::PathOf(r.object);
  return out;
}

// Works in two passes over the fields: check them all, then write them all. The keys of a json
// object are sorted, so {"b": 1, "a": 2} checks and writes a before b.
json Driver::Set(const json& cmd) {
  Resolved r = ResolveTarget(scene_, Need(cmd, "target"));
  if (!r.type) Fail("set needs a component or a record");
  const json& fields = Need(cmd, "fields");
  if (!fields.is_object()) Fail("\"fields\" must be an object");
  // Check every name and value first, so a bad field changes nothing.
  plat::FieldContext ctx{&scene_, r.object, nullptr};
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const plat::FieldDesc* f = r.type->FindField(it.key());
    if (!f) Fail("unknown field " + r.type->name + "." + it.key());
    if (!f->set || !f->check) Fail("field " + it.key() + " cannot be set");
    // Checks run before any write, so a check that looks at another field of the same instance
    // sees its old value, even if this command is about to change it.
    std::string err = f->check(r.instance, it.value(), ctx);
    if (!err.empty()) Fail(r.type->name + "." + it.key() + ": " + err);
  }
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const plat::FieldDesc* f = r.type->FindField(it.key());
    std::string err = f->set(r.instance, it.value(), ctx);
    // Done before err is looked at, so a write the setter refused is marked as well.
    plat::Scene::Touch();  // a field written straight may change what shows
    if (!err.empty()) Fail(r.type->name + "." + it.key() + ": " + err);
  }
  return {{"ok", true}};
}

// Every section, or only those `only` names; a wrong name refuses the whole ask.
json Driver::State(const json& cmd) {
  auto queued = [] {
    json q = json::array();
    for (int v : plat::Random::Queued()) q.push_back(v);
    return q;
  };
  // The answer takes the state over instead of copying it: a state is the driver's largest answer.
  auto answer = [](json st) {
    json out = json::object();
    out["ok"] = true;
    out["state"] = std::move(st);
    return out;
  };
  if (!cmd.contains("only")) {
    json st = plat::BuildState(scene_);
    st["rng"] = queued();
    return answer(std::move(st));
  }
  const json& only = cmd["only"];
  if (!only.is_array()) Fail("\"only\" must be a list of section names");
  // Built once, at first use, and kept for the life of the process. "rng" is added by hand because
  // this function fills that section itself, not BuildState.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v = plat::StateSectionNames();
    v.push_back("rng");
    return v;
  }();
  // Wrong names are gathered instead of refused one at a time: ["rng", "foo", "bar"] answers with
  // both "foo" and "bar".
  std::vector<std::string> wanted, unknown;
  for (const json& n : only) {
    if (!n.is_string()) Fail("\"only\" must be a list of section names");
    const std::string& s = n.get_ref<const std::string&>();
    if (std::find(names.begin(), names.end(), s) == names.end())
      unknown.push_back(s);
    else
      wanted.push_back(s);
  }
  if (!unknown.empty()) {
    std::string list;
    for (auto& u : unknown) list += (list.empty() ? "\"" : ", \"") + u + "\"";
    Fail("unknown state section " + list);
  }
  json st = plat::BuildState(scene_, wanted);
  if (std::find(wanted.begin(), wanted.end(), "rng") != wanted.end()) st["rng"] = queued();
  return answer(std::move(st));
}

// Both lists, or only those `only` names ("controls", "pictures"); a wrong name refuses the ask.
json Driver::Screen(const json& cmd) {
  // Both lists are the default. An empty "only" turns both off, and the answer is then just ok.
  bool controls = true, pictures = true;
  if (cmd.contains("only")) {
    const json& only = cmd["only"];
    if (!only.is_array()) Fail("\"only\" must be a list of \"controls\" and \"pictures\"");
    controls = pictures = false;
    for (const json& n : only) {
      // An entry that is not a text equals neither name, so it needs no type test: 5 is refused as
      // "unknown screen list 5".
      if (n == "controls")
        controls = true;
      else if (n == "pictures")
        pictures = true;
      else
        Fail("unknown screen list " + n.dump() + " (controls, pictures)");
    }
  }
  // Comes before the version is read, because the rectangles depend on the layout and the layout
  // may itself change the scene.
  scene_.UpdateLayout();
  json answer{{"ok", true}};
  // Each list is kept only when reading it changed nothing (a layout that has not settled yet reads again).
  if (controls) {
    // Each list has its own version, since one ask may want just one of them. If the version is 7
    // before and after reading, 7 is stored and the next ask at 7 reuses the list. If it moved to
    // 8 meanwhile, 0 is stored and the next ask reads again.
    const uint64_t version = plat::Scene::Version();
    if (version != controlsVersion_) {
      json list = json::array();
      for (auto* o : scene_.Reachable()) {
        json entry{{"path", plat::PathOf(o)},
                   {"label", LabelOf(o)},
                   {"name", plat::AccessibleName(o)},
                   {"rect", plat::CanvasRect(scene_, o)}};
        // "disabled" and "pressed" appear only on controls that have such a state, so a missing
        // key does not mean false.
        if (auto* look = o->GetComponent<plat::ButtonLook>()) entry["disabled"] = look->disabled();
        if (o->pressed) entry["pressed"] = *o->pressed;
        list.push_back(entry);
      }
      controls_ = std::move(list);
      controlsVersion_ = plat::Scene::Version() == version ? version : 0;
    }
    answer["controls"] = controls_;
  }
  if (pictures) {
    const uint64_t version = plat::Scene::Version();
    if (version != picturesVersion_) {
      json list = json::array();
      for (auto* o : plat::NamedPictures(scene_))
        list.push_back({{"path", plat::PathOf(o)}, {"name", o->describe}, {"rect", plat::CanvasRect(scene_, o)}});
      pictures_ = std::move(list);
      picturesVersion_ = plat::Scene::Version() == version ? version : 0;
    }
    answer["pictures"] = pictures_;
  }
  return answer;
}

// Both "op" and "key" are required for every operation. Reads and writes go straight to the game's
// own store, and a failure there is answered as a refusal.
json Driver::Prefs(const json& cmd) {
  std::string op = NeedString(cmd, "op");
  std::string key = NeedString(cmd, "key");
  auto& store = plat::Prefs::Get();
  auto written = [](const plat::PrefError& e) -> json {
    if (e) Fail("the store refused the write: " + e.detail);
    return {{"ok", true}};
  };
  if (op == "get" || op == "has") {
    // A failed read is kept apart from a missing key: the first is an error, the second answers
    // false for `has` and null for `get`.
    plat::PrefRead r = store.Read(key);
    if (r.error) Fail("the store cannot be read: " + r.error.detail);
    if (op == "has") return {{"ok", true}, {"value", r.value.has_value()}};
    return {{"ok", true}, {"value", r.value ? json(*r.value) : json(nullptr)}};
  }
  if (op == "set") {
    // "value" is read before Set is entered, so a missing one leaves the store untouched.
    store.Set(key, NeedString(cmd, "value"));
    // Flushed at once so that a refused write shows in the answer to this command and not in a
    // later one.
    return written(store.Flush());
  }
  if (op == "delete") {
    store.Delete(key);
    return written(store.Flush());
  }
  Fail("unknown prefs op \"" + op + "\" (get, has, set, delete)");
}

// Reads commands from stdin until `quit` or the end of input. The result is 0 even if commands
// failed; failures show only in their answers.
int RunDriverLoop(plat::Scene& scene) {
  Driver d(scene);
  std::string line;
  while (!d.quit() && std::getline(std::cin, line)) {
    // Blank lines get no answer, so a client must not wait for one. The \r covers lines that end
    // in CR LF.
    if (line.empty() || line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Flushed after each answer, because a client on a pipe waits for it before sending its next
    // command, and both sides would hang if it stayed in the buffer.
    std::cout << d.HandleLine(line) << '\n' << std::flush;
  }
  return 0;
}
