// SDL's mouse and finger events turned into the scene's pointer events (one path for both).
#pragma once
#include <SDL.h>

#include <functional>
#include <optional>

#include "platform/Math.h"

namespace plat {
class Scene;
namespace sdl {

class SdlPointer {
 public:
  // Canvas points (design units, y up) of a mouse position in window points and of a finger's
  // position in SDL's 0..1 range over the window.
  std::function<Vec2(float x, float y)> mouseToCanvas, fingerToCanvas;

  // Passes a pointer event on to the scene; false for events of other kinds. The mouse events SDL
  // makes up from touches are dropped, and only the first finger down counts until it lifts.
  bool Handle(Scene& scene, const SDL_Event& e);

 private:
  std::optional<SDL_FingerID> finger_;
};

}  // namespace sdl
}  // namespace plat
