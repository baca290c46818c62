// The background-music switch: music code 1 menu, 2 game, 3 end.
#pragma once
#include "platform/Component.h"

class BGMController : public plat::Component {
 public:
  plat::GameObject* MenuBGM = nullptr;
  plat::GameObject* GameBGM = nullptr;
  plat::GameObject* EndBGM = nullptr;
  void RefreshBGM(int bgm);
};
