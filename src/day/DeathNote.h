// What a death tells: under "你没能幸存" on the black screen, the cause, the day reached and one
// line in the survivor's own words. The texts are the scene's: one per cause, one per survivor.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"

class DeathNote : public plat::Component {
 public:
  plat::GameObject* Cause = nullptr;  // labels
  plat::GameObject* Day = nullptr;
  plat::GameObject* Words = nullptr;
  // Parallel lists: a cause ("hunger", "thirst", "injury", "sickness", "overeating", "event") and
  // how the note says it; "{event}" in a text stands for the title of the event that killed.
  std::vector<std::string> causes, causeTexts;
  std::vector<int> playerIds;      // parallel to words: each survivor's last line
  std::vector<std::string> words;  // said after a death
  std::string dayText = "坚持到了第{day}天";
  float fadeSeconds = 0.5f;  // the note fades in under the day display
  float holdSeconds = 3.f;   // how long it stays before the menu comes

  // Fills the note for a death and fades it in.
  void Show(const std::string& cause, const std::string& event, int day, int playerId);
  void Hide();

  // What Show wrote, for the driver.
  std::string cause, event;
  int day = 0;
};
