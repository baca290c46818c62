// A panel that bobs up and down forever (1 s each way).
#pragma once
#include "platform/Component.h"

class CutePanel : public plat::Component {
 public:
  float offect = 0;
  void Start() override { UpMove(); }
  void UpMove();
  void DownMove();
};
