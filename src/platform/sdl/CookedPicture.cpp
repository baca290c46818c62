// Cooked pictures: a small header, then the pixel rows compressed by zlib.
#include "platform/sdl/CookedPicture.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace plat::sdl {
namespace fs = std::filesystem;
namespace {
fs::path g_dir;

constexpr char kMagic[8] = {'H', 'D', 'C', 'O', 'O', 'K', '1', '\n'};

// The header, little-endian as the machines that run the game are.
struct Header {
  char magic[8];
  uint64_t hash;
  uint32_t format, w, h, packed;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

uint64_t DrawingHash(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

fs::path CookedFile(const fs::path& dir, const std::string& resPath, int w, int h) {
  return dir / (resPath + "." + std::to_string(w) + "x" + std::to_string(h) + ".pic");
}

bool WriteCooked(const fs::path& file, SDL_Surface* s, uint64_t hash, std::string& err) {
  if (!s || s->format->BytesPerPixel != 4) {
    err = "not a 32-bit picture";
    return false;
  }
  const size_t row = static_cast<size_t>(s->w) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(s->h));
  for (int y = 0; y < s->h; ++y)
    std::memcpy(raw.data() + row * static_cast<size_t>(y),
                static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch, row);
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    err = "zlib could not compress it";
    return false;
  }
  Header hd{};
  std::memcpy(hd.magic, kMagic, sizeof kMagic);
  hd.hash = hash;
  hd.format = s->format->format;
  hd.w = static_cast<uint32_t>(s->w);
  hd.h = static_cast<uint32_t>(s->h);
  hd.packed = static_cast<uint32_t>(packedSize);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "wb"));
  bool ok = f && std::fwrite(&hd, sizeof hd, 1, f.get()) == 1 &&
            std::fwrite(packed.data(), 1, packedSize, f.get()) == packedSize;
  if (ok) ok = std::fclose(f.release()) == 0;
  if (!ok) err = "cannot write " + file.string() + ": " + std::strerror(errno);
  return ok;
}

SDL_Surface* ReadCooked(const fs::path& file, uint64_t hash) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
  if (!f) return nullptr;
  Header hd{};
  if (std::fread(&hd, sizeof hd, 1, f.get()) != 1 || std::memcmp(hd.magic, kMagic, sizeof kMagic) != 0 ||
      hd.hash != hash || hd.w == 0 || hd.h == 0 || hd.w > 8192 || hd.h > 8192 || SDL_BYTESPERPIXEL(hd.format) != 4)
    return nullptr;
  std::vector<uint8_t> packed(hd.packed);
  if (std::fread(packed.data(), 1, packed.size(), f.get()) != packed.size()) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(hd.w), static_cast<int>(hd.h), 32, hd.format);
  if (!s) return nullptr;
  uLongf size = static_cast<uLongf>(hd.w) * hd.h * 4;
  const bool tight = s->pitch == static_cast<int>(hd.w * 4);
  std::vector<uint8_t> raw(tight ? 0 : size);
  uint8_t* out = tight ? static_cast<uint8_t*>(s->pixels) : raw.data();
  if (uncompress(out, &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      size != static_cast<uLongf>(hd.w) * hd.h * 4) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  if (!tight)
    for (uint32_t y = 0; y < hd.h; ++y)
      std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                  raw.data() + static_cast<size_t>(y) * hd.w * 4, static_cast<size_t>(hd.w) * 4);
  return s;
}

void SetCookedDir(const fs::path& dir) { g_dir = dir; }
const fs::path& CookedDir() { return g_dir; }

}  // namespace plat::sdl
