// The background-music switch: music code 1 menu, 2 game, 3 end; and a track of a scene's own
// (an ending's music) played in place of all three.
#pragma once
#include "platform/Component.h"

class BGMController : public plat::Component {
 public:
  plat::GameObject* MenuBGM = nullptr;
  plat::GameObject* GameBGM = nullptr;
  plat::GameObject* EndBGM = nullptr;
  // Music codes 1 to 3 also stop the track PlayTrack started.
  void RefreshBGM(int bgm);
  // Stops the three tracks and starts this one (an object with an audio source) from its beginning.
  void PlayTrack(plat::GameObject* track);
  plat::GameObject* OwnTrack() const { return own_; }

 private:
  plat::GameObject* own_ = nullptr;  // the track PlayTrack started, until a music code stops it
};
