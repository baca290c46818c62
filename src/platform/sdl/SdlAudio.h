// The audio backend that makes the scene's audio sources heard through SDL2_mixer.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/sdl/AudioLibs.h"
#include "platform/sdl/MusicStream.h"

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
  // Starts a music source from its file as a stream; false when the piece is no Ogg file that
  // can be streamed (it is then played as a clip).
  bool PlayStreamed(AudioSource& src, int& channel);
  void Release(AudioSource& src);  // forgets the source's channel and stream

  const AudioLibs* mix_ = nullptr;  // null: the mixer could not be loaded
  bool open_ = false;
  std::map<std::string, Mix_Chunk*> clips_;  // null for clips that cannot be loaded
  std::map<AudioSource*, int> channels_;     // sources sounding now
  // Music is streamed: its channel loops a short silence that the stream's effect hook overwrites,
  // so the channel's volume, pause and the mixing of two pieces at once (the crossfades) are the
  // mixer's as for any clip.
  std::vector<Uint8> silence_;
  Mix_Chunk* carrier_ = nullptr;
  std::map<AudioSource*, std::unique_ptr<MusicStream>> streams_;
  bool paused_ = false;
};

}  // namespace plat::sdl
