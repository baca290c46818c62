// Loads the scene file and its templates into a scene, reporting every error with
// `file: object/path: key: message`.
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
// References to objects are paths from the scene root ("Canvas/Tips"), from the object
// carrying the component ("./Desc"), or, inside a template, from the template's root ("^/Desc").
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace plat {

class Scene;
class GameObject;

struct Prefab {
  std::string name;
  std::string file;
  nlohmann::ordered_json tree;
};

class SceneLoader {
 public:
  // Loads resource `resPath` (e.g. "Scenes/main") into the scene and runs the creation
  // steps. Returns the errors; the scene is unusable when there are any.
  static std::vector<std::string> Load(Scene& scene, const std::string& resPath);
  // Loads from a JSON text (tests); `file` names it in messages.
  static std::vector<std::string> LoadText(Scene& scene, const std::string& text, const std::string& file);
  // Builds a template instance under parent; errors go to the log.
  static GameObject* Instantiate(Scene& scene, const Prefab& p, GameObject* parent);
};

}  // namespace plat
