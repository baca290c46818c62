// A small PNG encoder over zlib: no filtering, the fastest deflate level, the frame's bands
// compressed side by side and joined into one stream.
#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace plat::sdl {
namespace {

// Always this many bands, whatever the machine, so a frame is written as the same bytes anywhere.
constexpr int kBands = 8;

void Put32(unsigned char* out, uint32_t v) {
  out[0] = static_cast<unsigned char>(v >> 24);
  out[1] = static_cast<unsigned char>(v >> 16);
  out[2] = static_cast<unsigned char>(v >> 8);
  out[3] = static_cast<unsigned char>(v);
}

// Rows [top, end) of the frame as PNG scanlines (a filter byte, then RGB), deflated as a part of
// one stream: raw deflate ending at a byte boundary (a sync flush), or the stream's last block.
struct Band {
  int top = 0, end = 0;
  bool last = false;
  std::vector<unsigned char> packed;
  uLong adler = 1, length = 0;
  bool ok = false;
};

void Pack(const SDL_Surface* s, Band& b) {
  const size_t line = 1 + 3 * static_cast<size_t>(s->w);
  std::vector<unsigned char> raw(line * static_cast<size_t>(b.end - b.top));
  for (int y = b.top; y < b.end; ++y) {
    unsigned char* row = raw.data() + line * static_cast<size_t>(y - b.top);
    row[0] = 0;  // no filter
    const auto* px = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(s->pixels) +
                                                       static_cast<ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const uint32_t p = px[x];  // ARGB8888
      row[1 + 3 * x] = static_cast<unsigned char>(p >> 16);
      row[2 + 3 * x] = static_cast<unsigned char>(p >> 8);
      row[3 + 3 * x] = static_cast<unsigned char>(p);
    }
  }
  b.length = static_cast<uLong>(raw.size());
  b.adler = adler32(1L, raw.data(), static_cast<uInt>(raw.size()));
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  b.packed.resize(deflateBound(&z, b.length) + 16);
  z.next_in = raw.data();
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = b.packed.data();
  z.avail_out = static_cast<uInt>(b.packed.size());
  const int r = deflate(&z, b.last ? Z_FINISH : Z_SYNC_FLUSH);
  b.ok = (b.last ? r == Z_STREAM_END : r == Z_OK) && z.avail_in == 0;
  b.packed.resize(b.packed.size() - z.avail_out);
  deflateEnd(&z);
}

}  // namespace

bool WritePng(SDL_Surface* surface, const std::string& file, std::string& err) {
  SDL_Surface* s = surface;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888)
    s = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!s) {
    err = std::string("cannot convert the frame: ") + SDL_GetError();
    return false;
  }
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> converted(s == surface ? nullptr : s, SDL_FreeSurface);
  const int w = s->w, h = s->h;
  SDL_LockSurface(s);
  std::vector<Band> bands;
  const int rows = (h + kBands - 1) / kBands;
  for (int top = 0; top < h; top += rows) {
    bands.emplace_back();
    bands.back().top = top;
    bands.back().end = std::min(h, top + rows);
  }
  if (bands.empty()) bands.emplace_back();
  bands.back().last = true;
  std::vector<std::thread> workers;
  for (size_t k = 1; k < bands.size(); ++k) workers.emplace_back([&, k] { Pack(s, bands[k]); });
  Pack(s, bands[0]);
  for (auto& t : workers) t.join();
  SDL_UnlockSurface(s);

  // The zlib stream: its header (deflate, fastest), the bands, the check of the whole.
  uLong adler = 1;
  size_t idat = 2 + 4;
  for (const Band& b : bands) {
    if (!b.ok) {
      err = "cannot compress the frame";
      return false;
    }
    adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.length));
    idat += b.packed.size();
  }
  unsigned char head[8 + 25 + 8 + 2];
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::copy_n(kSignature, 8, head);
  unsigned char* ihdr = head + 8;
  Put32(ihdr, 13);
  std::copy_n("IHDR", 4, ihdr + 4);
  Put32(ihdr + 8, static_cast<uint32_t>(w));
  Put32(ihdr + 12, static_cast<uint32_t>(h));
  const unsigned char format[5] = {8, 2, 0, 0, 0};  // 8-bit RGB, deflate, no filter method, no interlace
  std::copy_n(format, 5, ihdr + 16);
  Put32(ihdr + 21, static_cast<uint32_t>(crc32(0L, ihdr + 4, 17)));
  unsigned char* idatHead = ihdr + 25;
  Put32(idatHead, static_cast<uint32_t>(idat));
  std::copy_n("IDAT", 4, idatHead + 4);
  idatHead[8] = 0x78;  // deflate, 32 KiB window
  idatHead[9] = 0x01;  // fastest; the header's check bits
  uLong crc = crc32(0L, idatHead + 4, 6);
  for (const Band& b : bands) crc = crc32(crc, b.packed.data(), static_cast<uInt>(b.packed.size()));
  unsigned char tail[4 + 4 + 12];
  Put32(tail, static_cast<uint32_t>(adler));
  crc = crc32(crc, tail, 4);
  Put32(tail + 4, static_cast<uint32_t>(crc));
  Put32(tail + 8, 0);
  std::copy_n("IEND", 4, tail + 12);
  Put32(tail + 16, static_cast<uint32_t>(crc32(0L, tail + 12, 4)));

  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) {
    err = "cannot write " + file;
    return false;
  }
  bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
  for (const Band& b : bands) ok = ok && std::fwrite(b.packed.data(), 1, b.packed.size(), f) == b.packed.size();
  ok = ok && std::fwrite(tail, 1, sizeof tail, f) == sizeof tail;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) err = "cannot write " + file;
  return ok;
}

}  // namespace plat::sdl
