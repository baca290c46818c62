// The record of past lives, shown from the main menu: games played, the furthest day of each
// survivor in each story, deaths by cause, and the endings gallery, where an ending not yet seen
// is a locked card. Every word it shows is the scene's.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"

class LivesView : public plat::Component {
 public:
  plat::GameObject* Games = nullptr;  // labels
  plat::GameObject* Best = nullptr;
  plat::GameObject* Deaths = nullptr;
  std::vector<plat::GameObject*> Cards;  // one per ending, each with "Title" and "Note" labels
  plat::GameObject* ClickVoice = nullptr;

  std::string gamesText = "经历过的生活：{n}";
  std::string storyText = "{story}：{survivors}";  // one line per story played
  std::string bestText = "{name} 第{day}天";       // each survivor in it, the furthest day
  std::string noBestText = "还没有走过的日子。";
  std::string noDeathsText = "还没有人死去。";
  std::string deathText = "{cause} ×{n}";
  std::vector<std::string> storyNames;          // by story mode, from 1
  std::vector<std::string> causes, causeNames;  // parallel
  // Parallel to Cards: the ending each card stands for (as OverDay::EndingId names it), its
  // title and its line once seen.
  std::vector<std::string> endingIds, endingTitles, endingNotes;
  std::string lockedTitle = "？？？", lockedNote = "尚未见到";
  std::string cardSprite = "Sprites/ui/card", lockedSprite = "Sprites/ui/card_locked";

  void Open();
  void Close();
  // Redraws from the store.
  void Refresh();
};
