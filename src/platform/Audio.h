// Audio sources on screen objects, and the backend that makes them heard.
//
// The headless backend plays nothing and records what was asked, so tests can see
// which sources played which clip after what delay.
//
// A delayed play waits on the frame clock, here and not in a backend: a paused scene
// (Scene::SetPaused) holds it where it is, and every backend starts it in the same frame.
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"

namespace plat {

class AudioSource;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts the source's clip now (a delayed play is handed over when it is due).
  virtual void Play(AudioSource& src) = 0;
  virtual void Stop(AudioSource& src) = 0;
  virtual void Forget(AudioSource&) {}  // the source is going away
  virtual void Update() {}
  // The settings changed: what is playing takes its new effective volume.
  virtual void VolumesChanged() {}
  // The game lost the player (window unfocused, page hidden): what sounds holds where it
  // is, and goes on from there when `paused` is false again.
  virtual void SetPaused(bool) {}
};

class AudioSource : public Component {
 public:
  ~AudioSource() override;
  void Awake() override;
  std::string clip;  // resource path of the clip ("Music/menu")
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1;
  bool isPlaying = false;  // set by Play/Stop; a backend clears it when a clip ends

  void Play();
  void Stop();
  void PlayDelayed(float seconds);
  void SetClip(const std::string& path);
};

struct PlayedSound {
  std::string source;  // name of the object carrying the source
  std::string clip;
  float delay = 0;
  float volume = 1;  // effective: the source's volume times its channel's setting
};

class Audio {
 public:
  static void SetBackend(AudioBackend* b);  // not owned; null = record only
  static AudioBackend* Backend();
  static void Record(const AudioSource& src, float delay);
  static std::vector<PlayedSound> TakePlayed();
  // Music is every clip under Music/; everything else is an effect.
  static bool IsMusic(const AudioSource& src);
  // What the source plays at: its designed volume times its channel's setting (0 when muted).
  static float EffectiveVolume(const AudioSource& src);
  static void VolumesChanged();

  // Delayed plays: counted down by the frame's time (Scene::Tick), started when due.
  static void Advance(float dt);
  // Seconds until the next delayed play starts; negative when none waits.
  static float SecondsToNextStart();
  // Holds or releases every sound in the backend (Scene::SetPaused calls it).
  static void SetPaused(bool paused);
  static bool Paused();
};

}  // namespace plat
