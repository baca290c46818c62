// Audio sources, the record of what was played, and the backend hook.
#include "platform/Audio.h"

#include "platform/Resources.h"
#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Snapshot.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>

namespace plat {
namespace {
AudioBackend* g_backend = nullptr;
// The last kPlayedKept plays; the oldest gives way, one at a time, without moving the rest.
constexpr size_t kPlayedKept = 4096;
std::deque<PlayedSound> g_played;
struct Waiting {
  const AudioSource* source;
  float left;  // seconds
};
std::vector<Waiting> g_delayed;  // in the order they were asked
bool g_paused = false;

void Undelay(const AudioSource& src) {
  std::erase_if(g_delayed, [&](const Waiting& w) { return w.source == &src; });
}
}  // namespace

void Audio::SetBackend(AudioBackend* b) { g_backend = b; }
AudioBackend* Audio::Backend() { return g_backend; }
void Audio::Record(const AudioSource& src, float delay) {
  g_played.push_back({src.gameObject ? src.gameObject->name : "", src.clip, delay, EffectiveVolume(src)});
  if (g_played.size() > kPlayedKept) g_played.pop_front();
}
std::vector<PlayedSound> Audio::TakePlayed() {
  std::vector<PlayedSound> out(std::make_move_iterator(g_played.begin()), std::make_move_iterator(g_played.end()));
  g_played.clear();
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

void Audio::Advance(float dt) {
  if (g_delayed.empty()) return;
  std::vector<const AudioSource*> due;
  for (auto it = g_delayed.begin(); it != g_delayed.end();) {
    it->left -= dt;
    // Frame steps do not add up exactly in floats; a hair short of the time is the time.
    if (it->left <= 1e-4f) {
      due.push_back(it->source);
      it = g_delayed.erase(it);
    } else {
      ++it;
    }
  }
  for (const AudioSource* s : due)
    if (g_backend) g_backend->Play(const_cast<AudioSource&>(*s));
}

float Audio::SecondsToNextStart() {
  float next = -1;
  for (auto& w : g_delayed)
    if (next < 0 || w.left < next) next = std::max(0.f, w.left);
  return next;
}

void Audio::SetPaused(bool paused) {
  if (paused == g_paused) return;
  g_paused = paused;
  if (g_backend) g_backend->SetPaused(paused);
}
bool Audio::Paused() { return g_paused; }

AudioSource::~AudioSource() {
  Undelay(*this);
  if (g_backend) g_backend->Forget(*this);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float seconds) {
  // Playing again restarts: what sounds stops, and what waited waits no more.
  Undelay(*this);
  isPlaying = true;
  Audio::Record(*this, seconds);
  if (seconds > 0) {
    if (g_backend) g_backend->Stop(*this);
    g_delayed.push_back({this, seconds});
  } else if (g_backend) {
    g_backend->Play(*this);
  }
}

void AudioSource::Stop() {
  Undelay(*this);
  isPlaying = false;
  if (g_backend) g_backend->Stop(*this);
}

void AudioSource::SetClip(const std::string& path) {
  Undelay(*this);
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

// The delayed plays still waiting, with the seconds left on the frame clock.
static StateSection delayedSection("delayedSounds", [](Scene&) {
  json out = json::array();
  for (auto& w : g_delayed)
    out.push_back({{"source", w.source->gameObject ? w.source->gameObject->name : ""},
                   {"clip", w.source->clip},
                   {"in", std::round(static_cast<double>(w.left) * 1000) / 1000}});
  return out;
});

}  // namespace plat
