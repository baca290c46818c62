// Going back: what the back key (Escape, the phone's back key) does on a view or panel.
//
// A `Back` marks a view or panel the player can leave. The back key acts on the topmost one that
// shows and that nothing catching the pointer covers (a blocking transition swallows the key as it
// swallows taps); on the main menu, which has none, it does nothing. What leaving means:
//   "Back": {"Control": "./Box/Cancel"}   presses that control, as a tap would (not while it is hidden)
//   "Back": {"Open": "Canvas/ExitPanel"}  opens that panel
//   "Back": {}                            closes the object itself
// Leaving a game for the menu closes every `Back` there is, so no view or panel outlives its game.
#pragma once
#include <vector>

#include "platform/Component.h"

namespace plat {
class Scene;
}

class Back : public plat::Component {
 public:
  plat::GameObject* Control = nullptr;
  plat::GameObject* Open = nullptr;

  void Awake() override;
  void GoBack();
  // Hides the object the way it is shown: scale 0, or inactive for one the scene starts inactive.
  void Close();

 private:
  bool shownByActivation_ = false;
};

// The Back the back key acts on now, or null.
Back* TopmostBack(plat::Scene& scene);
// Every Back at or below `root`, in tree order.
std::vector<Back*> BacksUnder(plat::GameObject* root);
