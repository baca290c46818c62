// The opening narration: lines fade in one after another, then skip or continue into the game.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Tween.h"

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
  // Seconds after the first line begins when Skip shows, if the third line has not begun by then.
  float skipAfter = 1;

  void Start() override;
  void Init();
  void ShowGuideWord();
  void EnterGame();
  void DestroyAllText();
  // A tap on the narration: the line fading in is shown whole, and the next one begins.
  void CompleteLine();

 private:
  plat::TweenHandle lineFade_, skipTimer_;
};
