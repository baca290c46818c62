// What the driver can see: object snapshots and the sections of the `state` answer.
//
// Each subsystem adds its own section where it lives:
//   static plat::StateSection s("board", [](plat::Scene& sc) { return ...json...; });
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace plat {

class Scene;
class GameObject;
using json = nlohmann::json;

// {"path","active","scale","alpha","text","image","takesInput","rect","children":[...]}
json Snapshot(Scene& scene, GameObject* o, int depth = 3);
// The object's rectangle on the canvas as a screen measures it: [x, y, w, h] in design units
// from the canvas's top-left corner, y down.
json CanvasRect(Scene& scene, const GameObject* o);

struct StateSection {
  StateSection(const std::string& key, std::function<json(Scene&)> fn);
};
json BuildState(Scene& scene);
// Only the sections named, in the order they were registered. A section left out is not computed, so
// one that empties a record when read (`sounds`) keeps it for the next ask.
json BuildState(Scene& scene, const std::vector<std::string>& only);
// The names of every registered section, in their order.
std::vector<std::string> StateSectionNames();

}  // namespace plat
