// A control that grows a little while the pointer is over it.
#pragma once
#include "platform/Component.h"

class CuteButton : public plat::Component {
 public:
  void OnPointerEnter() override;
  void OnPointerExit() override;
};
