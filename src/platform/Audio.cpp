// Audio sources, the record of what was played, and the backend hook.
#include "platform/Audio.h"

#include "platform/Resources.h"
#include "platform/Schema.h"
#include "platform/Settings.h"

#include <algorithm>

namespace plat {
namespace {
AudioBackend* g_backend = nullptr;
std::vector<PlayedSound> g_played;
}  // namespace

void Audio::SetBackend(AudioBackend* b) { g_backend = b; }
AudioBackend* Audio::Backend() { return g_backend; }
void Audio::Record(const AudioSource& src, float delay) {
  g_played.push_back({src.gameObject ? src.gameObject->name : "", src.clip, delay, EffectiveVolume(src)});
  if (g_played.size() > 4096) g_played.erase(g_played.begin());
}
std::vector<PlayedSound> Audio::TakePlayed() {
  std::vector<PlayedSound> out;
  out.swap(g_played);
  return out;
}

bool Audio::IsMusic(const AudioSource& src) { return src.clip.rfind("Music/", 0) == 0; }

float Audio::EffectiveVolume(const AudioSource& src) {
  float level = IsMusic(src) ? Settings::MusicLevel() : Settings::EffectsLevel();
  return std::clamp(src.volume, 0.f, 1.f) * level;
}

void Audio::VolumesChanged() {
  if (g_backend) g_backend->VolumesChanged();
}

AudioSource::~AudioSource() {
  if (g_backend) g_backend->Forget(*this);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float seconds) {
  isPlaying = true;
  Audio::Record(*this, seconds);
  if (g_backend) g_backend->Play(*this, seconds);
}

void AudioSource::Stop() {
  isPlaying = false;
  if (g_backend) g_backend->Stop(*this);
}

void AudioSource::SetClip(const std::string& path) {
  if (g_backend && isPlaying) g_backend->Stop(*this);
  isPlaying = false;
  clip = path;
}

static Registrar<AudioSource> reg("AudioSource",
                                  {Field("clip", &AudioSource::clip), Field("loop", &AudioSource::loop),
                                   Field("playOnAwake", &AudioSource::playOnAwake),
                                   Field("volume", &AudioSource::volume), Field("isPlaying", &AudioSource::isPlaying)},
                                  {Method("Play", &AudioSource::Play), Method("Stop", &AudioSource::Stop),
                                   Method("PlayDelayed", &AudioSource::PlayDelayed),
                                   Method("SetClip", &AudioSource::SetClip)});

}  // namespace plat
