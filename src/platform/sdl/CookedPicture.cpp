// Cooked pictures: a small header, then the pixels as runs of one colour, compressed by zlib. The
// drawings are mostly flat: a full-screen one is a few thousand runs, so reading it is inflating a
// few hundred kilobytes and filling the rows, not inflating every pixel.
#include "platform/sdl/CookedPicture.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace plat::sdl {
namespace fs = std::filesystem;
namespace {
fs::path g_dir;

constexpr char kMagic[8] = {'H', 'D', 'C', 'O', 'O', 'K', '2', '\n'};

// The header, little-endian as the machines that run the game are.
struct Header {
  char magic[8];
  uint64_t hash;
  uint32_t format, w, h, packed;
  uint32_t runs;  // pairs of a count and a pixel, before compression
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
  std::vector<uint32_t> runs;  // count, pixel, count, pixel, ... over the rows in turn
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                        static_cast<ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (!runs.empty() && runs.back() == row[x])
        ++runs[runs.size() - 2];
      else
        runs.insert(runs.end(), {1u, row[x]});
  }
  const uLong rawSize = static_cast<uLong>(runs.size() * sizeof(uint32_t));
  uLongf packedSize = compressBound(rawSize);
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(runs.data()), rawSize, 9) != Z_OK) {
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
  hd.runs = static_cast<uint32_t>(runs.size() / 2);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "wb"));
  bool ok = f && std::fwrite(&hd, sizeof hd, 1, f.get()) == 1 &&
            std::fwrite(packed.data(), 1, packedSize, f.get()) == packedSize;
  if (ok) ok = std::fclose(f.release()) == 0;
  if (!ok) err = "cannot write " + file.string() + ": " + std::strerror(errno);
  return ok;
}

namespace {
// The header of a cooked picture's file, read from `f`; false when it is not one this reader knows.
bool ReadHeader(std::FILE* f, Header& hd) {
  return std::fread(&hd, sizeof hd, 1, f) == 1 && std::memcmp(hd.magic, kMagic, sizeof kMagic) == 0 && hd.w > 0 &&
         hd.h > 0 && hd.w <= 8192 && hd.h <= 8192 && SDL_BYTESPERPIXEL(hd.format) == 4;
}

// The pixels after the header, into rows of `pitch` bytes.
bool ReadPixels(std::FILE* f, const Header& hd, void* pixels, int pitch) {
  const uint64_t count = static_cast<uint64_t>(hd.w) * hd.h;
  if (hd.runs == 0 || hd.runs > count) return false;
  std::vector<uint8_t> packed(hd.packed);
  if (std::fread(packed.data(), 1, packed.size(), f) != packed.size()) return false;
  std::vector<uint32_t> runs(static_cast<size_t>(hd.runs) * 2);
  uLongf size = static_cast<uLongf>(runs.size() * sizeof(uint32_t));
  if (uncompress(reinterpret_cast<Bytef*>(runs.data()), &size, packed.data(), static_cast<uLong>(packed.size())) !=
          Z_OK ||
      size != runs.size() * sizeof(uint32_t))
    return false;
  uint64_t total = 0;
  for (size_t k = 0; k < runs.size(); k += 2) {
    if (runs[k] == 0) return false;
    total += runs[k];
  }
  if (total != count) return false;
  uint32_t x = 0, y = 0;
  auto* row = static_cast<uint32_t*>(pixels);
  for (size_t k = 0; k < runs.size(); k += 2) {
    for (uint32_t left = runs[k]; left > 0;) {
      const uint32_t n = std::min(left, hd.w - x);
      std::fill_n(row + x, n, runs[k + 1]);
      left -= n;
      x += n;
      if (x == hd.w && ++y < hd.h) {
        x = 0;
        row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
      }
    }
  }
  return true;
}
}  // namespace

SDL_Surface* ReadCooked(const fs::path& file, uint64_t hash) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
  Header hd{};
  if (!f || !ReadHeader(f.get(), hd) || hd.hash != hash) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(hd.w), static_cast<int>(hd.h), 32, hd.format);
  if (!s) return nullptr;
  if (ReadPixels(f.get(), hd, s->pixels, s->pitch)) return s;
  SDL_FreeSurface(s);
  return nullptr;
}

bool CookedSize(const fs::path& file, int& w, int& h, uint32_t& format) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
  Header hd{};
  if (!f || !ReadHeader(f.get(), hd)) return false;
  w = static_cast<int>(hd.w);
  h = static_cast<int>(hd.h);
  format = hd.format;
  return true;
}

bool ReadCookedInto(const fs::path& file, uint64_t hash, int w, int h, uint32_t format, void* pixels, int pitch) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
  Header hd{};
  return f && ReadHeader(f.get(), hd) && hd.hash == hash && static_cast<int>(hd.w) == w &&
         static_cast<int>(hd.h) == h && hd.format == format && ReadPixels(f.get(), hd, pixels, pitch);
}

void SetCookedDir(const fs::path& dir) { g_dir = dir; }
const fs::path& CookedDir() { return g_dir; }

}  // namespace plat::sdl
