// The page's prefers-reduced-motion media query feeds Settings::SetSystemReducedMotion.
#include "platform/web/WebMotion.h"

#include <emscripten/emscripten.h>

#include "platform/Settings.h"

extern "C" {
void hd_watch_motion();  // calls hd_system_motion now and on every change of the media query
}

// 1: the browser asks for reduced motion, 0: it does not, -1: it cannot say.
extern "C" EMSCRIPTEN_KEEPALIVE void hd_system_motion(int reduce) {
  if (reduce < 0)
    plat::Settings::SetSystemReducedMotion(std::nullopt);
  else
    plat::Settings::SetSystemReducedMotion(reduce != 0);
}

namespace plat::web {
void FollowSystemMotion() { hd_watch_motion(); }
}  // namespace plat::web
