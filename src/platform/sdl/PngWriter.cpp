// A small PNG encoder over zlib: no filtering, the fastest deflate level.
#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace plat::sdl {
namespace {

void Put32(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v >> 24));
  out.push_back(static_cast<unsigned char>(v >> 16));
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WritePng(SDL_Surface* surface, const std::string& file, std::string& err) {
  SDL_Surface* s = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  if (!s) {
    err = std::string("cannot convert the frame: ") + SDL_GetError();
    return false;
  }
  const int w = s->w, h = s->h;
  std::vector<unsigned char> raw(static_cast<size_t>(h) * (1 + 3 * static_cast<size_t>(w)));
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    unsigned char* row = raw.data() + static_cast<size_t>(y) * (1 + 3 * static_cast<size_t>(w));
    row[0] = 0;  // no filter
    std::copy_n(static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch, 3 * w, row + 1);
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);

  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK) {
    err = "cannot compress the frame";
    return false;
  }
  packed.resize(packedSize);

  std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> ihdr;
  Put32(ihdr, static_cast<uint32_t>(w));
  Put32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter method, no interlace
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});

  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) {
    err = "cannot write " + file;
    return false;
  }
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) err = "cannot write " + file;
  return ok;
}

}  // namespace plat::sdl
