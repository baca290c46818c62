// The opening narration: lines fade in one after another, then skip or continue into the game.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"

namespace plat {
struct Prefab;
}
class BGMController;

class GuideController : public plat::Component {
 public:
  std::vector<std::string> guideWords;
  plat::GameObject* TextContent = nullptr;
  plat::Prefab* GuideWordPrefab = nullptr;
  plat::GameObject* GameView = nullptr;
  int guideWordPosition = 0;
  plat::GameObject* Skip = nullptr;
  plat::GameObject* Continue = nullptr;
  BGMController* _bgmController = nullptr;

  void Start() override;
  void Init();
  void ShowGuideWord();
  void EnterGame();
  void DestroyAllText();
};
