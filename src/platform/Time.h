// Frame clock of the current scene.
#pragma once
namespace plat {
struct Time {
  static float time();
  static float deltaTime();
};
}  // namespace plat
