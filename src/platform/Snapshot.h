// What the driver can see: object snapshots and the sections of the `state` answer.
//
// Each subsystem adds its own section where it lives:
//   static plat::StateSection s("board", [](plat::Scene& sc) { return ...json...; });
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace plat {

class Scene;
class GameObject;
using json = nlohmann::json;

// {"path","active","scale","alpha","text","image","takesInput","children":[...]}
json Snapshot(Scene& scene, GameObject* o, int depth = 3);

struct StateSection {
  StateSection(const std::string& key, std::function<json(Scene&)> fn);
};
json BuildState(Scene& scene);

}  // namespace plat
