// The engine under the game: scene loading and its errors, lifecycle order, removal,
// animations, hit testing, random draws, resources and the preference store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/JsonLines.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/headless/Headless.h"

namespace {

// A component that writes its lifecycle steps into a shared trace.
std::vector<std::string> g_trace;
// Tests read this component in two ways. The trace is one list shared by the whole program, so a
// test that compares it clears it first, while the counters belong to the instance and show which
// control a tap or hover reached.
struct Probe : plat::Component {
  std::string label;
  int taps = 0, enters = 0, exits = 0;
  // Scene text gives this as a path. The loader turns it into a pointer, or reports "no object at
  // path" and leaves it null.
  plat::GameObject* Other = nullptr;
  plat::Vec3 at;
  float speed = 0;
  void Awake() override { g_trace.push_back("awake " + label); }
  void OnPointerEnter() override { ++enters; }
  void OnPointerExit() override { ++exits; }
  void Start() override { g_trace.push_back("start " + label); }
  void Update() override { g_trace.push_back("update " + label); }
  void Tap() { ++taps; }
  // Its two parameters let a test give the wrong number of arguments: "args": [1] is refused with
  // "takes 2 argument(s), got 1".
  int Add(int a, int b) { return a + b; }
};
// The quoted names are what scene text and error messages use, as in "Probe.label" or "Probe.Tap".
// Renaming one here breaks the scenes and expected messages below. The counters are not listed, so
// a scene cannot set them.
plat::Registrar<Probe> probeReg("Probe",
                                {plat::Field("label", &Probe::label), plat::Field("Other", &Probe::Other),
                                 plat::Field("at", &Probe::at), plat::Field("speed", &Probe::speed)},
                                {plat::Method("Tap", &Probe::Tap), plat::Method("Add", &Probe::Add)});

// A loader the others read on creation: registered to awake before them.
struct EarlyProbe : plat::Component {
  std::string label;
  void Awake() override { g_trace.push_back("awake " + label); }
};
// The empty braces are the method list, since a scene calls nothing on this component.
// AwakeOrder::First puts it ahead of a Probe even when the Probe stands earlier in the tree.
plat::Registrar<EarlyProbe> earlyProbeReg("EarlyProbe", {plat::Field("label", &EarlyProbe::label)}, {},
                                          plat::AwakeOrder::First);

// Turns another object off in its update (a step that hides a part of the screen).
struct Switcher : plat::Component {
  plat::GameObject* Other = nullptr;
  // Switching off happens in the middle of a frame, so the order in the tree matters: with the
  // switcher placed before its target, the target is off by the time its own turn comes.
  void Update() override {
    if (Other) Other->SetActive(false);
  }
};
plat::Registrar<Switcher> switcherReg("Switcher", {plat::Field("Other", &Switcher::Other)}, {});

// What the index must answer: a walk over the tree, in tree order.
template <class T> std::vector<plat::Component*> WalkFor(const plat::Scene& s) {
  // The dynamic_cast also accepts derived types, so asking for LayoutGroup collects vertical and
  // horizontal layouts alike. The walk uses nothing of the scene's own component lookup, which
  // makes it an independent answer to compare with.
  std::vector<plat::Component*> out;
  for (auto* o : s.AllObjects())
    for (auto& c : o->components())
      if (dynamic_cast<T*>(c.get())) out.push_back(c.get());
  return out;
}
// Typed lookups return lists of T pointers. Converting them to base pointers lets them be compared
// directly with the lists from WalkFor and from the lookup by name.
template <class T> std::vector<plat::Component*> AsComponents(const std::vector<T*>& list) {
  return {list.begin(), list.end()};
}

// Makes the scene the current one, then loads it. The result is the list of errors, empty when the
// load succeeded, and "test.json" is the file name that shows up in those messages. Each test
// passes its own local scene.
std::vector<std::string> LoadScene(plat::Scene& s, const std::string& json) {
  plat::Scene::SetCurrent(&s);
  return plat::SceneLoader::LoadText(s, json, "test.json");
}

}  // namespace

// One designer's mistake per case. A typo in a number (1e400, a size of 1e30) is among them: refused
// where it stands, it never reaches the layout as an infinity or a size no canvas has.
TEST(SceneLoader, ReportsEveryErrorWithFileObjectAndKey) {
  // The shared front of the range messages. The refused number follows in short form, not as it
  // was typed: -2000000 is told as -2e+06.
  const std::string range = "number out of range (at most 1000000 either way): ";
  struct Case {
    const char* json;
    std::string expected;
  } cases[] = {
      {R"({"objects":[{"name":"A","components":{"Nope":{}}}]})", "test.json:1: A: Nope: unknown component"},
      {R"({"objects":[{"name":"A","components":{"Probe":{"lable":"x"}}}]})",
       "test.json:1: A: Probe.lable: unknown field"},
      {R"({"objects":[{"name":"A","components":{"Probe":{"label":3}}}]})",
       "test.json:1: A: Probe.label: expected a text, got 3"},
      {R"({"objects":[{"name":"A","components":{"Probe":{"Other":"B/C"}}}]})",
       "test.json:1: A: Probe.Other: no object at path B/C"},
      {R"({"objects":[{"name":"A","onTap":"Probe.Jump","components":{"Probe":{}}}]})",
       "test.json:1: A: onTap: unknown operation Probe.Jump"},
      {R"({"objects":[{"name":"A","onTap":"Probe.Tap"}]})",
       "test.json:1: A: onTap: Probe.Tap: no Probe on this object (give a target)"},
      {R"({"objects":[{"name":"A","colour":"red"}]})", "test.json:1: A: colour: unknown key"},
      {R"({"objects":[{"name":"A","describe":["x"]}]})", "test.json:1: A: describe: expected a text"},
      {R"({"objects":[{"name":"P","children":[{"name":"A","onTap":{"call":"Probe.Add","args":[1]},"components":{"Probe":{}}}]}]})",
       "test.json:1: P/A: onTap: Probe.Add takes 2 argument(s), got 1"},
      {R"({"objects":[{"name":"A","rect":{"size":[1e30, 10]}}]})", "test.json:1: A: rect.size: " + range + "1e+30"},
      {R"({"objects":[{"name":"A","rect":{"pos":[0, -2000000]}}]})", "test.json:1: A: rect.pos: " + range + "-2e+06"},
      {R"({"objects":[{"name":"A","scale":2e6}]})", "test.json:1: A: scale: " + range + "2e+06"},
      {R"({"objects":[{"name":"A","scale":[1, 1, -1e9]}]})", "test.json:1: A: scale: " + range + "-1e+09"},
      {R"({"objects":[{"name":"A","components":{"Probe":{"at":[0, 1e7]}}}]})",
       "test.json:1: A: Probe.at: " + range + "1e+07"},
      {R"({"objects":[{"name":"A","components":{"Probe":{"speed":1e39}}}]})",
       "test.json:1: A: Probe.speed: number out of range: 1e+39"},
      // Past what any number holds: the parser stops there, and the message still names the place.
      {R"({"objects":[{"name":"P","children":[{"name":"A","rect":{"pos":[0, 1e400]}}]}]})",
       "test.json:1: P/A: rect.pos: number out of range: 1e400"},
      {R"({"objects":[{"name":"A","scale":-1e400}]})", "test.json:1: A: scale: number out of range: -1e400"},
      {R"({"objects":[{"name":"A","components":{"Probe":{"at":[1e999, 0]}}}]})",
       "test.json:1: A: Probe.at: number out of range: 1e999"},
      {R"({"templates":{"Row":{"name":"Row","rect":{"size":[9e999, 1]}}},"objects":[]})",
       "test.json:1: Row: rect.size: number out of range: 9e999"},
  };
  // A fresh scene for each case keeps one mistake from colouring the next. Asking for exactly one
  // error also catches follow-up errors caused by the first, and because ASSERT leaves the test on
  // a mismatch, errors[0] is read only when it exists.
  for (const auto& c : cases) {
    plat::Scene s;
    auto errors = LoadScene(s, c.json);
    ASSERT_EQ(errors.size(), 1u) << c.json;
    EXPECT_EQ(errors[0], c.expected);
  }
}

