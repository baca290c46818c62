// The toast: a short message that fades in over 1 s and out over 1 s.
#pragma once
#include <string>

#include "platform/Component.h"

class Tips : public plat::Component {
 public:
  plat::GameObject* Desc = nullptr;         // child whose label shows the message
  plat::GameObject* RefuseVoice = nullptr;  // audio source heard when an action is refused
  // Every toast shown since the scene was made, and how many of them were refusals: a player's step
  // that was refused is told by the refusals going up, not by a toast that may still be fading from before.
  int shown = 0;
  int refusals = 0;
  void Display(const std::string& desc);
};

// Shows a toast on the object tagged "Tips".
void ShowTip(plat::GameObject* tipsObject, const std::string& text);
// Shows a refusal ("资源不足", "你没有食物", ...) as a toast with the toast's refusal sound.
void RefuseTip(plat::GameObject* tipsObject, const std::string& text);
