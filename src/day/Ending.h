// The two endings of story mode 2, chosen at the end of the war by the survivor's moral score.
// Each has its text, its own music (heard while the ending shows) and its own closing words, which
// the end screen scrolls after it in place of the message it shows after the other stories.
#pragma once
#include <string>

#include "platform/Component.h"

class Ending : public plat::Component {
 public:
  std::string mode1Ending1;                 // goodAndEvil 20 or more
  std::string mode1Ending2;                 // goodAndEvil below 20
  plat::GameObject* mode1Music1 = nullptr;  // audio sources of each ending's music
  plat::GameObject* mode1Music2 = nullptr;
  std::string mode1Epilogue1;  // the closing words the end screen scrolls after each ending
  std::string mode1Epilogue2;
  int shown = 0;  // the ending on show (1 or 2) until the end screen takes its closing words; 0 none

  // The ending for a moral score: 1 at 20 or more, 2 below.
  static int For(int goodAndEvil) { return goodAndEvil >= 20 ? 1 : 2; }
  const std::string& Text(int ending) const { return ending == 1 ? mode1Ending1 : mode1Ending2; }
  plat::GameObject* Music(int ending) const { return ending == 1 ? mode1Music1 : mode1Music2; }
  const std::string& Epilogue(int ending) const { return ending == 1 ? mode1Epilogue1 : mode1Epilogue2; }
};
