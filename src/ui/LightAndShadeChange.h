// A label that pulses forever: fades out over 1 s, in over 1 s.
#pragma once
#include "platform/Component.h"
#include "platform/Tween.h"
#include "platform/UI.h"

class LightAndShadeChange : public plat::Component {
 public:
  plat::Text* text = nullptr;
  void Start() override;
  void Update() override;
  void display();
  void dispear();

 private:
  bool calm_ = false;  // the last half stayed lit (reduced motion)
  plat::TweenHandle fade_;
};
