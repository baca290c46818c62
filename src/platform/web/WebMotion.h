// The browser's own motion preference (prefers-reduced-motion), for the settings' "system" choice.
#pragma once

namespace plat::web {

// Tells the settings what the browser prefers now, and again whenever the player changes it there.
void FollowSystemMotion();

}  // namespace plat::web
