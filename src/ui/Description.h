// A popup shown by a tap: grow in and stay (mode 1) or flash for 1.5 s (mode 2).
#pragma once
#include "platform/Component.h"

class Description : public plat::Component {
 public:
  plat::GameObject* Desc = nullptr;
  int displayMode = 0;
  void Display();
  void Disapear();
  bool TakesTap() const override { return true; }
  void OnTap() override { Display(); }
};
