// SDL mouse and finger events to the scene's pointer path.
#include "platform/sdl/SdlPointer.h"

#include "platform/Scene.h"

namespace plat::sdl {

// True means the event was of a pointer kind, not that the scene received it: a right click, a
// mouse event made from a touch or a second finger also returns true, with no call to the scene.
bool SdlPointer::Handle(Scene& scene, const SDL_Event& e) {
  using P = Scene::PointerPhase;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        scene.Pointer(e.type == SDL_MOUSEBUTTONDOWN ? P::Down : P::Up,
                      mouseToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), false);
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        scene.Pointer(P::Move, mouseToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), false);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // With finger 7 held, finger 9 going down fails the next check; once 7 lifts, 9 stays
      // ignored, since only a new press can fill the empty slot.
      if (e.type == SDL_FINGERDOWN && !finger_) finger_ = e.tfinger.fingerId;
      if (!finger_ || e.tfinger.fingerId != *finger_) return true;
      P phase = e.type == SDL_FINGERDOWN ? P::Down : e.type == SDL_FINGERUP ? P::Up : P::Move;
      if (phase == P::Up) finger_.reset();
      scene.Pointer(phase, fingerToCanvas(e.tfinger.x, e.tfinger.y), true);
      return true;
    }
    case SDL_WINDOWEVENT:
      // The mouse left the window: its hover and any press end.
      if (e.window.event != SDL_WINDOWEVENT_LEAVE) return false;
      // The tracked finger is left alone, so a touch in progress still gets its moves and its
      // lift.
      scene.Pointer(P::Cancel, {}, false);
      return true;
    default: return false;
  }
}

}  // namespace plat::sdl
