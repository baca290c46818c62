// A panel that bobs up and down forever (1 s each way); it rests while the player asks for reduced motion.
#pragma once
#include "platform/Component.h"
#include "platform/Tween.h"

class CutePanel : public plat::Component {
 public:
  float offect = 0;
  void Start() override { UpMove(); }
  void Update() override;
  void UpMove();
  void DownMove();

 private:
  float raised_ = 0;      // how far the last half going up took it
  bool resting_ = false;  // the last half going up stayed put (reduced motion)
  plat::TweenHandle move_;
};
