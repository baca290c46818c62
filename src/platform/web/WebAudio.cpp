// Audio sources played by the browser; the clip files are fetched when first played.
#include "platform/web/WebAudio.h"

#include <string>
#include <unordered_set>

#include "platform/Log.h"
#include "platform/Resources.h"

extern "C" {
void hd_audio_play(int id, const char* url, int loop, float volume);
void hd_audio_pause(int paused);
void hd_audio_stop(int id);
int hd_audio_playing(int id);
void hd_audio_forget(int id);
void hd_audio_volume(int id, float volume);
}

namespace plat::web {

void WebAudio::Play(AudioSource& src) {
  auto file = Resources::Resolve(src.clip, Resources::AudioExts());
  if (!file) {
    // Remembers the names already logged, so a missing clip that is asked for repeatedly is
    // reported once.
    static std::unordered_set<std::string> told;
    if (told.insert(src.clip).second) Log("audio: missing clip " + src.clip);
    if (!src.loop) src.isPlaying = false;  // a one-shot with nothing to play is over at once
    return;
  }
  // A source keeps its number until it is forgotten, and the counter moves on only for a new one:
  // two new sources get 1 and 2, and replaying the first uses 1 again.
  auto [it, fresh] = ids_.try_emplace(&src, nextId_);
  if (fresh) ++nextId_;
  hd_audio_play(it->second, file->generic_string().c_str(), src.loop, Audio::EffectiveVolume(src));
}

void WebAudio::Stop(AudioSource& src) {
  if (auto it = ids_.find(&src); it != ids_.end()) hd_audio_stop(it->second);
}

// The map holds plain pointers that the loops below dereference, so a source must be forgotten
// before it is destroyed.
void WebAudio::Forget(AudioSource& src) {
  if (auto it = ids_.find(&src); it != ids_.end()) {
    hd_audio_forget(it->second);
    ids_.erase(it);
  }
}

void WebAudio::VolumesChanged() {
  for (auto& [src, id] : ids_) hd_audio_volume(id, Audio::EffectiveVolume(*src));
}

void WebAudio::SetPaused(bool paused) { hd_audio_pause(paused ? 1 : 0); }

// A looping source whose clip has never resolved has no entry here, so its playing flag stays as
// it was.
void WebAudio::Update() {
  for (auto& [src, id] : ids_)
    if (src->isPlaying && !hd_audio_playing(id)) src->isPlaying = false;
}

}  // namespace plat::web