// The limits of the numbers the reader refuses are numbers it keeps.
TEST(SceneLoader, KeepsNumbersAtTheirLimits) {
  plat::Scene s;
  // Two limits meet here. Scale, rect and vector fields stop at one million either way, while a
  // plain float field such as speed is bound by what a float can hold: 3e38 passes here, and 1e39
  // is refused in the cases above.
  EXPECT_TRUE(LoadScene(s, R"({"objects":[{"name":"A","scale":[1, 1e6, -1e6],"rect":{"size":[1000000, 0.5]},
      "components":{"Probe":{"at":[-1e6, 1e6, 0], "speed":3e38}}}]})")
                  .empty())
      << "the limits themselves are kept";
}

// References can start from different places: "./Kid" from the object that holds the component,
// "^/Leaf" from the root of the template instance.
TEST(SceneLoader, CommentsIncludesAndRelativeReferences) {
  plat::Scene s;
  auto errors = LoadScene(s, R"(
    // comments are allowed
    {"templates": {"Row": {"name": "Row", "components": {"Probe": {"label": "row", "Other": "^/Leaf"}},
                           "children": [{"name": "Leaf"}]}},
     "objects": [{"name": "Root", "tag": "T", "components": {"Probe": {"label": "root", "Other": "./Kid"}},
                  "children": [{"name": "Kid"}]}]})");
  // The message after << is evaluated only on failure, so errors[0] is not touched when the list
  // is empty.
  ASSERT_TRUE(errors.empty()) << errors[0];
  auto* root = s.FindWithTag("T");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetComponent<Probe>()->Other, s.Find("Root/Kid"));
  auto* row = s.Instantiate(s.FindPrefab("Row"), root);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(root->children().back(), row) << "a template instance is the last child";
  // The row is placed under Root, yet "^" stops at the row itself and does not climb to the
  // scene's top.
  EXPECT_EQ(row->GetComponent<Probe>()->Other, row->Find("Leaf"));
}

namespace {
// An instance as a text: every object under it (names, tags, describes, what is on, scales, rects,
// taps and keyed texts) and every component's fields, objects named from the instance's root.
std::string InstanceText(const plat::GameObject* root) {
  // Siblings have different paths, List/Row and List/Row#2, so the instance's own path is cut off
  // and replaced by "^" to make equal instances give equal texts. A reference into a sibling still
  // shows: seen from List/Row, the leaf of the second row becomes "^#2/Leaf".
  const std::string base = plat::PathOf(root);
  auto named = [&](const plat::GameObject* g) {
    if (!g) return std::string("(none)");
    const std::string path = plat::PathOf(g);
    return path.rfind(base, 0) == 0 ? "^" + path.substr(base.size()) : path;
  };
  std::string out;
  // The function calls itself for the children, which a plain auto lambda cannot do by its own
  // name. It captures itself by reference, so it must not outlive this call.
  std::function<void(const plat::GameObject*, int)> walk = [&](const plat::GameObject* o, int depth) {
    nlohmann::json j;
    j["name"] = o->name;
    j["tag"] = o->tag;
    j["describe"] = o->describe;
    j["active"] = o->activeSelf();
    j["scale"] = {o->localScale().x, o->localScale().y, o->localScale().z};
    j["rect"] = {o->anchorMin.x, o->anchorMin.y,        o->anchorMax.x,        o->anchorMax.y, o->pivot.x,
                 o->pivot.y,     o->anchoredPosition.x, o->anchoredPosition.y, o->sizeDelta.x, o->sizeDelta.y};
    // The key "taps" appears only when there is at least one, so an instance that lost its taps
    // differs in its text from one that kept them. Both the written path and the object it led to
    // are recorded.
    for (const auto& t : o->onTap)
      j["taps"].push_back({t.component, t.method, t.targetPath, named(t.target), t.argsJson});
    // A keyed text without a field belongs to the object's describe.
    for (const auto& k : o->keyed) j["keyed"].push_back({k.field ? k.field->name : "describe", k.valueJson});
    for (const auto& c : o->components()) {
      nlohmann::json fields;
      // Object references must be caught first and written as paths, because pointers differ from
      // instance to instance. Plain values go through get, and lists of objects are left out of
      // the text.
      for (const auto& f : c->typeDesc->fields)
        if (f.getObject)
          fields[f.name] = named(f.getObject(c.get()));
        else if (f.get && !f.getObjects)
          fields[f.name] = f.get(c.get());
      j["components"].push_back({c->typeDesc->name, fields});
    }
    // Two spaces per level make the shape of the tree part of the comparison: a child hung one
    // level too deep gives a different line.
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + j.dump() + "\n";
    for (const auto* c : o->children()) walk(c, depth + 1);
  };
  walk(root, 0);
  return out;
}
}  // namespace

// The first instance of a template reads its tree and keeps the steps it took; the instances after
// it take those steps again: each is what reading the tree would have made, its references in itself.
TEST(SceneLoader, EveryInstanceOfATemplateIsWhatItsTreeSays) {
  // Builds three rows from one template that mixes inactive children, keyed texts, taps with
  // arguments, inner references and both awake orders, then compares the second and third with the
  // first.
  g_trace.clear();
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"templates": {"Row": {"name": "Row", "tag": "Row",
      "describe": {"key": "row.name", "text": "一行"}, "scale": 0.5,
      "rect": {"fill": true, "pivot": [0, 1], "pos": [3, -4]},
      "children": [
        {"name": "Leaf", "active": false, "scale": [1, 2, 1], "rect": {"anchor": [0.5, 0.5], "size": [40, 20]},
         "onTap": [{"call": "Probe.Add", "target": "^/Leaf", "args": [1, 2]}, "Probe.Tap"],
         "components": {"Probe": {"label": {"key": "leaf.label", "text": "叶"}, "Other": "^", "at": [1, 2, 3]}}},
        {"name": "Box", "components": {"VerticalLayout": {"spacing": 6}, "Text": {"text": "框"}}}],
      "components": {"Probe": {"label": "row", "Other": "^/Leaf", "speed": 2.5}, "EarlyProbe": {"label": "early"}}}},
    "objects": [{"name": "List"}]})")
                  .empty());
  plat::GameObject* list = s.Find("List");
  const plat::Prefab* row = s.FindPrefab("Row");
  std::vector<plat::GameObject*> made;
  std::vector<std::vector<std::string>> awoken;
  // The trace is cleared before each instance, so awoken[n] holds the creation steps of that
  // instance alone.
  for (int n = 0; n < 3; ++n) {
    g_trace.clear();
    made.push_back(s.Instantiate(row, list));
    ASSERT_NE(made.back(), nullptr);
    awoken.push_back(g_trace);
  }
  // Without kept steps the later instances would be read from the tree like the first, and the
  // comparison below would say nothing about repeating them.
  ASSERT_NE(row->plan, nullptr) << "the first instance left its steps";
  for (int n = 1; n < 3; ++n) {
    EXPECT_EQ(InstanceText(made[n]), InstanceText(made[0])) << "instance " << n;
    EXPECT_EQ(awoken[n], awoken[0]) << "creation steps of instance " << n;
    // The leaf's "^" must lead to its own row. Steps that kept the first instance's pointer would
    // make the later leaves point at made[0].
    EXPECT_EQ(made[n]->Find("Leaf")->GetComponent<Probe>()->Other, made[n]) << "a reference stays in its instance";
    // The same rule for a tap's target, given as "^/Leaf": it is found anew in each row.
    EXPECT_EQ(made[n]->Find("Leaf")->onTap[0].target, made[n]->Find("Leaf"));
  }
  // EarlyProbe sits on the row itself and still goes first. Of the two Probes, the child's awakes
  // before the row's.
  EXPECT_EQ(awoken[0], (std::vector<std::string>{"awake early", "awake 叶", "awake row"}));
  EXPECT_EQ(list->childCount(), 3u);
}

