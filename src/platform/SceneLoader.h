// Loads the scene file and its templates into a scene, reporting every error with
// `file.json:line: object/path: key: message`: the file that holds the object (a part the
// scene includes, a template) and the line of the key at fault.
//
// Scene file (JSON, comments allowed):
//   {"templates": ["Card", ...],            // files Prefabs/<name>.json, each one object
//    "objects": [ OBJECT, ... ]}
// OBJECT:
//   {"name": "Events", "tag": "Events", "active": true, "scale": 1,
//    "rect": {"anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5], "pos": [0,0], "size": [0,0]},
//    "components": {"Image": {"sprite": "Sprites/ui/card"}, "Events": {"EventPrefab": "Card"}},
//    "onTap": "Events.GenEvents"  or  [{"call": "Garden.ClickState", "target": "Canvas/GameView/Garden", "args": []}],
//    "children": [ OBJECT, ..., {"include": "Scenes/parts/Board"} ]}
// A text the player reads has a stable key for its translations: a label as
// "Text": {"key": "menu.start", "text": "…"}, any other text (a describe, a text field, an entry of
// a list of texts) as {"key": "…", "text": "…"} where the text would stand. The text is the key's
// Chinese source; the scene shows it in the current language and again after each switch.
// References to objects are paths from the scene root ("Canvas/Tips"), from the object
// carrying the component ("./Desc"), or, inside a template, from the template's root ("^/Desc").
#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

class Scene;
class GameObject;
class Component;

struct PrefabPlan;

struct Prefab {
  std::string name;
  std::string file;     // the file that holds the tree, as messages name it
  std::string pointer;  // the JSON pointer of the tree in that file
  nlohmann::ordered_json tree;
  // What building an instance from the tree did, kept from the first instance that built without
  // a message, so the next ones are made without reading the tree again.
  mutable std::shared_ptr<const PrefabPlan> plan;
  mutable bool planless = false;  // the tree cannot be followed by a plan (it includes a file)
};

// Where the scene file declares an object or a component (line 0: not known).
struct ObjectOrigin {
  std::string file;
  int line = 0;
};
struct ComponentOrigin {
  std::string file;
  int line = 0;
  std::unordered_map<std::string, int> fieldLines;  // field name -> line of its value
};
struct SceneOrigins {
  std::unordered_map<const GameObject*, ObjectOrigin> objects;
  std::unordered_map<const Component*, ComponentOrigin> components;
};

struct SceneLoadOptions {
  // Run the creation steps once the scene has no errors. Off, the scene is only built and
  // checked (content whose tables cannot be played).
  bool awake = true;
  SceneOrigins* origins = nullptr;  // filled with where each object and component comes from
};

// A scene value with each keyed text ({"key", "text"}) in the current language.
nlohmann::json Localized(const nlohmann::json& value);
// Whether a value is, or holds, a keyed text.
bool HoldsKeyed(const nlohmann::json& value);
// Every keyed text in a piece of scene JSON, labels' included: key -> Chinese source. Sources that
// differ under one key are named in `clashes`.
void KeyedTextsOf(const nlohmann::ordered_json& tree, std::map<std::string, std::string>& out,
                  std::vector<std::string>* clashes = nullptr);

class SceneLoader {
 public:
  // Loads resource `resPath` (e.g. "Scenes/main") into the scene and runs the creation
  // steps. Returns the errors; the scene is unusable when there are any.
  static std::vector<std::string> Load(Scene& scene, const std::string& resPath, const SceneLoadOptions& options = {});
  // Loads from a JSON text (tests); `file` names it in messages.
  static std::vector<std::string> LoadText(Scene& scene, const std::string& text, const std::string& file,
                                           const SceneLoadOptions& options = {});
  // Builds a template instance under parent; errors go to the log.
  static GameObject* Instantiate(Scene& scene, const Prefab& p, GameObject* parent);
};

}  // namespace plat
