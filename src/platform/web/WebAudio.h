// The audio backend of the web page: each audio source plays through its own browser audio element,
// whose sound goes through a Web Audio gain node that sets its volume.
#pragma once
#include <unordered_map>

#include "platform/Audio.h"

namespace plat::web {

class WebAudio : public AudioBackend {
 public:
  void Play(AudioSource& src) override;
  void Stop(AudioSource& src) override;
  void Forget(AudioSource& src) override;
  // Clears the playing flag of sources whose clip ended (or that the browser refused to play).
  void Update() override;
  void VolumesChanged() override;
  // Pauses the elements that sound and plays them on from there when the page comes back.
  void SetPaused(bool paused) override;

 private:
  std::unordered_map<AudioSource*, int> ids_;
  int nextId_ = 1;
};

}  // namespace plat::web
