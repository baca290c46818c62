// The full-screen transition background, and the cover/uncover helpers other screens run on it.
#pragma once
#include <functional>

#include "platform/Component.h"
#include "platform/Tween.h"

class TransitionBackgroundScript : public plat::Component {
 public:
  void Update() override;
  // Covers and uncovers the screen once (1 s in, 1 s out); input blocking untouched.
  void BeginTransition();
};

// Helpers for the transition fade (block input, fade to black, step, fade clear, unblock).
namespace transition {
// Sets whether the transition background blocks input.
void SetBlocking(plat::GameObject* tb, bool blocks);
// Fades the background's picture alpha. Covering and uncovering is decoration: under reduced
// motion it takes a short cross-fade; a fade that is also a wait says so (Calm::Keep, Early).
plat::TweenHandle FadeTo(plat::GameObject* tb, float alpha, float seconds, plat::Calm calm = plat::Calm::Quick);
}  // namespace transition
