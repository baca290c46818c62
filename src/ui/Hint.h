// What a sign means, told on a tap: the status panel's indicators and signs carry one.
#pragma once
#include <string>

#include "platform/Component.h"

// A tap on the object shows `text` as a toast (the toast found by the tag "Tips" when unset).
class Hint : public plat::Component {
 public:
  std::string text;
  plat::GameObject* Tips = nullptr;
  void Start() override;
  void OnTap() override;
  bool TakesTap() const override { return true; }
};
