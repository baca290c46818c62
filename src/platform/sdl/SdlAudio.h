// The audio backend that makes the scene's audio sources heard through SDL2_mixer.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <string>

#include "platform/Audio.h"

namespace plat::sdl {

class SdlAudio : public AudioBackend {
 public:
  // Opens the audio device; without one the game stays silent (logged once).
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  bool open() const { return open_; }

  void Play(AudioSource& src) override;
  void Stop(AudioSource& src) override;
  void Forget(AudioSource& src) override;
  // Clears the flag of one-shots that ended.
  void Update() override;
  void VolumesChanged() override;
  // Every channel holds where it is (a sound started meanwhile waits with them).
  void SetPaused(bool paused) override;

 private:
  Mix_Chunk* Clip(const std::string& clip);

  bool open_ = false;
  std::map<std::string, Mix_Chunk*> clips_;  // null for clips that cannot be loaded
  std::map<AudioSource*, int> channels_;     // sources sounding now
  bool paused_ = false;
};

}  // namespace plat::sdl