// A reference that finds nothing is told for every instance, in the words and at the place reading the
// tree tells it, also once the template's steps are kept.
TEST(SceneLoader, AnInstanceTellsAReferenceThatFindsNothing) {
  // "Target" has neither "^" nor "./", so it names an object of the scene outside the row. Its
  // presence can therefore change between one instance and the next.
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"templates": {"Row": {"name": "Row",
      "components": {"Probe": {"label": "row", "Other": "Target"}}}},
    "objects": [{"name": "List"}, {"name": "Target"}]})")
                  .empty());
  const plat::Prefab* row = s.FindPrefab("Row");
  // Drops the lines already logged, so the next TakeLogLines tells only what Instantiate wrote.
  plat::ClearLog();
  plat::GameObject* first = s.Instantiate(row, s.Find("List"));
  EXPECT_EQ(first->GetComponent<Probe>()->Other, s.Find("Target"));
  EXPECT_TRUE(plat::TakeLogLines().empty());
  ASSERT_NE(row->plan, nullptr);
  // The target goes after the steps are kept. The second row has to look the path up again;
  // holding on to the object found for the first row would leave a pointer to something destroyed.
  s.DestroyImmediate(s.Find("Target"));
  plat::GameObject* second = s.Instantiate(row, s.Find("List"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetComponent<Probe>()->Other, nullptr);
  EXPECT_EQ(second->GetComponent<Probe>()->label, "row") << "the other fields are set";
  // The place is List/Row#2 because the first row still stands in the list. A missing reference is
  // logged here and the row is still made, whereas in a scene load it comes back as an error.
  EXPECT_EQ(plat::TakeLogLines(),
            (std::vector<std::string>{"template: test.json: List/Row#2: Probe.Other: no object at path Target"}));
}

// A path is worked out from the siblings present when it is asked for. The same object can change
// its path during its life, so a path kept as text may later name another object.
TEST(SceneLoader, SiblingsOfOneNameGetNumberedPaths) {
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"templates": {"Row": {"name": "Row"}}, "objects": [{"name": "List"}]})").empty());
  auto* list = s.Find("List");
  auto* a = s.Instantiate(s.FindPrefab("Row"), list);
  auto* b = s.Instantiate(s.FindPrefab("Row"), list);
  EXPECT_EQ(plat::PathOf(a), "List/Row");
  EXPECT_EQ(plat::PathOf(b), "List/Row#2");
  EXPECT_EQ(s.Find("List/Row#2"), b);
  // Destroy leaves the row in the tree until the end of the frame, but the numbering skips it at
  // once, so b moves from List/Row#2 to List/Row without a Tick.
  s.Destroy(a);
  EXPECT_EQ(plat::PathOf(b), "List/Row") << "a row on its way out no longer counts";
  EXPECT_EQ(s.Find("List/Row"), b);
}

TEST(Lifecycle, ComponentsRegisteredFirstAwakeBeforeTheRestInSceneOrder) {
  g_trace.clear();
  plat::Scene s;
  auto errors = LoadScene(s, R"({"objects": [
    {"name": "A", "components": {"Probe": {"label": "a"}}},
    {"name": "B", "components": {"EarlyProbe": {"label": "early b"}},
     "children": [{"name": "C", "components": {"Probe": {"label": "c"}}}]},
    {"name": "D", "components": {"EarlyProbe": {"label": "early d"}}}]})");
  ASSERT_TRUE(errors.empty()) << errors[0];
  // D comes last in the tree, yet its EarlyProbe awakes before A's Probe. Within each of the two
  // groups the order is that of the tree, so B precedes D and A precedes C.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"awake early b", "awake early d", "awake a", "awake c"}));
}

// Follows one scene through load, a first frame, a creation and both kinds of removal, clearing
// the trace between stages so that each comparison covers its own stage.
TEST(Lifecycle, AwakeThenStartThenUpdateAndRemovalAtFrameEnd) {
  g_trace.clear();
  plat::Scene s;
  auto errors = LoadScene(s, R"({"templates": {"Row": {"name": "Row", "components": {"Probe": {"label": "new"}}}},
    "objects": [{"name": "A", "components": {"Probe": {"label": "a"}}},
                {"name": "B", "active": false, "components": {"Probe": {"label": "b"}}}]})");
  ASSERT_TRUE(errors.empty());
  // Loading alone runs Awake, for the inactive B too. Start and Update wait for a frame.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"awake a", "awake b"}));
  g_trace.clear();
  s.Tick(plat::headless::kStep);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"start a", "update a"})) << "inactive objects neither start nor update";
  g_trace.clear();
  // Awake has run by the time Instantiate returns, so the caller can use the new row's components
  // in the same frame.
  auto* row = s.Instantiate(s.FindPrefab("Row"), s.Find("A"));
  EXPECT_EQ(g_trace, (std::vector<std::string>{"awake new"})) << "creation step at once";
  // Destroy marks the row, and the tree still counts it until the next Tick has finished. Code
  // that counts children right after Destroy sees the old number.
  s.Destroy(row);
  EXPECT_EQ(s.Find("A")->childCount(), 1u) << "removal waits for the end of the frame";
  s.Tick(plat::headless::kStep);
  EXPECT_EQ(s.Find("A")->childCount(), 0u);
  auto* row2 = s.Instantiate(s.FindPrefab("Row"), s.Find("A"));
  s.DestroyImmediate(row2);
  EXPECT_EQ(s.Find("A")->childCount(), 0u) << "immediate removal leaves the tree at once";
}

// The scene can answer from an index instead of walking. After each change this compares its
// answers with a fresh walk, so an entry that is stale, missing or out of order shows up at the
// step that caused it.
TEST(ComponentIndex, AnswersAsAWalkOfTheTreeWhileObjectsComeAndGo) {
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"templates": {"Row": {"name": "Row", "components": {"Probe": {"label": "row"},
                                                      "VerticalLayout": {}},
                                       "children": [{"name": "Leaf", "components": {"Probe": {"label": "leaf"}}}]}},
    "objects": [{"name": "A", "components": {"Probe": {"label": "a"}}},
                {"name": "B", "active": false, "components": {"HorizontalLayout": {}, "Probe": {"label": "b"}}},
                {"name": "C", "components": {"VerticalLayout": {}}}]})")
                  .empty());
  // Asks by type, by registered name and for the first match. The name "VerticalLayout" gives that
  // kind alone, while the type LayoutGroup takes in both layouts.
  auto check = [&](const std::string& step) {
    auto probes = WalkFor<Probe>(s);
    EXPECT_EQ(AsComponents(s.ComponentsOf<Probe>()), probes) << step;
    EXPECT_EQ(s.Components("Probe"), probes) << step;
    EXPECT_EQ(s.FindComponent<Probe>(), probes.empty() ? nullptr : probes.front()) << step;
    // A base type finds both kinds of layout, in tree order.
    EXPECT_EQ(AsComponents(s.ComponentsOf<plat::LayoutGroup>()), WalkFor<plat::LayoutGroup>(s)) << step;
    EXPECT_EQ(s.Components("VerticalLayout"), WalkFor<plat::VerticalLayout>(s)) << step;
  };
  // Asking before the first change means the index already holds an answer that the changes must
  // then correct.
  check("as loaded (an inactive object counts)");
  // Made after B and C but placed before them: the index follows the tree, not the making.
  auto* underA = s.Instantiate(s.FindPrefab("Row"), s.Find("A"));
  check("a row under A");
  s.Instantiate(s.FindPrefab("Row"), s.Find("C"));
  check("a row under C");
  s.Destroy(underA);
  check("a row on its way out still counts");
  // Two Probes from A and B, and two from each of the rows, on the row and its leaf: 2 + 4 = 6. C
  // has only a layout.
  EXPECT_EQ(s.Components("Probe").size(), 6u);
  s.Tick(plat::headless::kStep);
  check("removed at the end of the frame");
  // The row under A took its two Probes with it, 6 - 2 = 4.
  EXPECT_EQ(s.Components("Probe").size(), 4u);
  s.DestroyImmediate(s.Find("A"));
  check("removed at once");
  // With A gone the first Probe is B's. B is inactive, which does not keep it out of the lookup.
  EXPECT_EQ(s.FindComponent<Probe>()->gameObject, s.Find("B"));
  // Empties the tree under its root, so the lookup must cope with having nothing to give.
  s.DestroyChildrenImmediate(s.root());
  check("all gone");
  EXPECT_EQ(s.FindComponent<Probe>(), nullptr);
}

