// Fuzzes the scene-file loader: the input is a scene text loaded into a fresh scene
// (includes and templates resolve against the shipped assets).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
    return true;
  }();
  (void)once;
  plat::Scene scene;
  plat::Scene::SetCurrent(&scene);
  auto errors = plat::SceneLoader::LoadText(scene, std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  for (auto& e : errors) (void)e.size();
  plat::Scene::SetCurrent(nullptr);
  plat::TakeLogLines();
  return 0;
}
