// Audio sources through SDL2_mixer: clips decoded once, one mixer channel per sounding source.
#include "platform/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace plat::sdl {

SdlAudio::SdlAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log(std::string("audio: no audio device, playing silently (") + Mix_GetError() + ")");
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(32);
  open_ = true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [k, c] : clips_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  Mix_Quit();
}

static int MixerVolume(const AudioSource& src) {
  return static_cast<int>(std::lround(Audio::EffectiveVolume(src) * MIX_MAX_VOLUME));
}

Mix_Chunk* SdlAudio::Clip(const std::string& clip) {
  auto it = clips_.find(clip);
  if (it != clips_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  auto file = Resources::Resolve(clip, Resources::AudioExts());
  if (!file) {
    Log("audio: missing clip " + clip);
  } else if (SDL_RWops* rw = SDL_RWFromFile(file->string().c_str(), "rb")) {
    chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) Log("audio: cannot read clip " + file->string() + ": " + Mix_GetError());
  }
  clips_[clip] = chunk;
  return chunk;
}

void SdlAudio::Play(AudioSource& src) {
  if (!open_) return;
  Stop(src);  // playing again restarts
  Mix_Chunk* chunk = src.clip.empty() ? nullptr : Clip(src.clip);
  if (!chunk) {
    if (!src.loop) src.isPlaying = false;  // a one-shot with nothing to play is over at once
    return;
  }
  int ch = Mix_PlayChannel(-1, chunk, src.loop ? -1 : 0);
  if (ch < 0) return;
  Mix_Volume(ch, MixerVolume(src));
  if (paused_) Mix_Pause(ch);
  // A reused channel no longer belongs to the source that had it.
  for (auto it = channels_.begin(); it != channels_.end();) {
    if (it->second == ch) {
      it->first->isPlaying = false;
      it = channels_.erase(it);
    } else {
      ++it;
    }
  }
  channels_[&src] = ch;
  src.isPlaying = true;
}

void SdlAudio::Stop(AudioSource& src) {
  if (!open_) return;
  auto it = channels_.find(&src);
  if (it != channels_.end()) {
    Mix_HaltChannel(it->second);
    channels_.erase(it);
  }
}

void SdlAudio::Forget(AudioSource& src) { Stop(src); }

void SdlAudio::VolumesChanged() {
  if (!open_) return;
  for (auto& [src, ch] : channels_) Mix_Volume(ch, MixerVolume(*src));
}

void SdlAudio::SetPaused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

void SdlAudio::Update() {
  if (!open_) return;
  // A paused channel still counts as playing: the source keeps its flag.
  for (auto it = channels_.begin(); it != channels_.end();) {
    if (!Mix_Playing(it->second)) {
      it->first->isPlaying = false;
      it = channels_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace plat::sdl
