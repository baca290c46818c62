// The toast: a short message that fades in over 1 s and out over 1 s.
#pragma once
#include <string>

#include "platform/Component.h"

class Tips : public plat::Component {
 public:
  plat::GameObject* Desc = nullptr;  // child whose label shows the message
  void Display(const std::string& desc);
};

// Shows a toast on the object tagged "Tips" (refusals use this).
void ShowTip(plat::GameObject* tipsObject, const std::string& text);