// A tag finds the first object in tree order that carries it and is not on its way out, as objects
// come and go, and a tag given after a look that found nothing is found by the next look.
TEST(ComponentIndex, ATagFindsItsObjectWhileObjectsComeAndGo) {
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"templates": {"Mark": {"name": "Mark", "tag": "Mark"}},
    "objects": [{"name": "A"}, {"name": "B", "tag": "Mark", "active": false}]})")
                  .empty());
  EXPECT_EQ(s.FindWithTag("Mark"), s.Find("B")) << "an inactive object counts";
  // The second look may be answered from what the first one found, and must agree with it.
  EXPECT_EQ(s.FindWithTag("Mark"), s.Find("B")) << "asked again";
  // The new object hangs under A and so comes before B in the tree. An answer remembered from the
  // looks above would now be wrong.
  auto* first = s.Instantiate(s.FindPrefab("Mark"), s.Find("A"));
  EXPECT_EQ(s.FindWithTag("Mark"), first) << "made later, placed earlier";
  // Unlike the component lookup, which still counts an object waiting for removal, the tag lookup
  // skips it at once.
  s.Destroy(first);
  EXPECT_EQ(s.FindWithTag("Mark"), s.Find("B")) << "one on its way out is passed over";
  s.DestroyImmediate(s.Find("B"));
  // The frame end clears away the object marked by Destroy, and B went at once, so nothing with
  // the tag is left.
  s.Tick(plat::headless::kStep);
  EXPECT_EQ(s.FindWithTag("Mark"), nullptr);
  auto* late = s.CreateObject("Late");
  EXPECT_EQ(s.FindWithTag("Mark"), nullptr);
  // The tag is assigned straight to the member after a look that found nothing. Remembering that
  // miss would hide the object from the next look.
  late->tag = "Mark";
  EXPECT_EQ(s.FindWithTag("Mark"), late);
}

TEST(Lifecycle, AFrameRunsWhatIsActiveNowAsObjectsComeGoAndTurn) {
  g_trace.clear();
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"templates": {"Row": {"name": "Row", "components": {"Probe": {"label": "new"}}}},
    "objects": [{"name": "A", "components": {"Probe": {"label": "a"}}},
                {"name": "S", "active": false, "components": {"Switcher": {"Other": "B"}}},
                {"name": "B", "components": {"Probe": {"label": "b"}}}]})")
                  .empty());
  // Clears the trace, runs one frame and returns a copy, so each result holds the steps of that
  // frame alone.
  auto frame = [&] {
    g_trace.clear();
    s.Tick(plat::headless::kStep);
    return g_trace;
  };
  using Trace = std::vector<std::string>;
  // Both starts come before the first update: a component can rely on the others that start in
  // this frame being started when its Update runs.
  EXPECT_EQ(frame(), (Trace{"start a", "start b", "update a", "update b"}));
  EXPECT_EQ(frame(), (Trace{"update a", "update b"}));
  s.Find("B")->SetActive(false);
  EXPECT_EQ(frame(), (Trace{"update a"}));
  // Turning B back on does not start it again. The next frame's only start is that of the new row.
  s.Find("B")->SetActive(true);
  s.Instantiate(s.FindPrefab("Row"), s.Find("A"));
  EXPECT_EQ(frame(), (Trace{"start new", "update a", "update new", "update b"})) << "in tree order";
  // The row made under A goes with it, so neither of their updates appears in the next frame.
  s.DestroyImmediate(s.Find("A"));
  EXPECT_EQ(frame(), (Trace{"update b"}));
  // Turned off during the frame by an earlier update: it does not update in that frame.
  s.Find("S")->SetActive(true);
  EXPECT_EQ(frame(), Trace{});
  EXPECT_FALSE(s.Find("B")->activeSelf());
}

TEST(Animation, FadesFromCurrentValueCompleteOnceAndDieWithTheirObject) {
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"objects": [{"name": "A", "components": {"CanvasGroup": {"alpha": 0}}},
                                           {"name": "B", "components": {"Text": {"text": ""}}}]})")
                  .empty());
  auto* g = s.Find("A")->GetComponent<plat::CanvasGroup>();
  int done = 0;
  // Starts from the alpha the group has now, 0, and moves to 1 over the given time. The first
  // check, after 30 frames, falls inside the fade; the second, after 61 in all, falls past its
  // end.
  plat::Anim::FadeGroup(g, 1.f, 1.f).OnComplete([&] { ++done; });
  plat::headless::RunFrames(s, 30);
  EXPECT_GT(g->alpha(), 0.5f) << "ease-out passes the half before half the time";
  EXPECT_LT(g->alpha(), 1.f);
  plat::headless::RunFrames(s, 31);
  EXPECT_FLOAT_EQ(g->alpha(), 1.f);
  // Exactly one: the callback must neither be lost nor run again on a later frame.
  EXPECT_EQ(done, 1);

  auto* t = s.Find("B")->GetComponent<plat::Text>();
  // The typed text carries a colour tag. Cutting it by bytes could show half a tag, so the text on
  // show has to begin with the whole opening tag from the start.
  plat::Anim::Typewriter(t, "<color=#ff0000>红色</color>的字", 3.f);
  plat::headless::RunFrames(s, 20);
  EXPECT_EQ(t->text().rfind("<color=#ff0000>", 0), 0u) << "tags come out whole: " << t->text();
  // While the line is still typing, fullText already gives the finished line and text gives what
  // is shown so far.
  EXPECT_EQ(t->fullText(), "<color=#ff0000>红色</color>的字");
  plat::headless::RunFrames(s, 200);
  EXPECT_EQ(t->text(), "<color=#ff0000>红色</color>的字");

  int late = 0;
  plat::Anim::FadeGroup(g, 0.f, 1.f).OnComplete([&] { ++late; });
  // The group is destroyed while its fade is under way, so g must not be used from here on. The
  // frames that follow would reach into a dead object if the animation were not dropped with it.
  s.DestroyImmediate(s.Find("A"));
  plat::headless::RunFrames(s, 120);
  EXPECT_EQ(late, 0) << "no callback after the object is gone";
}

// The label lies over its button and takes the pointer first, and the cover lies over both. The
// same tap goes through, is blocked and is refused as hidden, depending on the cover's group and
// the button's scale.
TEST(Input, TapsReachOnlyVisibleUncoveredControls) {
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"objects": [
    {"name": "Button", "rect": {"size": [200, 100]}, "onTap": "Probe.Tap",
     "components": {"Image": {}, "Probe": {}},
     "children": [{"name": "Label", "rect": {"fill": true}, "components": {"Text": {"text": "go", "raycastTarget": true}}}]},
    {"name": "Cover", "rect": {"fill": true}, "components": {"Image": {}, "CanvasGroup": {"blocksRaycasts": false}}}]})")
                  .empty());
  auto* button = s.Find("Button");
  auto* probe = button->GetComponent<Probe>();
  std::string why;
  EXPECT_TRUE(s.TapObject(button, &why)) << why << " (a tap on the label goes up to its control)";
  EXPECT_EQ(probe->taps, 1);
  // The cover has no tap of its own. Blocking is enough to stop the pointer, and the reason names
  // the object in the way.
  s.Find("Cover")->GetComponent<plat::CanvasGroup>()->PutBlocks(true);
  EXPECT_FALSE(s.TapObject(button, &why));
  EXPECT_EQ(why, "input blocked by Cover");
  s.Find("Cover")->GetComponent<plat::CanvasGroup>()->PutBlocks(false);
  button->SetScale(0);
  EXPECT_FALSE(s.TapObject(button, &why));
  EXPECT_EQ(why, "hidden: Button");
  // Still one: the refused taps gave their reason without running the operation.
  EXPECT_EQ(probe->taps, 1);
}

