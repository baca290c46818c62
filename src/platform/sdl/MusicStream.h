// A music piece read from its Ogg file as it plays: a few thousand samples decoded ahead of the
// mixer instead of the whole piece held in memory, looping from its end back to its start.
#pragma once
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/AudioLibs.h"

namespace plat::sdl {

class MusicStream {
 public:
  // Opens the file for the open mixer's output format; null, with the reason, when it cannot be read.
  static std::unique_ptr<MusicStream> Open(const AudioLibs& libs, const std::filesystem::path& file, bool loop,
                                           std::string& error);
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // The mixer's effect hook: overwrites `len` bytes of the channel's sound with the piece's next
  // samples (silence once a piece that does not loop is over). Runs on the audio thread.
  static void Fill(int channel, void* out, int len, void* stream);
  // A piece that does not loop has played to its end.
  bool ended() const { return ended_.load(); }

 private:
  MusicStream() = default;
  bool Decode();  // puts the next decoded block into the converter; false at the end

  const AudioLibs* libs_ = nullptr;
  OggVorbis_File file_{};
  bool fileOpen_ = false;
  SDL_AudioStream* convert_ = nullptr;
  bool loop_ = false;
  bool drained_ = false;  // the file's last samples are in the converter
  std::atomic<bool> ended_{false};
};

}  // namespace plat::sdl
