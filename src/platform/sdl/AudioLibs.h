// SDL2_mixer and the Ogg Vorbis decoder, loaded when the window first opens its sound. Nothing
// else the program does plays a sound, and linked in they brought some twenty libraries (music
// formats, synthesisers, their start-up code) into every run: a screenshot, the driver, the tools.
#pragma once
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <string>

namespace plat::sdl {

struct AudioLibs {
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_RegisterEffect) RegisterEffect = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::ov_fopen) OvOpen = nullptr;
  decltype(&::ov_info) OvInfo = nullptr;
  decltype(&::ov_read) OvRead = nullptr;
  decltype(&::ov_pcm_seek) OvPcmSeek = nullptr;
  decltype(&::ov_clear) OvClear = nullptr;
};

// The libraries, loaded on the first call and kept for the run; null with the reason when either
// cannot be loaded or lacks a function the game calls.
const AudioLibs* LoadAudioLibs(std::string& why);

}  // namespace plat::sdl
