// A story card of the story selection: starts its story mode or shows its description.
#pragma once
#include "platform/Component.h"

class Story : public plat::Component {
 public:
  int storyMode = 0;  // 0 or less: not available yet
  int descMode = 0;   // the story whose description 简介 shows, for a card not available yet; 0: storyMode
  plat::GameObject* Tips = nullptr;
  plat::GameObject* MenuView = nullptr;
  plat::GameObject* EnterEvent = nullptr;       // tagged "EnterEvent", found at start
  plat::GameObject* FirstStoryPanel = nullptr;  // story mode 1
  plat::GameObject* DisplayPnael = nullptr;     // story mode 2
  plat::GameObject* DisplayPnael1 = nullptr;    // 3
  plat::GameObject* DisplayPnael2 = nullptr;    // 4
  plat::GameObject* DisplayPnael3 = nullptr;    // 5

  void Start() override;
  void SelectStory();
  void DisPlayStory();
};
