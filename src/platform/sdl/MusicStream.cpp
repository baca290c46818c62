// Music decoded as it plays, for SDL2_mixer's channels (see MusicStream.h).
#include "platform/sdl/MusicStream.h"

#include <cstring>

namespace plat::sdl {

std::unique_ptr<MusicStream> MusicStream::Open(const AudioLibs& libs, const std::filesystem::path& file, bool loop,
                                               std::string& error) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!libs.QuerySpec(&rate, &format, &channels)) {
    error = "the mixer is not open";
    return nullptr;
  }
  std::unique_ptr<MusicStream> s(new MusicStream());
  s->libs_ = &libs;
  s->loop_ = loop;
  if (libs.OvOpen(file.string().c_str(), &s->file_) != 0) {
    error = "not an Ogg Vorbis file";
    return nullptr;
  }
  s->fileOpen_ = true;
  const vorbis_info* info = libs.OvInfo(&s->file_, -1);
  if (!info || info->channels < 1 || info->channels > 2) {
    error = "not a mono or stereo piece";
    return nullptr;
  }
  s->convert_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                                   format, static_cast<Uint8>(channels), rate);
  if (!s->convert_) {
    error = SDL_GetError();
    return nullptr;
  }
  return s;
}

MusicStream::~MusicStream() {
  if (convert_) SDL_FreeAudioStream(convert_);
  if (fileOpen_) libs_->OvClear(&file_);
}

bool MusicStream::Decode() {
  char block[8192];
  int section = 0;
  // At the end a looping piece goes on from its first sample; the converter carries the join over.
  for (int restarts = 0; restarts < 2; ++restarts) {
    const long got = libs_->OvRead(&file_, block, sizeof block, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
    if (got > 0) return SDL_AudioStreamPut(convert_, block, static_cast<int>(got)) == 0;
    if (got < 0) continue;  // a damaged page: skipped, as a player does
    if (!loop_ || libs_->OvPcmSeek(&file_, 0) != 0) return false;
  }
  return false;  // a file with nothing to play
}

void MusicStream::Fill(int, void* out, int len, void* stream) {
  auto* s = static_cast<MusicStream*>(stream);
  auto* bytes = static_cast<Uint8*>(out);
  int done = 0;
  while (done < len) {
    if (SDL_AudioStreamAvailable(s->convert_) < len - done && !s->drained_ && !s->Decode()) {
      SDL_AudioStreamFlush(s->convert_);
      s->drained_ = true;
    }
    const int got = SDL_AudioStreamGet(s->convert_, bytes + done, len - done);
    if (got <= 0) {
      if (!s->drained_) continue;
      std::memset(bytes + done, 0, static_cast<size_t>(len - done));  // signed samples: 0 is silence
      s->ended_ = true;
      return;
    }
    done += got;
  }
}

}  // namespace plat::sdl
