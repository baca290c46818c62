// Loading the mixer and the Ogg Vorbis decoder by their library names (see AudioLibs.h).
#include "platform/sdl/AudioLibs.h"

#include <dlfcn.h>

namespace plat::sdl {
namespace {

// The libraries' names as the system's loader knows them (the packages the game depends on).
constexpr const char* kMixer = "libSDL2_mixer-2.0.so.0";
constexpr const char* kVorbisFile = "libvorbisfile.so.3";

// The type of `out` decides the signature the symbol is called through, so each field must be
// paired with its own function's name. `why` is written only on failure.
template <class F> bool Find(void* lib, const char* name, F& out, std::string& why) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  if (!out) why = std::string("no ") + name + " in its library";
  return out != nullptr;
}

bool Load(AudioLibs& a, std::string& why) {
  void* mix = dlopen(kMixer, RTLD_NOW | RTLD_LOCAL);
  // Tried only once the mixer has loaded, so a null `mix` below means the mixer failed, otherwise
  // the decoder. Neither handle is closed: the pointers found through them are used for the rest
  // of the run.
  void* ov = mix ? dlopen(kVorbisFile, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!mix || !ov) {
    // Reading the error also clears it, so it is fetched once and kept.
    const char* e = dlerror();
    why = e ? e : std::string("cannot load ") + (mix ? kVorbisFile : kMixer);
    return false;
  }
  // Stops at the first missing function, which `why` then names; the fields after it stay null.
  return Find(mix, "Mix_OpenAudio", a.OpenAudio, why) && Find(mix, "Mix_Init", a.Init, why) &&
         Find(mix, "Mix_Quit", a.Quit, why) && Find(mix, "Mix_CloseAudio", a.CloseAudio, why) &&
         Find(mix, "Mix_QuerySpec", a.QuerySpec, why) && Find(mix, "Mix_AllocateChannels", a.AllocateChannels, why) &&
         Find(mix, "Mix_QuickLoad_RAW", a.QuickLoad_RAW, why) && Find(mix, "Mix_LoadWAV_RW", a.LoadWAV_RW, why) &&
         Find(mix, "Mix_FreeChunk", a.FreeChunk, why) && Find(mix, "Mix_PlayChannelTimed", a.PlayChannelTimed, why) &&
         Find(mix, "Mix_HaltChannel", a.HaltChannel, why) && Find(mix, "Mix_RegisterEffect", a.RegisterEffect, why) &&
         Find(mix, "Mix_Volume", a.Volume, why) && Find(mix, "Mix_Pause", a.Pause, why) &&
         Find(mix, "Mix_Resume", a.Resume, why) && Find(mix, "Mix_Playing", a.Playing, why) &&
         Find(ov, "ov_fopen", a.OvOpen, why) && Find(ov, "ov_info", a.OvInfo, why) &&
         Find(ov, "ov_read", a.OvRead, why) && Find(ov, "ov_pcm_seek", a.OvPcmSeek, why) &&
         Find(ov, "ov_clear", a.OvClear, why);
}

}  // namespace

const AudioLibs* LoadAudioLibs(std::string& why) {
  static AudioLibs libs;
  static std::string failed;
  // Runs once, after the two statics it fills; a failure is remembered too, so later calls report
  // the same reason without trying again.
  static const bool ok = Load(libs, failed);
  if (!ok) why = failed;
  return ok ? &libs : nullptr;
}

}  // namespace plat::sdl