// A card holding a small button (as a story card holds its 简介), and a second control apart.
struct PointerScene {
  plat::Scene s;
  // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
  // does not allow.
  PointerScene() {
    EXPECT_TRUE(LoadScene(s, R"({"objects": [
      {"name": "Card", "rect": {"pivot": [0.5, 1], "pos": [0, 300], "size": [300, 400]}, "onTap": "Probe.Tap",
       "components": {"Image": {}, "Probe": {}},
       "children": [{"name": "About", "rect": {"anchor": [0.5, 0], "pos": [0, 50], "size": [150, 60]},
                     "onTap": "Probe.Tap", "components": {"Image": {}, "Probe": {}}}]},
      {"name": "Other", "rect": {"pos": [0, -400], "size": [200, 100]}, "onTap": "Probe.Tap",
       "components": {"Image": {}, "Probe": {}}}]})")
                    .empty());
  }
  Probe* probe(const std::string& path) { return s.Find(path)->GetComponent<Probe>(); }
  // Positions are worked out when asked, so a control that has moved gives its new centre. The
  // empty path gives a point near the corner, away from the controls. The card's centre is 200
  // below its top edge and the small button sits near its foot, so "Card" means the card itself.
  plat::Vec2 at(const std::string& path) {
    return path.empty() ? plat::Vec2{20, 20} : s.Find(path)->WorldRect().Center();
  }
  // The order is that of the expected counts in the cases below: Card, Card/About, Other.
  std::vector<int> taps() { return {probe("Card")->taps, probe("Card/About")->taps, probe("Other")->taps}; }
};

// The tap goes to the control that was both pressed and released on. Sliding away in between does
// no harm if the pointer comes back. Pressing the small button and releasing on its card, or the
// reverse, counts for neither, although one holds the other.
TEST(Input, ATapIsAPressAndAReleaseOnOneControl) {
  using P = plat::Scene::PointerPhase;
  struct Step {
    P phase;
    const char* on;  // "" = a point on no control
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> taps;  // Card, Card/About, Other
  } cases[] = {
      {"press and release on one control", {{P::Down, "Card/About"}, {P::Up, "Card/About"}}, {0, 1, 0}},
      {"press on one, release on another", {{P::Down, "Card/About"}, {P::Up, "Other"}}, {0, 0, 0}},
      {"press on the small button, release on its card", {{P::Down, "Card/About"}, {P::Up, "Card"}}, {0, 0, 0}},
      {"press on the card, release on its small button", {{P::Down, "Card"}, {P::Up, "Card/About"}}, {0, 0, 0}},
      {"press on nothing, release on a control", {{P::Down, ""}, {P::Up, "Other"}}, {0, 0, 0}},
      {"a slide away and back",
       {{P::Down, "Other"}, {P::Move, "Card"}, {P::Move, "Other"}, {P::Up, "Other"}},
       {0, 0, 1}},
      {"a cancelled press", {{P::Down, "Other"}, {P::Cancel, ""}, {P::Up, "Other"}}, {0, 0, 0}},
      {"a release without a press", {{P::Up, "Other"}}, {0, 0, 0}},
      {"a second press starts over", {{P::Down, "Other"}, {P::Down, "Card"}, {P::Up, "Card"}}, {1, 0, 0}},
  };
  // Touch and mouse must agree on what a tap is, so the same cases run for both, each in a fresh
  // scene with its counts at zero.
  for (bool touch : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (touch ? " (touch)" : " (mouse)"));
      PointerScene ps;
      for (const auto& st : c.steps) ps.s.Pointer(st.phase, ps.at(st.on), touch);
      EXPECT_EQ(ps.taps(), c.taps);
    }
}

// A line that types over a control: a tap on it writes it whole and the control under it hears
// nothing; once written, the line is a plain label and taps reach the control again.
TEST(Input, ATapOnATypingLineFinishesItAndGoesNoFurther) {
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"objects": [
    {"name": "Page", "rect": {"size": [400, 200]}, "onTap": "Probe.Tap", "components": {"Image": {}, "Probe": {}},
     "children": [{"name": "Line", "rect": {"fill": true}, "components": {"Text": {}}}]}]})")
                  .empty());
  auto* probe = s.Find("Page")->GetComponent<Probe>();
  auto* line = s.Find("Page/Line")->GetComponent<plat::Text>();
  bool done = false;
  plat::Anim::Typewriter(line, "一行字慢慢写出来", 3.f).OnComplete([&] { done = true; });
  plat::headless::RunFrames(s, 30);
  // Makes sure the line is still being typed. If it had finished already, the first tap would go
  // to the page and the checks below would prove nothing.
  ASSERT_NE(line->text(), "一行字慢慢写出来");
  plat::Vec2 at = s.Find("Page/Line")->WorldRect().Center();
  // The tap is answered by the line, not by the page that holds it, although the line has no
  // onTap.
  EXPECT_EQ(s.TapAt(at), s.Find("Page/Line"));
  EXPECT_EQ(line->text(), "一行字慢慢写出来");
  EXPECT_FALSE(line->typing());
  EXPECT_TRUE(done) << "its completion ran with the tap";
  EXPECT_EQ(probe->taps, 0) << "the page under the line took no tap";
  // The same point now gives the page: once its typing is done, the line no longer stops the tap.
  EXPECT_EQ(s.TapAt(at), s.Find("Page"));
  EXPECT_EQ(probe->taps, 1);
}

TEST(Input, OnlyTheMouseHovers) {
  using P = plat::Scene::PointerPhase;
  PointerScene ps;
  // Both counters are watched because hovering works along the chain of parents, from the button
  // up to its card.
  auto* about = ps.probe("Card/About");
  auto* card = ps.probe("Card");
  // A finger: no enter or exit, before, during or after the tap.
  ps.s.Pointer(P::Move, ps.at("Card/About"), true);
  ps.s.Pointer(P::Down, ps.at("Card/About"), true);
  ps.s.Pointer(P::Move, ps.at("Other"), true);
  ps.s.Pointer(P::Move, ps.at("Card/About"), true);
  // The release returns the tapped control. The finger's slide to Other and back does not spoil
  // the tap and leaves no hover behind.
  EXPECT_EQ(ps.s.Pointer(P::Up, ps.at("Card/About"), true), ps.s.Find("Card/About"));
  EXPECT_EQ(about->enters + about->exits + card->enters + card->exits, 0);

  // The mouse: entering the button enters its card too; a click keeps the hover; leaving exits.
  ps.s.Pointer(P::Move, ps.at("Card/About"), false);
  EXPECT_EQ(about->enters, 1);
  EXPECT_EQ(card->enters, 1);
  ps.s.Pointer(P::Down, ps.at("Card/About"), false);
  EXPECT_EQ(ps.s.Pointer(P::Up, ps.at("Card/About"), false), ps.s.Find("Card/About"));
  EXPECT_EQ(about->enters, 1);
  EXPECT_EQ(about->exits, 0);
  // From the button to the card's own area: the button is left, while the card, hovered all along,
  // gets neither an exit nor a second enter.
  ps.s.Pointer(P::Move, ps.at("Card"), false);
  EXPECT_EQ(about->exits, 1);
  EXPECT_EQ(card->exits, 0) << "still on the card";
  ps.s.Pointer(P::Move, ps.at("Other"), false);
  EXPECT_EQ(card->exits, 1);
  EXPECT_EQ(ps.probe("Other")->enters, 1);
  // A finger elsewhere leaves the mouse's hover as it is; the mouse leaving the window ends it.
  ps.s.Pointer(P::Down, ps.at("Card"), true);
  ps.s.Pointer(P::Up, ps.at("Card"), true);
  EXPECT_EQ(ps.probe("Other")->exits, 0);
  // For the mouse, Cancel stands for leaving the window, so it ends the hover. The position given
  // with it is just a blank.
  ps.s.Pointer(P::Cancel, {}, false);
  EXPECT_EQ(ps.probe("Other")->exits, 1);
}

TEST(Input, AControlThatGrowsOrGoesBetweenPressAndReleaseTakesNoTap) {
  using P = plat::Scene::PointerPhase;
  for (bool touch : {true, false}) {
    SCOPED_TRACE(touch ? "touch" : "mouse");
    PointerScene ps;
    // The card grows from its top edge, as a hovered card does: its button moves out from under the finger.
    plat::Vec2 p = ps.at("Card/About");
    ps.s.Pointer(P::Down, p, touch);
    // The card scales from its top edge. The button's centre, 350 below that edge with its pivot
    // in the middle, goes to 420, and its top to 384. The point still 350 below is therefore on
    // the card and off the button.
    ps.s.Find("Card")->SetScale(1.2f);
    ASSERT_EQ(ps.s.HitTest(p).control, ps.s.Find("Card")) << "the release point is on the card now";
    EXPECT_EQ(ps.s.Pointer(P::Up, p, touch), nullptr);
    // Neither counts: the button was pressed but not released on, and the card was released on but
    // not pressed.
    EXPECT_EQ(ps.taps(), (std::vector<int>{0, 0, 0}));

    // The pressed control removed before the release: nothing, and nothing left pointing at it.
    p = ps.at("Other");
    ps.s.Pointer(P::Down, p, touch);
    // The control disappears while its press is pending. The release must find nothing, and the
    // frame after it would stumble over a pointer still kept to the removed object.
    ps.s.DestroyImmediate(ps.s.Find("Other"));
    EXPECT_EQ(ps.s.Pointer(P::Up, p, touch), nullptr);
    plat::headless::RunFrames(ps.s, 1);
  }
}

