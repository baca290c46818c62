// Fixed-step frames for tests, tools and the driver.
#include "platform/headless/Headless.h"

#include <cmath>

#include "platform/Scene.h"

namespace plat::headless {

void RunFrames(Scene& scene, int n) {
  for (int i = 0; i < n; ++i) scene.Tick(kStep);
}

int FramesFor(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<int>(std::llround(seconds * 60.0));
}

}  // namespace plat::headless
