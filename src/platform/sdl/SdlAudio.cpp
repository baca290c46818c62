// Audio sources through SDL2_mixer: effects decoded once, music streamed from its file, one mixer
// channel per sounding source.
#include "platform/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace plat::sdl {

SdlAudio::SdlAudio() {
  std::string why;
  mix_ = LoadAudioLibs(why);
  if (!mix_) {
    Log("audio: no mixer, playing silently (" + why + ")");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log(std::string("audio: no audio device, playing silently (") + SDL_GetError() + ")");
    return;
  }
  if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log(std::string("audio: no audio device, playing silently (") + Mix_GetError() + ")");
    // Nothing will play, so SDL's audio goes too: its device watch would wake every few seconds
    // for as long as the game runs, looking for cards the game never opens.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mix_->Init(MIX_INIT_OGG);
  mix_->AllocateChannels(32);
  silence_.assign(4096, 0);  // whole frames of any output format; 0 is silence in signed samples
  carrier_ = mix_->QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()));
  open_ = true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  mix_->HaltChannel(-1);
  streams_.clear();  // no channel reads them once halted
  if (carrier_) mix_->FreeChunk(carrier_);
  for (auto& [k, c] : clips_)
    if (c) mix_->FreeChunk(c);
  mix_->CloseAudio();
  mix_->Quit();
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
    chunk = mix_->LoadWAV_RW(rw, 1);
    if (!chunk) Log("audio: cannot read clip " + file->string() + ": " + Mix_GetError());
  }
  clips_[clip] = chunk;
  return chunk;
}

bool SdlAudio::PlayStreamed(AudioSource& src, int& channel) {
  channel = -1;
  if (!carrier_ || !Audio::IsMusic(src)) return false;
  auto file = Resources::Resolve(src.clip, Resources::AudioExts());
  if (!file || file->extension() != ".ogg") return false;
  std::string why;
  auto stream = MusicStream::Open(*mix_, *file, src.loop, why);
  if (!stream) {
    Log("audio: cannot stream " + file->string() + ": " + why);
    return false;
  }
  channel = mix_->PlayChannelTimed(-1, carrier_, -1, -1);
  if (channel < 0) return true;  // every channel busy: nothing sounds, as for a clip
  if (!mix_->RegisterEffect(channel, MusicStream::Fill, nullptr, stream.get())) {
    Log(std::string("audio: cannot stream ") + file->string() + ": " + Mix_GetError());
    mix_->HaltChannel(channel);
    channel = -1;
    return true;
  }
  streams_[&src] = std::move(stream);
  return true;
}

void SdlAudio::Play(AudioSource& src) {
  if (!open_) return;
  Stop(src);  // playing again restarts
  int ch = -1;
  if (!PlayStreamed(src, ch)) {
    Mix_Chunk* chunk = src.clip.empty() ? nullptr : Clip(src.clip);
    if (!chunk) {
      if (!src.loop) src.isPlaying = false;  // a one-shot with nothing to play is over at once
      return;
    }
    ch = mix_->PlayChannelTimed(-1, chunk, src.loop ? -1 : 0, -1);
  }
  if (ch < 0) return;
  mix_->Volume(ch, MixerVolume(src));
  if (paused_) mix_->Pause(ch);
  // A reused channel no longer belongs to the source that had it.
  for (auto it = channels_.begin(); it != channels_.end();) {
    if (it->second == ch && it->first != &src) {
      AudioSource* other = it->first;
      ++it;
      other->isPlaying = false;
      Release(*other);
    } else {
      ++it;
    }
  }
  channels_[&src] = ch;
  src.isPlaying = true;
}

void SdlAudio::Release(AudioSource& src) {
  channels_.erase(&src);
  streams_.erase(&src);  // after its channel halted: the mixer no longer calls it
}

void SdlAudio::Stop(AudioSource& src) {
  if (!open_) return;
  auto it = channels_.find(&src);
  if (it != channels_.end()) mix_->HaltChannel(it->second);
  Release(src);
}

void SdlAudio::Forget(AudioSource& src) { Stop(src); }

void SdlAudio::VolumesChanged() {
  if (!open_) return;
  for (auto& [src, ch] : channels_) mix_->Volume(ch, MixerVolume(*src));
}

void SdlAudio::SetPaused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused)
    mix_->Pause(-1);
  else
    mix_->Resume(-1);
}

void SdlAudio::Update() {
  if (!open_) return;
  // A paused channel still counts as playing: the source keeps its flag. A streamed piece that
  // does not loop ends when its file does (its channel loops the carrier until halted).
  for (auto it = channels_.begin(); it != channels_.end();) {
    AudioSource* src = it->first;
    const int ch = it->second;
    ++it;
    auto stream = streams_.find(src);
    const bool over = stream != streams_.end() ? stream->second->ended() : !mix_->Playing(ch);
    if (!over) continue;
    if (stream != streams_.end()) mix_->HaltChannel(ch);
    src->isPlaying = false;
    Release(*src);
  }
}

}  // namespace plat::sdl