TEST(Input, AControlTakesTapsOnlyOnceItCanBeSeen) {
  struct Case {
    const char* groupAlpha;  // of the control's parent group
    const char* image;       // the control's own picture
    bool takes;
  } cases[] = {
      {"0", "{}", false},
      {"0.2", "{}", false},
      {"0.49", "{}", false},
      {"0.5", "{}", true},
      {"1", "{}", true},
      {"1", R"({"alpha": 0.3})", false},
      {"0.8", R"({"alpha": 0.6})", false},  // 0.48 in all
      {"1", R"({"color": "#ffffff40"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("group ") + c.groupAlpha + ", picture " + c.image);
    plat::Scene s;
    ASSERT_TRUE(LoadScene(s, std::string(R"({"objects": [{"name": "View", "rect": {"fill": true},
        "components": {"CanvasGroup": {"alpha": )") +
                                 c.groupAlpha + R"(}},
        "children": [{"name": "Button", "rect": {"size": [200, 100]}, "onTap": "Probe.Tap",
                      "components": {"Image": )" +
                                 c.image + R"(, "Probe": {}}}]}]})")
                    .empty());
    auto* button = s.Find("View/Button");
    std::string why;
    // The direct tap, the TakesInput question and the press with its release below must give the
    // same verdict.
    EXPECT_EQ(s.TapObject(button, &why), c.takes);
    if (!c.takes) { EXPECT_EQ(why, "not visible yet: View/Button"); }
    EXPECT_EQ(s.TakesInput(button), c.takes);
    s.Pointer(plat::Scene::PointerPhase::Down, button->WorldRect().Center(), true);
    s.Pointer(plat::Scene::PointerPhase::Up, button->WorldRect().Center(), true);
    // One tap from TapObject and one from the press and release make 2. A control too faint to
    // take input has none.
    EXPECT_EQ(button->GetComponent<Probe>()->taps, c.takes ? 2 : 0);
  }

  // What cannot be seen still catches the pointer: a clear cover that blocks input keeps taps off what is below.
  plat::Scene s;
  // The cover is wholly clear but its CanvasGroup blocks by default. The alpha rule decides who
  // may take a tap, not who stops the pointer.
  ASSERT_TRUE(LoadScene(s, R"({"objects": [
    {"name": "Button", "rect": {"size": [200, 100]}, "onTap": "Probe.Tap", "components": {"Image": {}, "Probe": {}}},
    {"name": "Cover", "rect": {"fill": true}, "components": {"Image": {"alpha": 0}, "CanvasGroup": {}}}]})")
                  .empty());
  std::string why;
  EXPECT_FALSE(s.TapObject(s.Find("Button"), &why));
  EXPECT_EQ(why, "input blocked by Cover");
}

// A tap on a control the controls in reach were read with goes through; once the screen has
// changed since (a cover shown, the control faded, moved away), the tap is tested again and refused.
TEST(HitTest, ATapAfterAChangeIsNotAnsweredFromTheControlsReadBefore) {
  // A case is one change to the screen and the reason the tap must then be refused with.
  struct Case {
    const char* name;
    std::function<void(plat::Scene&)> change;
    const char* why;
  };
  const Case cases[] = {
      {"a cover shown", [](plat::Scene& s) { s.Find("Cover")->SetActive(true); }, "input blocked by Cover"},
      {"the control faded", [](plat::Scene& s) { s.Find("Button")->GetComponent<plat::Image>()->SetAlpha(0.2f); },
       "not visible yet: Button"},
      {"the control under a group that lets the pointer through",
       [](plat::Scene& s) { s.Find("Button")->GetComponent<plat::CanvasGroup>()->PutBlocks(false); },
       "does not take input: Button"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Scene s;
    ASSERT_TRUE(LoadScene(s, R"({"objects": [
      {"name": "Button", "rect": {"size": [200, 100]}, "onTap": "Probe.Tap",
       "components": {"Image": {}, "CanvasGroup": {}, "Probe": {}}},
      {"name": "Cover", "active": false, "rect": {"fill": true}, "components": {"Image": {}}}]})")
                    .empty());
    plat::GameObject* button = s.Find("Button");
    auto* probe = button->GetComponent<Probe>();
    // Reading the controls in reach first gives the scene an answer it could wrongly reuse after
    // the change.
    ASSERT_EQ(s.Reachable(), std::vector<plat::GameObject*>{button});
    std::string why;
    ASSERT_TRUE(s.TapObject(button, &why)) << why;
    EXPECT_EQ(probe->taps, 1);
    // Reads again after the successful tap, so that a recent answer exists right before the change
    // is made.
    ASSERT_EQ(s.Reachable(), std::vector<plat::GameObject*>{button}) << "read again before the change";
    c.change(s);
    // The change does not go through a frame or another read, so the tap itself has to notice it.
    EXPECT_FALSE(s.TapObject(button, &why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(probe->taps, 1);
  }
}

// A move or a scale made while the view is hidden shows nothing at the time; once the view shows,
// taps and the controls in reach find the control where it stands then, not where it was.
TEST(HitTest, WhatMovedWhileHiddenIsReachedWhereItStandsOnceShown) {
  // Two ways of hiding a view, each with its way back. Both must leave the controls inside out of
  // reach and forget where they stood.
  struct Case {
    const char* name;
    std::function<void(plat::GameObject*)> hide, show;
  };
  const Case cases[] = {
      {"an inactive view", [](plat::GameObject* v) { v->SetActive(false); },
       [](plat::GameObject* v) { v->SetActive(true); }},
      {"a view at scale 0", [](plat::GameObject* v) { v->SetScale(0.f); },
       [](plat::GameObject* v) { v->SetScale(1.f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Scene s;
    ASSERT_TRUE(LoadScene(s, R"({"objects": [{"name": "View", "rect": {"fill": true}, "children": [
        {"name": "Button", "rect": {"pos": [0, 0], "size": [200, 100]}, "onTap": "Probe.Tap",
         "components": {"Image": {}, "Probe": {}}}]}]})")
                    .empty());
    plat::GameObject* view = s.Find("View");
    plat::GameObject* button = s.Find("View/Button");
    const plat::Vec2 before = button->WorldRect().Center();
    ASSERT_EQ(s.Reachable().size(), 1u) << "read once, so that a stale answer could be kept";
    c.hide(view);
    // The first sign that the earlier answer was dropped: the button cannot be reached while its
    // view is hidden, although nothing on the button itself has changed.
    EXPECT_TRUE(s.Reachable().empty());
    // Moves the button by 400 and halves it while hidden. It is then 50 high, so its new area is
    // well clear of the old centre and a hit there could only come from stale data.
    button->SetAnchoredPosition({0, 400});
    button->SetScale(0.5f);
    c.show(view);
    const plat::Vec2 after = button->WorldRect().Center();
    ASSERT_NE(before.y, after.y);
    ASSERT_EQ(s.Reachable().size(), 1u);
    // Both points are tested: dropping the old place is not enough if the new one is not found,
    // and the other way round.
    EXPECT_EQ(s.HitTest(before).control, nullptr) << "nothing is left where it was";
    EXPECT_EQ(s.HitTest(after).control, button);
    EXPECT_EQ(s.TapAt(after), button);
  }
}

TEST(Layout, AnchorsPivotsScaleAndColumns) {
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"objects": [
    {"name": "Panel", "rect": {"anchor": [0.5, 0.5], "size": [400, 600]}, "scale": 0.5,
     "components": {"VerticalLayout": {"spacing": 10, "paddingTop": 20}},
     "children": [{"name": "A", "rect": {"size": [0, 100]}}, {"name": "B", "rect": {"size": [0, 50]}}]}]})")
                  .empty());
  // Lets the column place its children before their rectangles are read.
  s.UpdateLayout();
  plat::Rect p = s.Find("Panel")->WorldRect();
  EXPECT_FLOAT_EQ(p.w, 200);
  // The panel is 400 wide at scale 0.5, so 200 on screen. Its left edge at 260 puts its middle at
  // 360.
  EXPECT_FLOAT_EQ(p.x, 260);
  plat::Rect b = s.Find("Panel/B")->WorldRect();
  // B starts 20 + 100 + 10 below the panel's top, halved by the scale.
  EXPECT_FLOAT_EQ(b.y + b.h, p.y + p.h - 65);
  // B asks for a width of 0 and gets 200: the column stretches it across the panel's 400, and the
  // scale halves that.
  EXPECT_FLOAT_EQ(b.w, 200);
  // The height is given in world units, so the setter has to undo the panel's scale of 0.5 when it
  // works out the local position.
  s.Find("Panel/B")->SetWorldY(100);
  EXPECT_FLOAT_EQ(s.Find("Panel/B")->worldPosition().y, 100);
}

