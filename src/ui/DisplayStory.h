// A paged text with next and previous controls.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"

class DisplayStory : public plat::Component {
 public:
  std::vector<std::string> contents;
  plat::GameObject* Content = nullptr;  // label and alpha group of the current page
  int currentNum = 0;
  plat::GameObject* NextPage = nullptr;
  plat::GameObject* PreviousPage = nullptr;
  plat::GameObject* TurnBook = nullptr;  // page-turn sound

  void Start() override { Init(); }
  void Update() override { Refresh(); }
  void Init();
  void Refresh();
  void Next();
  void Previous();

 private:
  void ShowPage();
  void Turn();  // shows the current page fading in, with the page-turn sound
};
