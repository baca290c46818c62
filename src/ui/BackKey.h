// The back key: Escape on the desktop and in the browser, the back key on a phone.
#pragma once
#include "platform/Component.h"

class BackKey : public plat::Component {
 public:
  void Update() override;
  // Leaves the topmost view or panel (see Back); nothing on the main menu.
  void Press();
};
