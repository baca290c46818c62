// The first day's hints: on a player's first game (and on the next one after 再看一次 in the
// settings), short notes at the moments they matter: what the status signs mean, that the day
// must end by 18点 (22点 with a lantern), that a third meal in a day kills. Each shows on a card
// that KeepClear keeps off the controls; a tap on the card puts it away. While a panel or a
// transition covers the game view the card waits, so it never stands between a player and a choice.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"

class FirstDay : public plat::Component {
 public:
  plat::GameObject* Card = nullptr;  // an alpha group; its child "Text" shows the hint
  plat::GameObject* GameView = nullptr;
  std::vector<plat::GameObject*> Covers;  // while one of these shows, the hint waits
  plat::GameObject* Tips = nullptr;
  // Parallel lists, in the order they may show. The moments: "status" as the first day opens,
  // "hours" once the clock reaches `hoursFrom`, "eating" after the first meal of the day.
  std::vector<std::string> hints, texts;
  int hoursFrom = 12;
  std::string againText = "下一局再显示新手提示";

  void Start() override;
  void Update() override;

  // A game begins: its first day shows the hints when `on`.
  void Begin(bool on);
  // The game is left (the menu, a continued game): no more hints in it.
  void End();
  // The tap on the card.
  void Dismiss();
  // The settings' 再看一次: the next game's first day shows the hints again.
  void Again();

  bool on = false;                // this game shows hints
  std::string showing;            // the hint on the card now, "" when none
  std::vector<std::string> done;  // hints dismissed in this game

 private:
  bool Due(const std::string& hint) const;
  bool Quiet() const;
  void ShowCard(bool show);
};