// A view hidden at scale 0 keeps its children where they are drawn: reading and moving their world
// position while it is hidden gives what it gives while it shows.
TEST(Layout, AZeroScaleHidesWithoutMovingWorldPositions) {
  // Two views alike but for the scale serve as a pair: what the shown one gives is the expected
  // value for the hidden one.
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"objects": [
    {"name": "Shown", "rect": {"fill": true}, "children": [{"name": "A", "rect": {"pos": [0, 300], "size": [10, 10]}}]},
    {"name": "Hidden", "scale": 0, "rect": {"fill": true}, "children": [{"name": "A", "rect": {"pos": [0, 300], "size": [10, 10]}}]}]})")
                  .empty());
  plat::GameObject* shown = s.Find("Shown/A");
  plat::GameObject* hidden = s.Find("Hidden/A");
  EXPECT_FLOAT_EQ(hidden->worldPosition().y, shown->worldPosition().y);
  // The rectangle does shrink to nothing, while the position is worked out as if the view were
  // shown.
  EXPECT_FLOAT_EQ(hidden->WorldRect().w, 0.f) << "nothing of it shows";
  // Going from world to local normally means dividing by the parent's scale, which has no answer
  // at 0. The result must equal that of the shown twin.
  hidden->SetWorldY(100);
  shown->SetWorldY(100);
  EXPECT_FLOAT_EQ(hidden->anchoredPosition.y, shown->anchoredPosition.y);
  s.Find("Hidden")->SetScale(1.f);
  EXPECT_FLOAT_EQ(hidden->worldPosition().y, 100);
}

// A move goes on while its view is hidden; shown again, the view's scroll is in step with a twin that
// never left the screen. The menu's title bobs only for show: hidden, it stands where it was (it used to
// drop to the view's middle), and shown again it bobs on from there, its twin's path a hidden stretch later.
TEST(Animation, MovesUnderAHiddenViewKeepTheirPlace) {
  plat::Scene s;
  ASSERT_TRUE(LoadScene(s, R"({"objects": [
    {"name": "Stays", "rect": {"fill": true},
     "children": [{"name": "Bob", "rect": {"anchor": [0.5, 1], "pivot": [0.5, 1], "pos": [0, -160], "size": [600, 200]},
                   "components": {"CutePanel": {"offect": 10}}},
                  {"name": "Scroll", "rect": {"pos": [0, -900], "size": [600, 1400]}}]},
    {"name": "Leaves", "rect": {"fill": true},
     "children": [{"name": "Bob", "rect": {"anchor": [0.5, 1], "pivot": [0.5, 1], "pos": [0, -160], "size": [600, 200]},
                   "components": {"CutePanel": {"offect": 10}}},
                  {"name": "Scroll", "rect": {"pos": [0, -900], "size": [600, 1400]}}]}]})")
                  .empty());
  for (const char* view : {"Stays", "Leaves"})
    plat::Anim::MoveWorldY(s.Find(std::string(view) + "/Scroll"), 1000.f, 5.f);
  plat::GameObject* twinBob = s.Find("Stays/Bob");
  plat::GameObject* backBob = s.Find("Leaves/Bob");
  std::vector<float> twinPath;  // the twin's bob after each frame
  // One frame for the whole scene, so both views advance together. The twin's height is noted each
  // time, giving a record that the returning bob is compared with later.
  auto frame = [&] {
    plat::headless::RunFrames(s, 1);
    twinPath.push_back(twinBob->worldPosition().y);
  };
  for (int i = 0; i < 45; ++i) frame();
  const float stood = backBob->worldPosition().y;
  // Before the hiding the two are in step. Without that, the later comparison with the twin's
  // record would have no common start.
  ASSERT_NEAR(stood, twinPath.back(), 1e-3f);
  s.Find("Leaves")->SetScale(0.f);
  const int hidden = 150;  // several halves of the bob and most of the scroll
  for (int i = 0; i < hidden; ++i) {
    frame();
    ASSERT_NEAR(backBob->worldPosition().y, stood, 1e-3f) << "hidden, the bob stands where it was";
  }
  // Shows that the check above was not met by chance: a bob that kept moving would by now be
  // elsewhere.
  ASSERT_GT(std::fabs(twinPath.back() - stood), 1.f) << "the twin went on";
  s.Find("Leaves")->SetScale(1.f);
  for (int i = 0; i < 360; ++i) {
    frame();
    // The scroll is compared with the twin's present place, because its move went on while hidden.
    // The bob is compared with the twin's past, because it stood still.
    ASSERT_NEAR(s.Find("Leaves/Scroll")->worldPosition().y, s.Find("Stays/Scroll")->worldPosition().y, 1e-3f)
        << "Scroll at frame " << i;
    // At the first frame shown again the record holds 45 + 150 + 1 = 196 entries, and 196 - 1 -
    // 150 = 45 is the twin's frame right after the hiding. From there the bob retraces the twin's
    // path, 150 frames late.
    ASSERT_NEAR(backBob->worldPosition().y, twinPath[twinPath.size() - 1 - hidden], 1e-3f) << "Bob at frame " << i;
  }
  EXPECT_FLOAT_EQ(s.Find("Leaves/Scroll")->worldPosition().y, 1000.f);
}

TEST(RandomSource, QueuedValuesFirstOutOfRangeFallsBackWithALogLine) {
  plat::ClearLog();
  // The queue and the seed belong to the whole program, so values left by another test are removed
  // and the seed is set before anything is drawn.
  plat::Random::ClearQueue();
  plat::Random::Seed(7);
  plat::Random::Queue(2);
  plat::Random::Queue(9);
  // The first queued value fits the range and is handed out as it is, without a log line.
  EXPECT_EQ(plat::Random::Range(0, 5), 2);
  // The queued 9 does not fit [0, 5). It is used up, logged and replaced by a draw of the
  // generator, of which only the range is checked here.
  int v = plat::Random::Range(0, 5);
  EXPECT_GE(v, 0);
  EXPECT_LT(v, 5);
  auto lines = plat::TakeLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "rng: queued value 9 outside [0, 5)");
  EXPECT_EQ(plat::Random::Range(3, 3), 3) << "an empty range gives its start";
}

TEST(Resources, PathsCannotLeaveTheAssetsFolder) {
  // Refused are steps upwards (even in the middle of a path), absolute paths, backslashes, a drive
  // letter, an empty part between slashes and the empty path.
  for (const char* bad : {"../secret", "/etc/passwd", "Data/../../x", "Data\\event", "C:/x", "a//b", ""})
    EXPECT_FALSE(plat::Resources::IsSafePath(bad)) << bad;
  for (const char* good : {"Data/event", "Sprites/backpack/food", "Voices/soundEffect/door~x"})
    EXPECT_TRUE(plat::Resources::IsSafePath(good)) << good;
  plat::ClearLog();
  // The refusal happens on the way to the file: the caller gets no text, and the log names the
  // path as it was asked for.
  EXPECT_FALSE(plat::Resources::LoadText("../CMakeLists").has_value());
  EXPECT_EQ(plat::TakeLogLines(), std::vector<std::string>{"resource: refused path ../CMakeLists"});
}

TEST(PrefStore, SqliteKeepsValuesAcrossReopen) {
  // The process number in the name keeps test programs running at the same time from sharing a
  // file. A leftover of that name is removed first, so the store starts empty.
  auto file = std::filesystem::temp_directory_path() / ("holdout-prefs-" + std::to_string(::getpid()) + ".sqlite");
  std::filesystem::remove(file);
  {
    // The inner block ends the first store's life before the file is opened again, so the values
    // read below come from the file and not from memory.
    auto store = plat::OpenSqlitePrefs(file.string());
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->Has("data"));
    store->Set("data", "{\"day\": 3}");
    // A second Set on the same key replaces the value, as the day 4 read back below shows.
    store->Set("data", "{\"day\": 4}");
    store->Set("other", "x");
    store->Delete("other");
    store->Flush();
  }
  auto again = plat::OpenSqlitePrefs(file.string());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Get("data").value_or(""), "{\"day\": 4}");
  EXPECT_FALSE(again->Has("other"));
  // Lets go of the store before its file is deleted.
  again.reset();
  std::filesystem::remove(file);
}

TEST(Text, RichTextHelpers) {
  // Lengths count characters, neither bytes nor tags: "<b>粗</b>与" is 2 long.
  EXPECT_EQ(plat::StripRichText("<b>粗</b>与<size=20>小</size>"), "粗与小");
  EXPECT_EQ(plat::VisibleLength("<b>粗</b>与"), 2u);
  // The cut counts one visible character and keeps the tag before it. The tag stays open, since no
  // closing one is added.
  EXPECT_EQ(plat::RichPrefix("<b>粗体</b>字", 1), "<b>粗");
  auto runs = plat::ParseRichText("a<color=#112233>b</color>");
  // The tags split the text into runs, "a" and "b", and do not become runs themselves. The colour
  // is kept as it was written.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].color, "#112233");
  EXPECT_EQ(plat::Utf16Length("0"), 1u);
  // Two characters take 2 units here, though they take 6 bytes in UTF-8.
  EXPECT_EQ(plat::Utf16Length("我们"), 2u);
}

// The same seed must give the same numbers in every build (web/tests/play.mjs checks the same
// sequence in the browser, whose standard library draws differently from the desktop's).
TEST(RandomSource, SeededDrawsAreOurOwnAndStayInTheirRange) {
  plat::Rng rng(1);
  std::vector<int64_t> got;
  for (int i = 0; i < 8; ++i) got.push_back(rng.Between(0, 100));
  // These numbers are the contract itself. Any change to the generator, or to how a draw is fitted
  // into a range, alters them.
  EXPECT_EQ(got, (std::vector<int64_t>{28, 62, 30, 46, 84, 9, 28, 65}));
  EXPECT_EQ(plat::Rng(1).Between(-5, 5), 3);

  plat::Rng edges(7);
  for (int i = 0; i < 1000; ++i) {
    // The width of this range does not fit a signed 64-bit number, so taking high minus low in
    // that type would overflow. The upper end stays excluded even here.
    int64_t wide = edges.Between(INT64_MIN, INT64_MAX);
    EXPECT_LT(wide, INT64_MAX);
    int64_t small = edges.Between(-3, 4);
    EXPECT_TRUE(small >= -3 && small < 4) << small;
    double u = edges.Unit();
    EXPECT_TRUE(u >= 0.0 && u < 1.0) << u;
  }
  // With the upper end excluded, [9, 10) holds a single value.
  EXPECT_EQ(edges.Between(9, 10), 9);
  EXPECT_EQ(edges.Between(9, 9), 9) << "an empty range gives its start";

  // A queued value would come before the seeded draw and hide it.
  plat::Random::ClearQueue();
  plat::Random::Seed(1);
  // 28 is also the first number drawn above by an Rng made with 1.
  EXPECT_EQ(plat::Random::Range(0, 100), 28) << "the game's source uses the same algorithm";
}

namespace {

// Writes the files (resource path, text) into a folder of their own, loads its Scenes/main there,
// and gives the errors in order.
std::vector<std::string> LoadParts(const std::vector<std::pair<std::string, std::string>>& files) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("holdout-parts-" + std::to_string(::getpid()));
  for (const auto& [path, text] : files) {
    // Paths such as Scenes/parts/Board.json need their folders first, because opening a file for
    // writing does not create them.
    fs::create_directories((dir / path).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load begins.
    std::ofstream(dir / path) << text;
  }
  // The root is shared by the whole program. It must be set back before the folder is removed, or
  // later tests would look for assets in a folder that is gone.
  plat::Resources::SetRoot(dir);
  plat::Scene s;
  plat::Scene::SetCurrent(&s);
  auto errors = plat::SceneLoader::Load(s, "Scenes/main");
  // The scene is local to this function, so it must stop being the current one before it is
  // destroyed.
  plat::Scene::SetCurrent(nullptr);
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
  fs::remove_all(dir);
  std::sort(errors.begin(), errors.end());
  return errors;
}

}  // namespace

// A scene in parts: each error names the part or template file that holds the object (with its
// extension) and the line of the key at fault, comments and blank lines counted.
TEST(SceneLoader, ErrorsNameThePartFileAndTheLine) {
  // One load gathers mistakes from three files, so an error in one does not stop the checking of
  // the others. Card is listed as a template and placed nowhere, yet it is checked too, under the
  // path __templates/Card.
  auto errors = LoadParts({{"Scenes/main.json", R"({
  // the board comes from its own file
  "templates": ["Card"],
  "objects": [
    {"name": "Root", "children": [{"include": "Scenes/parts/Board"}]},
    {"name": "Tail",
     "onTap": [{"call": "Probe.Tap", "target": "Nowhere"}]}
  ]
})"},
                           {"Scenes/parts/Board.json", R"(/* the board */
{"name": "Board",
 "components": {
   "Probe": {
     "lable": "x"}},
 "children": [
   {"name": "Slot",
    "rect": {"pos": [0, 0],
             "sise": [1, 1]}}]})"},
                           {"Prefabs/Card.json", R"({"name": "Card",

  "colour": "red"})"}});
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Prefabs/Card.json:3: __templates/Card: colour: unknown key",
                        "Scenes/main.json:7: Tail: onTap.target: no object at path Nowhere",
                        "Scenes/parts/Board.json:5: Root/Board: Probe.lable: unknown field",
                        "Scenes/parts/Board.json:9: Root/Board/Slot: rect.sise: unknown key",
                    }));
}

// A number no value holds stops the parser: the message still names the part file, its line and the
// object under the one that includes it.
TEST(SceneLoader, AnOverflowInAPartNamesItsLineAndObject) {
  // Here the parser gives up inside the part, before there is a tree to walk. The name still has
  // to join both files: Root comes from the main scene, Board/Slot from the part.
  auto errors = LoadParts({{"Scenes/main.json", R"({"objects": [
  {"name": "Root", "children": [{"include": "Scenes/parts/Board"}]}]})"},
                           {"Scenes/parts/Board.json", R"({"name": "Board", // the board
 "children": [
   {"name": "Slot",
    "rect": {"pos": [0, 0],
             "size": [1e400, 1]}}]})"}});
  EXPECT_EQ(
      errors,
      (std::vector<std::string>{"Scenes/parts/Board.json:5: Root/Board/Slot: rect.size: number out of range: 1e400"}));
}

TEST(JsonLines, EveryValueHasTheLineItStartsOn) {
  // The text is built to mislead a simple counter: a line comment, a comment over two lines, an
  // escaped quote inside a string, and a key holding the two characters that pointers escape.
  plat::JsonLines lines(R"({"a": 1, // one
"b": [2,
  {"c": "x\"y"}],
/* two
   lines */ "d/e~": {}
})");
  struct Case {
    const char* pointer;
    int line;
  } cases[] = {{"", 1},     {"/a", 1},     {"/b", 2},      {"/b/0", 2},
               {"/b/1", 3}, {"/b/1/c", 3}, {"/d~1e~0", 5}, {"/b/1/c/deeper", 3},
               {"/nope", 1}};
  for (const auto& c : cases) EXPECT_EQ(lines.Line(c.pointer), c.line) << c.pointer;
  EXPECT_EQ(plat::JsonLines("").Line("/a"), 0) << "nothing scanned, no line";
}
