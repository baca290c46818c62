// Drawing the scene with an SDL renderer: pictures, labels with rich text, alpha groups, letterboxing.
#include "platform/sdl/Painter.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HOLDOUT_AVX2_BLEND 1
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/LineBreak.h"
#include "platform/Log.h"
#include "platform/PictureFile.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/UI.h"
#include "platform/sdl/CookedPicture.h"

namespace plat::sdl {

// ---- fonts ----------------------------------------------------------------------

// Noto Sans CJK SC first: it has a real bold weight in a file of its own (fonts-noto-cjk).
// WenQuanYi Micro Hei (fonts-wqy-microhei) has one weight; its bold is made by emboldening.
static const char* const kFontPaths[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
    "/usr/local/share/fonts/wqy-microhei.ttc",
};

std::string FindFont(const std::string& requested, std::vector<std::string>& tried) {
  std::error_code ec;
  if (!requested.empty()) {
    tried.push_back(requested);
    return std::filesystem::is_regular_file(requested, ec) ? requested : std::string();
  }
  for (const char* p : kFontPaths) {
    tried.push_back(p);
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

std::string FontMissingMessage(const std::vector<std::string>& tried) {
  std::string m = "holdout: no font for the game's text; tried ";
  for (size_t i = 0; i < tried.size(); ++i) m += (i ? ", " : "") + tried[i];
  m += ". Install fonts-noto-cjk or fonts-wqy-microhei, or pass --font FILE (a TrueType/OpenType font with "
       "Chinese glyphs).";
  return m;
}

std::string PickFont(const std::string& requested, std::string& error) {
  std::vector<std::string> tried;
  std::string font = FindFont(requested, tried);
  if (font.empty()) {
    error = FontMissingMessage(tried);
    return {};
  }
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = std::string("holdout: cannot start the font renderer: ") + TTF_GetError();
    return {};
  }
  const std::string advice = ". Pass --font FILE (a TrueType/OpenType font with Chinese glyphs).";
  TTF_Font* f = OpenFont(font, 16, 0);
  if (!f) {
    error = "holdout: " + font + " is not a font the game can read (" + TTF_GetError() + ")" + advice;
    return {};
  }
  // The title's first character: a font without it would draw every label as boxes.
  const bool chinese = TTF_GlyphIsProvided32(f, 0x575A) != 0;
  TTF_CloseFont(f);
  if (!chinese) {
    error = "holdout: the font " + font + " has no Chinese glyphs" + advice;
    return {};
  }
  return font;
}

std::string FindLatinFont() {
  std::error_code ec;
  for (const char* p : {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
                        "/usr/share/fonts/truetype/ebgaramond/EBGaramond12-Regular.ttf"})
    if (std::filesystem::is_regular_file(p, ec)) return p;
  return {};
}

std::string BoldCompanion(const std::string& regular) {
  std::filesystem::path p(regular);
  std::string name = p.filename().string();
  size_t at = name.rfind("Regular");
  if (at == std::string::npos) return {};
  name.replace(at, 7, "Bold");
  std::error_code ec;
  std::filesystem::path bold = p.parent_path() / name;
  return std::filesystem::is_regular_file(bold, ec) ? bold.string() : std::string();
}

long ChineseFace(const std::string& path) {
  static std::map<std::string, long> known;  // a screenshot opens the fonts anew each time
  if (auto it = known.find(path); it != known.end()) return it->second;
  long& found = known[path];
  TTF_Font* f = OpenFont(path, 12, 0);
  if (!f) return found = 0;
  long faces = TTF_FontFaces(f);
  TTF_CloseFont(f);
  for (long i = 0; i < faces && faces > 1; ++i) {
    TTF_Font* face = OpenFont(path, 12, i);
    if (!face) continue;
    const char* family = TTF_FontFaceFamilyName(face);
    bool sc = family && std::string(family).ends_with(" SC");
    TTF_CloseFont(face);
    if (sc) return found = i;
  }
  return found = 0;
}

namespace {
// A font file opened once for the whole run and read through a small cache of its blocks, shared by
// every size and face opened from it. FreeType reads a few bytes at a time all over the file for
// each glyph it measures or draws; through a stdio stream each of those reads was a seek and a
// refill of the stream's buffer, and the same glyph was read again for every size.
class FontFile {
 public:
  static FontFile* Open(const std::string& path) {
    static std::map<std::string, std::unique_ptr<FontFile>> open;
    auto it = open.find(path);
    if (it == open.end()) {
      std::unique_ptr<FontFile> f;
      int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st {};
      if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        f.reset(new FontFile(fd, st.st_size));
      else if (fd >= 0)
        ::close(fd);
      it = open.emplace(path, std::move(f)).first;
    }
    return it->second.get();
  }
  ~FontFile() { ::close(fd_); }
  int64_t size() const { return size_; }

  // Copies up to n bytes from offset at; the count copied (0 at the end or on a read error).
  size_t Read(int64_t at, void* out, size_t n) {
    size_t done = 0;
    auto* dst = static_cast<uint8_t*>(out);
    while (done < n && at < size_) {
      const Block* b = Get(at / kBlock);
      if (!b) break;
      size_t off = static_cast<size_t>(at % kBlock);
      if (off >= b->bytes.size()) break;
      size_t take = std::min(n - done, b->bytes.size() - off);
      std::memcpy(dst + done, b->bytes.data() + off, take);
      done += take;
      at += static_cast<int64_t>(take);
    }
    return done;
  }

 private:
  static constexpr int64_t kBlock = 4096;
  static constexpr size_t kBlocks = 64;  // 256 KiB: the glyphs of the labels being laid out and drawn
  struct Block {
    int64_t index;
    std::vector<uint8_t> bytes;
  };
  FontFile(int fd, int64_t size) : fd_(fd), size_(size) {}

  const Block* Get(int64_t index) {
    if (auto it = where_.find(index); it != where_.end()) {
      blocks_.splice(blocks_.begin(), blocks_, it->second);
      return &*it->second;
    }
    Block b{index, std::vector<uint8_t>(static_cast<size_t>(std::min(kBlock, size_ - index * kBlock)))};
    size_t got = 0;
    while (got < b.bytes.size()) {
      ssize_t r = ::pread(fd_, b.bytes.data() + got, b.bytes.size() - got, index * kBlock + static_cast<int64_t>(got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    if (got == 0) return nullptr;
    b.bytes.resize(got);
    if (blocks_.size() >= kBlocks) {
      where_.erase(blocks_.back().index);
      blocks_.pop_back();
    }
    blocks_.push_front(std::move(b));
    where_[index] = blocks_.begin();
    return &blocks_.front();
  }

  int fd_;
  int64_t size_;
  std::list<Block> blocks_;  // most recently used first
  std::unordered_map<int64_t, std::list<Block>::iterator> where_;
};

// A stream over a FontFile with a place of its own, for one opened face.
SDL_RWops* FontStream(FontFile* file) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = file;
  rw->hidden.unknown.data2 = new int64_t(0);
  rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<FontFile*>(c->hidden.unknown.data1)->size(); };
  rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
    auto* file = static_cast<FontFile*>(c->hidden.unknown.data1);
    auto& pos = *static_cast<int64_t*>(c->hidden.unknown.data2);
    int64_t to = whence == RW_SEEK_SET ? offset : whence == RW_SEEK_CUR ? pos + offset : file->size() + offset;
    if (to < 0) return SDL_SetError("font: seek before the start of the file");
    return pos = to;
  };
  rw->read = [](SDL_RWops* c, void* out, size_t size, size_t count) -> size_t {
    if (size == 0 || count == 0) return 0;
    auto* file = static_cast<FontFile*>(c->hidden.unknown.data1);
    auto& pos = *static_cast<int64_t*>(c->hidden.unknown.data2);
    size_t got = file->Read(pos, out, size * count);
    pos += static_cast<int64_t>(got);
    return got / size;
  };
  rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
  rw->close = [](SDL_RWops* c) -> int {
    delete static_cast<int64_t*>(c->hidden.unknown.data2);
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}
}  // namespace

TTF_Font* OpenFont(const std::string& path, int px, long face) {
  FontFile* file = FontFile::Open(path);
  SDL_RWops* rw = file ? FontStream(file) : nullptr;
  if (!rw) return TTF_OpenFontIndex(path.c_str(), px, face);
  return TTF_OpenFontIndexRW(rw, 1, px, face);
}

Fonts::Fonts(std::string path) : path_(std::move(path)), boldPath_(BoldCompanion(path_)) {
  index_ = ChineseFace(path_);
  if (!boldPath_.empty()) boldIndex_ = ChineseFace(boldPath_);
  static std::string told;
  if (told != path_) {
    Log("font: " + path_ + (boldPath_.empty() ? "; bold emboldened from it" : "; bold " + boldPath_));
    told = path_;
  }
}

Fonts::~Fonts() {
  for (Face* f : {&regular_, &bold_})
    if (f->font) TTF_CloseFont(f->font);
}

TTF_Font* Fonts::Get(int px, int style) {
  // Bold text takes the bold file when there is one, drawn as it is; only without it does the
  // renderer thicken the regular strokes (which fills the small counters of dense characters).
  const bool realBold = (style & TTF_STYLE_BOLD) && !boldPath_.empty();
  Face& face = realBold ? bold_ : regular_;
  const int fontStyle = realBold ? style & ~TTF_STYLE_BOLD : style;
  if (!face.tried) {
    face.tried = true;
    const std::string& file = realBold ? boldPath_ : path_;
    face.font = OpenFont(file, px, realBold ? boldIndex_ : index_);
    if (!face.font) {
      static bool told = false;
      if (!told) Log("font: cannot open " + file + ": " + TTF_GetError());
      told = true;
      return nullptr;
    }
    TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
    TTF_SetFontStyle(face.font, fontStyle);
    face.px = px;
    face.style = fontStyle;
  }
  if (!face.font) return nullptr;
  if (face.px != px) {
    if (TTF_SetFontSize(face.font, px) != 0) return nullptr;
    face.px = px;
  }
  if (face.style != fontStyle) {
    TTF_SetFontStyle(face.font, fontStyle);
    face.style = fontStyle;
  }
  return face.font;
}

// ---- caches ---------------------------------------------------------------------

template <class Key> typename Painter::Cache<Key>::Entry* Painter::Cache<Key>::Find(const Key& k, uint64_t frame) {
  auto it = index.find(k);
  if (it == index.end()) return nullptr;
  items.splice(items.begin(), items, it->second);
  it->second->frame = frame;
  return &*it->second;
}

template <class Key> typename Painter::Cache<Key>::Entry* Painter::Cache<Key>::Put(const Key& k, SDL_Texture* t, int w,
                                                                                   int h, uint64_t id, uint64_t frame) {
  items.push_front({k, t, w, h, id, frame});
  index[k] = items.begin();
  return &items.front();
}

template <class Key> void Painter::Cache<Key>::Trim(uint64_t frame) {
  while (items.size() > limit && items.back().frame != frame) {
    auto& last = items.back();
    if (last.tex) SDL_DestroyTexture(last.tex);
    index.erase(last.key);
    items.pop_back();
  }
}

template <class Key> void Painter::Cache<Key>::Clear() {
  for (auto& e : items)
    if (e.tex) SDL_DestroyTexture(e.tex);
  items.clear();
  index.clear();
}

// ---- painter --------------------------------------------------------------------

// Each piece of a label, measured once: where it sits on its line and its glyphs' advances.
struct Painter::TextLayout {
  struct Style {
    int px, style;
    std::string color;  // the run's own colour, else empty for the label's
    bool font;          // false: too small to read, or no font
    int ascent, height;
    int latinPx;  // the Latin face's size (kLatinScale times px)
    bool latin;   // set in the Latin face at latinPx, when English is shown and there is one
    int latinAscent, latinHeight;
  };
  struct Piece {
    std::string text;
    size_t begin, end;  // glyphs
    int run;
    bool latin;      // set in the Latin face
    float x, width;  // from the line's start
    std::vector<uint32_t> codes;
  };
  struct Line {
    float width, height;
    int maxAscent, maxHeight;
    std::vector<Piece> pieces;
  };
  std::vector<Style> styles;
  std::vector<Line> lines;
  float total = 0, widest = 0;
};

Painter::Painter(SDL_Renderer* r, const std::string& fontPath) : r_(r), fonts_(fontPath) {
  if (std::string latin = FindLatinFont(); !latin.empty()) latin_ = std::make_unique<Fonts>(latin);
  SDL_RendererInfo info{};
  wholePixels_ = SDL_GetRendererInfo(r, &info) == 0 && info.name && std::string(info.name) == "software";
  // Under-layers in the window's own format are copied back row by row, without converting.
  if (SDL_Window* win = SDL_RenderGetWindow(r)) {
    Uint32 f = SDL_GetWindowPixelFormat(win);
    if (f != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(f) == 4 && !SDL_ISPIXELFORMAT_INDEXED(f)) underFormat_ = f;
  }
}
Painter::~Painter() {
  FinishStretches();
  FinishDrawings();
  DropUnderLayers();
  if (layer_) SDL_DestroyTexture(layer_);
}

void Painter::Fit(Vec2 canvas, int outW, int outH) {
  fit_ = PlaceCanvas(canvas, {static_cast<float>(std::max(outW, 1)), static_cast<float>(std::max(outH, 1))});
}

Vec2 Painter::ToDesign(float px, float py) const { return fit_.ToDesign({px, py}); }

Painter::Frame Painter::ToScreen(const Rect& r) const {
  float w = std::fabs(r.w), h = std::fabs(r.h);
  float x = r.w < 0 ? r.x + r.w : r.x, y = r.h < 0 ? r.y + r.h : r.y;
  Vec2 topLeft = fit_.ToScreen({x, y + h});
  return {topLeft.x, topLeft.y, w * fit_.scale, h * fit_.scale};
}

bool Painter::Op::operator==(const Op& o) const {
  auto same = [](const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  return kind == o.kind && clipped == o.clipped && wholeSource == o.wholeSource && blend == o.blend &&
         color.r == o.color.r && color.g == o.color.g && color.b == o.color.b && color.a == o.color.a &&
         texId == o.texId && (wholeSource || SDL_RectEquals(&src, &o.src)) && same(dst, o.dst);
}

void Painter::Collect(Scene& scene, int outW, int outH) {
  ++frame_;
  outW_ = std::max(outW, 1);
  outH_ = std::max(outH, 1);
  Fit(scene.canvas().size, outW, outH);
  scene.UpdateLayout();
  canvasClip_ = {static_cast<int>(std::lround(fit_.origin.x)), static_cast<int>(std::lround(fit_.origin.y)),
                 static_cast<int>(std::lround(fit_.size.x * fit_.scale)),
                 static_cast<int>(std::lround(fit_.size.y * fit_.scale))};
  ops_.clear();
  items_.clear();
  for (auto* c : scene.root()->children()) CollectObject(c, 1.f);
  if (GameObject* f = scene.Focused()) {
    auto begin = static_cast<uint32_t>(ops_.size());
    DrawFocusRing(ToScreen(f->WorldRect()));
    items_.push_back({nullptr, begin, static_cast<uint32_t>(ops_.size())});
  }
}

void Painter::Draw(Scene& scene, int outW, int outH) {
  scaleOnce_ = false;
  Fit(scene.canvas().size, std::max(outW, 1), std::max(outH, 1));
  PrepareDrawings(scene);
  Collect(scene, outW, outH);
  FinishDrawings();
  PrepareStretches();
  Paint({SDL_Rect{0, 0, outW_, outH_}});
  FinishStretches();
  EndFrame();
}

namespace {
bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Adds an area to a set of areas, joining it with every area it overlaps (and so on), so the
// set stays disjoint and each pixel is painted once.
void AddArea(std::vector<SDL_Rect>& areas, SDL_Rect r) {
  if (r.w <= 0 || r.h <= 0) return;
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < areas.size(); ++i) {
      if (!Overlap(areas[i], r)) continue;
      SDL_UnionRect(&areas[i], &r, &r);
      areas.erase(areas.begin() + static_cast<long>(i));
      joined = true;
      break;
    }
  }
  areas.push_back(r);
}
}  // namespace

bool Painter::Update(Scene& scene, int outW, int outH) {
  if (!scaleOnce_) whole_ = true;  // after a Draw, which scales as it copies
  scaleOnce_ = true;
  Collect(scene, outW, outH);
  const bool sameOutput = outW_ == lastW_ && outH_ == lastH_ && fit_ == lastFit_;
  std::vector<SDL_Rect> areas;
  bool whole = whole_ || !sameOutput;
  if (!whole) {
    // Objects are matched by identity; ones kept must keep their order, or every overlap
    // between them could change and the whole frame is painted.
    std::unordered_map<const GameObject*, size_t> before;
    before.reserve(lastItems_.size());
    for (size_t i = 0; i < lastItems_.size(); ++i) before.emplace(lastItems_[i].object, i);
    std::vector<char> kept(lastItems_.size(), 0);
    changed_.assign(ops_.size(), 0);
    auto addItem = [&](const std::vector<Op>& ops, const Item& it) {
      for (uint32_t k = it.begin; k < it.end; ++k) AddArea(areas, Bounds(ops[k]));
      if (&ops == &ops_) std::fill(changed_.begin() + it.begin, changed_.begin() + it.end, 1);
    };
    long lastIndex = -1;
    for (const Item& it : items_) {
      auto found = before.find(it.object);
      if (found == before.end() || kept[found->second]) {
        addItem(ops_, it);
        continue;
      }
      const Item& old = lastItems_[found->second];
      if (static_cast<long>(found->second) < lastIndex) {
        whole = true;
        break;
      }
      lastIndex = static_cast<long>(found->second);
      kept[found->second] = 1;
      const bool same = it.end - it.begin == old.end - old.begin &&
                        std::equal(ops_.begin() + it.begin, ops_.begin() + it.end, lastOps_.begin() + old.begin);
      if (!same) {
        addItem(ops_, it);
        addItem(lastOps_, old);
      }
    }
    for (size_t i = 0; !whole && i < lastItems_.size(); ++i)
      if (!kept[i]) addItem(lastOps_, lastItems_[i]);
    // Past half the output, one area is cheaper than many.
    long area = 0;
    for (auto& r : areas) area += static_cast<long>(r.w) * r.h;
    if (area * 2 > static_cast<long>(outW_) * outH_) whole = true;
  }
  if (!sameOutput) DropUnderLayers();
  if (whole) areas = {SDL_Rect{0, 0, outW_, outH_}};
  if (!areas.empty())
    Paint(areas, whole ? nullptr : &changed_);
  else
    painted_.clear();
  EndFrame();
  return !areas.empty();
}

void Painter::EndFrame() {
  std::swap(ops_, lastOps_);
  std::swap(items_, lastItems_);
  lastFit_ = fit_;
  lastW_ = outW_;
  lastH_ = outH_;
  whole_ = false;
  pictures_.Trim(frame_);
  glyphs_.Trim(frame_);
  scaled_.Trim(frame_);
  if (layouts_.size() > 4096) layouts_.clear();
}

SDL_Rect Painter::Bounds(const Op& op) const {
  float x0, y0, x1, y1;
  if (op.kind == Op::Kind::Line) {
    x0 = std::min(op.dst.x, op.dst.w), x1 = std::max(op.dst.x, op.dst.w);
    y0 = std::min(op.dst.y, op.dst.h), y1 = std::max(op.dst.y, op.dst.h);
  } else {
    x0 = op.dst.x, y0 = op.dst.y, x1 = op.dst.x + op.dst.w, y1 = op.dst.y + op.dst.h;
  }
  // A pixel of margin: renderers round edges their own way and filter across them.
  auto lo = [](float v) { return static_cast<int>(std::floor(v)) - 1; };
  auto hi = [](float v) { return static_cast<int>(std::ceil(v)) + 1; };
  SDL_Rect r{lo(x0), lo(y0), 0, 0};
  r.w = hi(x1) - r.x;
  r.h = hi(y1) - r.y;
  SDL_Rect limit = op.clipped ? canvasClip_ : SDL_Rect{0, 0, outW_, outH_};
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&r, &limit, &out)) return SDL_Rect{0, 0, 0, 0};
  return out;
}

void Painter::Paint(const std::vector<SDL_Rect>& areas, const std::vector<char>* changed) {
  painted_ = areas;
  if (layered_) {
    if (!layer_ || layerW_ != outW_ || layerH_ != outH_) {
      if (layer_) SDL_DestroyTexture(layer_);
      layer_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outW_, outH_);
      layerW_ = outW_, layerH_ = outH_;
      painted_ = {SDL_Rect{0, 0, outW_, outH_}};  // a new layer holds nothing yet
    }
    if (layer_) SDL_SetRenderTarget(r_, layer_);
  }
  for (const SDL_Rect& area : painted_) {
    if (changed && wholePixels_ && changed->size() == ops_.size()) {
      size_t first = ops_.size();
      for (size_t k = 0; k < ops_.size(); ++k)
        if ((*changed)[k] && Overlap(Bounds(ops_[k]), area)) {
          first = k;
          break;
        }
      if (first > 0 && first < ops_.size() &&
          static_cast<long>(area.w) * area.h * 4 <= static_cast<long>(outW_) * outH_) {
        PaintOver(area, first);
        continue;
      }
    }
    SDL_RenderSetClipRect(r_, &area);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderFillRect(r_, &area);
    for (const Op& op : ops_)
      if (op.kind != Op::Kind::Copy || op.tex) {
        SDL_Rect b = Bounds(op);
        if (Overlap(b, area)) Replay(op, area);
      }
  }
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  if (layered_ && layer_) {
    SDL_SetRenderTarget(r_, nullptr);
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r_, layer_, nullptr, nullptr);
  }
}

void Painter::PaintOver(const SDL_Rect& area, size_t first) {
  ++underClock_;
  std::vector<Op>& steps = underSteps_;
  steps.clear();
  for (size_t k = 0; k < first; ++k)
    if ((ops_[k].kind != Op::Kind::Copy || ops_[k].tex) && Overlap(Bounds(ops_[k]), area)) steps.push_back(ops_[k]);
  auto key = std::make_tuple(area.x, area.y, area.w, area.h);
  auto it = under_.find(key);
  if (it != under_.end() && it->second.tex && it->second.steps == steps) {
    it->second.used = underClock_;
    SDL_RenderSetClipRect(r_, &area);
    SDL_SetTextureBlendMode(it->second.tex, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r_, it->second.tex, nullptr, &area);
  } else {
    SDL_RenderSetClipRect(r_, &area);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderFillRect(r_, &area);
    for (const Op& op : steps) Replay(op, area);
    // Kept as the output holds it; the least recently used goes when there are too many.
    if (it == under_.end() && under_.size() >= 24) {
      auto oldest = under_.begin();
      for (auto o = under_.begin(); o != under_.end(); ++o)
        if (o->second.used < oldest->second.used) oldest = o;
      if (oldest->second.tex) SDL_DestroyTexture(oldest->second.tex);
      under_.erase(oldest);
    }
    UnderLayer& slot = under_[key];
    if (!slot.tex) { slot.tex = SDL_CreateTexture(r_, underFormat_, SDL_TEXTUREACCESS_STREAMING, area.w, area.h); }
    void* pixels = nullptr;
    int pitch = 0;
    SDL_RenderSetClipRect(r_, nullptr);
    if (slot.tex && SDL_LockTexture(slot.tex, nullptr, &pixels, &pitch) == 0) {
      const bool read = SDL_RenderReadPixels(r_, &area, underFormat_, pixels, pitch) == 0;
      SDL_UnlockTexture(slot.tex);
      slot.steps = read ? steps : std::vector<Op>{};
    } else {
      slot.steps.clear();
    }
    slot.used = underClock_;
  }
  for (size_t k = first; k < ops_.size(); ++k) {
    const Op& op = ops_[k];
    if ((op.kind != Op::Kind::Copy || op.tex) && Overlap(Bounds(op), area)) Replay(op, area);
  }
}

void Painter::DropUnderLayers() {
  for (auto& [key, layer] : under_)
    if (layer.tex) SDL_DestroyTexture(layer.tex);
  under_.clear();
}

void Painter::Replay(const Op& op, const SDL_Rect& area) {
  SDL_Rect clip = area;
  if (op.clipped && !SDL_IntersectRect(&area, &canvasClip_, &clip)) return;
  SDL_RenderSetClipRect(r_, &clip);
  switch (op.kind) {
    case Op::Kind::Copy: {
      if (paintDirect_ && &op >= ops_.data() && &op < ops_.data() + ops_.size() &&
          CopyStretched(op, stretchOf_[static_cast<size_t>(&op - ops_.data())], clip))
        break;
      SDL_Texture* tex = op.tex;
      uint64_t id = op.texId;
      const SDL_Rect* src = op.wholeSource ? nullptr : &op.src;
      if (wholePixels_ && scaleOnce_) {
        if (SDL_Texture* scaled = Scaled(op, &id)) tex = scaled, src = nullptr;
        SDL_RenderSetClipRect(r_, &clip);
        if (BlendDirect(op, tex, id, src, clip)) break;
        SDL_RenderSetClipRect(r_, &clip);
      } else if (paintDirect_ && BlendDirect(op, tex, id, src, clip)) {
        break;
      }
      SDL_SetTextureBlendMode(tex, op.blend);
      SDL_SetTextureColorMod(tex, op.color.r, op.color.g, op.color.b);
      SDL_SetTextureAlphaMod(tex, op.color.a);
      SDL_RenderCopyF(r_, tex, src, &op.dst);
      break;
    }
    case Op::Kind::Fill:
      // Opaque fills skip blending: the software renderer then just writes the pixels.
      SDL_SetRenderDrawBlendMode(r_, op.blend);
      SDL_SetRenderDrawColor(r_, op.color.r, op.color.g, op.color.b, op.color.a);
      SDL_RenderFillRectF(r_, &op.dst);
      break;
    case Op::Kind::Line:
      SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r_, op.color.r, op.color.g, op.color.b, op.color.a);
      SDL_RenderDrawLineF(r_, op.dst.x, op.dst.y, op.dst.w, op.dst.h);
      break;
    case Op::Kind::Outline:
      SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r_, op.color.r, op.color.g, op.color.b, op.color.a);
      SDL_RenderDrawRectF(r_, &op.dst);
      break;
  }
}

// The software renderer scales a copy as it draws it, and a copy cut by the clip samples its
// picture from another start than the whole copy would: the pixels of a frame painted in parts
// would differ from the whole frame's. So while painting in parts (Update) a scaled copy is
// scaled once (a linear stretch of the whole source) and then copied pixel for pixel; Draw
// scales as it copies, as screenshots always have (the two differ by a few levels at most).
SDL_Texture* Painter::Scaled(const Op& op, uint64_t* id) {
  int tw = 0, th = 0;
  SDL_QueryTexture(op.tex, nullptr, nullptr, &tw, &th);
  SDL_Rect src = op.wholeSource ? SDL_Rect{0, 0, tw, th} : op.src;
  const int w = static_cast<int>(op.dst.w), h = static_cast<int>(op.dst.h);
  if (w <= 0 || h <= 0 || (w == src.w && h == src.h)) return nullptr;
  auto key = std::make_tuple(op.texId, src.x, src.y, src.w, src.h, w, h);
  if (auto* e = scaled_.Find(key, frame_)) {
    *id = e->id;
    return e->tex;
  }
  SDL_Texture* out = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!out) return nullptr;
  SDL_Texture* target = SDL_GetRenderTarget(r_);
  SDL_SetRenderTarget(r_, out);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
  SDL_RenderClear(r_);
  SDL_SetTextureBlendMode(op.tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(op.tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(op.tex, 255);
  SDL_RenderCopy(r_, op.tex, &src, nullptr);
  SDL_SetRenderTarget(r_, target);
  SDL_SetTextureScaleMode(out, SDL_ScaleModeLinear);
  *id = scaled_.Put(key, out, w, h, nextTexId_++, frame_)->id;
  return out;
}

// A scaled copy of a picture with linear scaling is, on the software renderer, a linear stretch of
// its source rectangle to the copy's whole size and then a copy of that, pixel for pixel, blended,
// tinted and faded as the step asks (when the copy lies inside the clip or reaches out of the
// output; one the clip cuts inside the output is stretched from the cut source instead, and is left
// to the renderer). The stretches of a whole frame depend on nothing painted, so they are made on
// other threads while the steps before them paint, with the renderer's own stretch and blit.
void Painter::PrepareStretches() {
  stretchOf_.clear();
  paintDirect_ = false;
  if (!into_ || !wholePixels_ || layered_ || into_->w != outW_ || into_->h != outH_ || SDL_MUSTLOCK(into_) ||
      SDL_GetRenderTarget(r_) != nullptr)
    return;
  paintDirect_ = true;
  stretchOf_.assign(ops_.size(), -1);
  std::map<std::tuple<uint64_t, int, int, int, int, int, int>, int> known;
  for (size_t k = 0; k < ops_.size(); ++k) {
    const Op& op = ops_[k];
    if (op.kind != Op::Kind::Copy || !op.tex) continue;
    Uint32 format = 0;
    int tw = 0, th = 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (SDL_QueryTexture(op.tex, &format, nullptr, &tw, &th) != 0 || SDL_GetTextureScaleMode(op.tex, &mode) != 0 ||
        mode != SDL_ScaleModeLinear || SDL_BYTESPERPIXEL(format) != 4 || format == SDL_PIXELFORMAT_ARGB2101010)
      continue;
    SDL_Rect whole{0, 0, tw, th}, src = whole;
    if (!op.wholeSource && !SDL_IntersectRect(&op.src, &whole, &src)) continue;
    const int w = static_cast<int>(op.dst.w), h = static_cast<int>(op.dst.h);
    if (w <= 0 || h <= 0 || (w == src.w && h == src.h) || w > 65535 || h > 65535) continue;
    auto key = std::make_tuple(op.texId, src.x, src.y, src.w, src.h, w, h);
    if (auto it = known.find(key); it != known.end()) {
      stretchOf_[k] = it->second;
      ++stretches_[static_cast<size_t>(it->second)]->uses;
      continue;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(op.tex, nullptr, &pixels, &pitch) != 0) continue;  // a texture the painter cannot read
    SDL_UnlockTexture(op.tex);  // the software renderer's pixels stay where they are
    auto st = std::make_unique<Stretch>();
    st->pixels = pixels;
    st->pitch = pitch;
    st->texW = tw;
    st->texH = th;
    st->format = format;
    st->src = src;
    st->w = w;
    st->h = h;
    st->uses = 1;
    known.emplace(key, static_cast<int>(stretches_.size()));
    stretchOf_[k] = static_cast<int>(stretches_.size());
    stretches_.push_back(std::move(st));
  }
  if (stretches_.empty()) return;
  nextStretch_ = 0;
  const size_t threads = std::min<size_t>({stretches_.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
  for (size_t t = 0; t < threads; ++t)
    stretchers_.emplace_back([this] {
      for (size_t k; (k = nextStretch_++) < stretches_.size();) {
        Stretch& st = *stretches_[k];
        SDL_Surface* from =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(st.pixels), st.texW, st.texH, 32, st.pitch, st.format);
        SDL_Surface* out = from ? SDL_CreateRGBSurfaceWithFormat(0, st.w, st.h, 32, st.format) : nullptr;
        if (out && SDL_SoftStretchLinear(from, &st.src, out, nullptr) != 0) {
          SDL_FreeSurface(out);
          out = nullptr;
        }
        if (from) SDL_FreeSurface(from);
        st.out = out;
        st.done = true;
        st.done.notify_all();
      }
    });
}

bool Painter::CopyStretched(const Op& op, int which, const SDL_Rect& clip) {
  if (which < 0 || stretches_.empty()) return false;
  Stretch& st = *stretches_[static_cast<size_t>(which)];
  st.done.wait(false);
  SDL_Rect to{static_cast<int>(op.dst.x), static_cast<int>(op.dst.y), st.w, st.h}, inside;
  const bool withinOutput = to.x >= 0 && to.y >= 0 && to.x + to.w <= into_->w && to.y + to.h <= into_->h;
  bool done = false;
  if (st.out && (!withinOutput || (SDL_IntersectRect(&to, &clip, &inside) && SDL_RectEquals(&inside, &to)))) {
    SDL_RenderFlush(r_);  // what is queued goes below
    SDL_SetSurfaceColorMod(st.out, op.color.r, op.color.g, op.color.b);
    SDL_SetSurfaceAlphaMod(st.out, op.color.a);
    SDL_SetSurfaceBlendMode(st.out, op.blend);
    SDL_Rect kept;
    SDL_GetClipRect(into_, &kept);
    SDL_SetClipRect(into_, &clip);
    done = SDL_BlitSurface(st.out, nullptr, into_, &to) == 0;
    SDL_SetClipRect(into_, &kept);
  }
  if (--st.uses == 0 && st.out) SDL_FreeSurface(std::exchange(st.out, nullptr));
  return done;
}

void Painter::FinishStretches() {
  for (auto& t : stretchers_) t.join();
  stretchers_.clear();
  for (auto& st : stretches_)
    if (st->out) SDL_FreeSurface(st->out);
  stretches_.clear();
  stretchOf_.clear();
  paintDirect_ = false;
}

#if defined(HOLDOUT_AVX2_BLEND)
// BlendModulated's lanes, four pixels to a register, on processors that have AVX2 (chosen as the
// program runs); the pixels it leaves (fewer than eight at the end of a row) are the caller's.
namespace {
__attribute__((target("avx2"))) inline __m256i Div255(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i BlendLanes(__m256i s16, __m256i d16, __m256i mods, __m256i alphaLanes) {
  const __m256i full = _mm256_set1_epi16(255);
  __m256i t = Div255(_mm256_mullo_epi16(s16, mods));
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  __m256i weigh = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, a), _mm256_and_si256(alphaLanes, full));
  __m256i over = Div255(_mm256_mullo_epi16(t, weigh));
  return _mm256_add_epi16(over, Div255(_mm256_mullo_epi16(_mm256_sub_epi16(full, a), d16)));
}

__attribute__((target("avx2"))) int BlendRowAvx2(const uint32_t* s, uint32_t* d, int n, SDL_Color mod, bool alpha) {
  const short mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
  const __m256i mods = _mm256_setr_epi16(mb, mg, mr, ma, mb, mg, mr, ma, mb, mg, mr, ma, mb, mg, mr, ma);
  const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
  const __m256i keepAlpha = alpha ? _mm256_set1_epi32(-1) : _mm256_set1_epi32(0x00FFFFFF);
  const __m256i zero = _mm256_setzero_si256();
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    // Unpacking and packing keep to each 128-bit half, so the pixels come back in their order.
    __m256i lo = BlendLanes(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), mods, alphaLanes);
    __m256i hi = BlendLanes(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), mods, alphaLanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_and_si256(_mm256_packus_epi16(lo, hi), keepAlpha));
  }
  return x;
}
}  // namespace
#endif

bool BlendModulated(const uint32_t* src, int srcPitch, int w, int h, SDL_Surface* dst, SDL_Point at,
                    const SDL_Rect& clip, SDL_Color mod) {
  const Uint32 format = dst->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
  const bool alpha = format == SDL_PIXELFORMAT_ARGB8888;
  SDL_Rect box{at.x, at.y, w, h}, bounds{0, 0, dst->w, dst->h}, out;
  if (!SDL_IntersectRect(&box, &clip, &box) || !SDL_IntersectRect(&box, &bounds, &out)) return true;
  // x / 255 for every x up to 255 * 255, as SDL divides.
  auto div255 = [](uint32_t x) { return (x + 1 + (x >> 8)) >> 8; };
  const uint32_t mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
#if defined(HOLDOUT_AVX2_BLEND)
  static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
#if defined(__SSE2__)
  // Two pixels to a register, a channel to each 16-bit lane (b, g, r, a).
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  const __m128i mods =
      _mm_setr_epi16(static_cast<short>(mb), static_cast<short>(mg), static_cast<short>(mr), static_cast<short>(ma),
                     static_cast<short>(mb), static_cast<short>(mg), static_cast<short>(mr), static_cast<short>(ma));
  const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i keepAlpha = alpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
  auto div = [&](__m128i x) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8); };
  auto two = [&](__m128i s16, __m128i d16) {
    __m128i t = div(_mm_mullo_epi16(s16, mods));  // tinted channels; the faded alpha in its lane
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    // Colours weighed by the alpha; the alpha itself by 255, which keeps it.
    __m128i weigh = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, full));
    __m128i over = div(_mm_mullo_epi16(t, weigh));
    return _mm_add_epi16(over, div(_mm_mullo_epi16(_mm_sub_epi16(full, a), d16)));
  };
#endif
  for (int y = out.y; y < out.y + out.h; ++y) {
    const uint32_t* s = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) +
                                                          static_cast<ptrdiff_t>(y - at.y) * srcPitch) +
                        (out.x - at.x);
    uint32_t* d =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + static_cast<ptrdiff_t>(y) * dst->pitch) +
        out.x;
    int x = 0;
#if defined(HOLDOUT_AVX2_BLEND)
    if (avx2) x = BlendRowAvx2(s, d, out.w, mod, alpha);
#endif
#if defined(__SSE2__)
    for (; x + 4 <= out.w; x += 4) {
      const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      __m128i lo = two(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero));
      __m128i hi = two(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(_mm_packus_epi16(lo, hi), keepAlpha));
    }
#endif
    for (; x < out.w; ++x) {
      const uint32_t sp = s[x], dp = d[x];
      // Tint and fade the source, weigh it by its alpha, then lay it over what is there.
      const uint32_t sa = div255((sp >> 24) * ma), keep = 255 - sa;
      const uint32_t sr = div255(div255(((sp >> 16) & 255) * mr) * sa);
      const uint32_t sg = div255(div255(((sp >> 8) & 255) * mg) * sa);
      const uint32_t sb = div255(div255((sp & 255) * mb) * sa);
      const uint32_t r = sr + div255(keep * ((dp >> 16) & 255));
      const uint32_t g = sg + div255(keep * ((dp >> 8) & 255));
      const uint32_t b = sb + div255(keep * (dp & 255));
      const uint32_t a = alpha ? sa + div255(keep * (dp >> 24)) : 0;
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return true;
}

bool Painter::BlendDirect(const Op& op, SDL_Texture* tex, uint64_t id, const SDL_Rect* src, const SDL_Rect& clip) {
  // SDL itself takes a faster path of its own for a plain blend without tint or fade.
  const bool tinted = op.color.a < 255 || op.color.r < 255 || op.color.g < 255 || op.color.b < 255;
  if (!into_ || !tinted || op.blend != SDL_BLENDMODE_BLEND || into_->w != outW_ || into_->h != outH_ ||
      SDL_MUSTLOCK(into_) || SDL_GetRenderTarget(r_) != nullptr)
    return false;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  SDL_Rect from = src ? *src : SDL_Rect{0, 0, tw, th};
  SDL_Rect whole{0, 0, tw, th};
  if (static_cast<int>(op.dst.w) != from.w || static_cast<int>(op.dst.h) != from.h ||
      !SDL_IntersectRect(&from, &whole, &whole) || !SDL_RectEquals(&from, &whole))
    return false;
  const Pixels* p = SourcePixels(tex, id);
  if (!p || p->w != tw || p->h != th) return false;
  SDL_RenderFlush(r_);  // what is queued goes below
  const uint32_t* first = p->px.data() + static_cast<ptrdiff_t>(from.y) * p->w + from.x;
  return BlendModulated(first, p->w * 4, from.w, from.h, into_,
                        SDL_Point{static_cast<int>(op.dst.x), static_cast<int>(op.dst.y)}, clip, op.color);
}

const Painter::Pixels* Painter::SourcePixels(SDL_Texture* tex, uint64_t id) {
  if (auto it = pixels_.find(id); it != pixels_.end()) {
    it->second.frame = frame_;
    return &it->second;
  }
  if (pixels_.size() >= 48) {
    // The ones no step of this frame uses go, oldest first, down to half.
    std::vector<std::pair<uint64_t, uint64_t>> byAge;
    for (auto& [key, px] : pixels_)
      if (px.frame != frame_) byAge.emplace_back(px.frame, key);
    std::sort(byAge.begin(), byAge.end());
    for (size_t k = 0; k < byAge.size() && pixels_.size() > 24; ++k) pixels_.erase(byAge[k].second);
  }
  int w = 0, h = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
  if (w <= 0 || h <= 0) return nullptr;
  SDL_Texture* copy = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!copy) return nullptr;
  Pixels p;
  p.w = w, p.h = h, p.frame = frame_;
  p.px.resize(static_cast<size_t>(w) * h);
  SDL_Texture* target = SDL_GetRenderTarget(r_);
  SDL_SetRenderTarget(r_, copy);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderCopy(r_, tex, nullptr, nullptr);
  const bool read = SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, p.px.data(), w * 4) == 0;
  SDL_SetRenderTarget(r_, target);
  SDL_DestroyTexture(copy);
  if (!read) return nullptr;
  return &pixels_.emplace(id, std::move(p)).first->second;
}

void Painter::Copy(SDL_Texture* tex, uint64_t id, SDL_Color tint, const SDL_Rect* src, const SDL_FRect& dst,
                   bool opaque) {
  Op op;
  op.kind = Op::Kind::Copy;
  op.tex = tex;
  op.texId = id;
  op.color = tint;
  // An opaque picture at full alpha covers what is below: copied, not blended (the same pixels).
  op.blend = opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  op.wholeSource = src == nullptr;
  if (src) op.src = *src;
  op.dst = dst;
  Push(op);
}

void Painter::Push(Op op) {
  op.clipped = clipped_;
  // The software renderer cuts every coordinate of a copy or a fill to a whole pixel; cut here,
  // a step that moved less than a pixel is the same step and paints nothing new.
  if (wholePixels_ && (op.kind == Op::Kind::Copy || op.kind == Op::Kind::Fill)) {
    op.dst = {static_cast<float>(static_cast<int>(op.dst.x)), static_cast<float>(static_cast<int>(op.dst.y)),
              static_cast<float>(static_cast<int>(op.dst.w)), static_cast<float>(static_cast<int>(op.dst.h))};
  }
  ops_.push_back(op);
}

// The keyboard's ring: the red of the game's ornaments inside a parchment edge, so it shows
// on the light cards and on the dark screens alike.
void Painter::DrawFocusRing(const Frame& f) {
  const float k = fit_.scale, outer = 9 * k, inner = 6 * k;
  auto band = [&](float grow, float width, uint8_t r, uint8_t g, uint8_t b) {
    const float x = f.x - grow, y = f.y - grow, w = f.w + 2 * grow, h = f.h + 2 * grow;
    Fill({x, y, w, width}, r, g, b, 255);
    Fill({x, y + h - width, w, width}, r, g, b, 255);
    Fill({x, y, width, h}, r, g, b, 255);
    Fill({x + w - width, y, width, h}, r, g, b, 255);
  };
  band(outer, outer - inner, 0xe9, 0xe0, 0xcc);
  band(inner, inner - 1 * k, 0xa4, 0x16, 0x1a);
}

// Pictures that span the canvas reach over the bars and insets (CanvasFit::Bleed).
Painter::Frame Painter::Bleed(const Rect& r, Frame f) const {
  Insets b = fit_.Bleed(r);
  const float k = fit_.scale;
  return {f.x - b.left * k, f.y - b.top * k, f.w + (b.left + b.right) * k, f.h + (b.top + b.bottom) * k};
}

void Painter::CollectObject(GameObject* o, float groupAlpha) {
  if (!o->activeSelf() || o->pendingDestroy()) return;
  Vec3 s = o->localScale();
  if (s.x == 0 || s.y == 0) return;
  if (auto* g = o->GetComponent<CanvasGroup>()) groupAlpha *= std::clamp(g->alpha(), 0.f, 1.f);
  if (groupAlpha <= 0.f) return;  // nothing below can show
  auto* img = o->GetComponent<Image>();
  auto* txt = o->GetComponent<Text>();
  if (img || txt) {
    const auto begin = static_cast<uint32_t>(ops_.size());
    Rect rect = o->WorldRect();
    Frame f = ToScreen(rect);
    if (img) {
      Frame b = img->preserveAspect || rect.w < 0 || rect.h < 0 ? f : Bleed(rect, f);
      clipped_ = b.x == f.x && b.y == f.y && b.w == f.w && b.h == f.h;
      DrawImage(*img, b, groupAlpha);
      clipped_ = true;
    }
    if (txt && !listing_) DrawText(*txt, o, f, groupAlpha);
    if (ops_.size() > begin) items_.push_back({o, begin, static_cast<uint32_t>(ops_.size())});
  }
  for (auto* c : o->children()) CollectObject(c, groupAlpha);
}

static uint8_t ToByte(float a) { return static_cast<uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255)); }

static void Rgba(const std::string& color, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
  if (!ParseColor(color, r, g, b, a)) r = g = b = a = 255;
}

void Painter::DrawImage(Image& img, const Frame& f, float alpha) {
  if (f.w < 0.5f || f.h < 0.5f) return;
  uint8_t r, g, b, a;
  Rgba(img.color, r, g, b, a);
  float al = alpha * std::clamp(img.alpha(), 0.f, 1.f) * (a / 255.f);
  if (al <= 0.f) return;
  SDL_FRect dst{f.x, f.y, f.w, f.h};
  if (img.sprite().empty()) {
    // A picture without a sprite is a plain coloured rectangle.
    Fill(dst, r, g, b, ToByte(al));
    return;
  }
  bool missing = false;
  if (img.sliced() || img.tileHeight > 0) {
    SDL_Color tint{r, g, b, ToByte(al)};
    if (img.sliced() ? DrawSliced(img, dst, tint) : DrawTiled(img, dst, tint)) return;
    DrawPlaceholder(f, al);
    return;
  }
  if (img.preserveAspect) {
    float nw = 0, nh = 0;
    if (NaturalSize(img.sprite(), nw, nh, missing) && nw > 0 && nh > 0) {
      float k = std::min(f.w / nw, f.h / nh);
      dst = {f.x + (f.w - nw * k) / 2, f.y + (f.h - nh * k) / 2, nw * k, nh * k};
    }
  }
  uint64_t id = 0;
  bool opaque = false;
  SDL_Texture* tex = missing ? nullptr
                             : Picture(img.sprite(), static_cast<int>(std::ceil(dst.w)),
                                       static_cast<int>(std::ceil(dst.h)), missing, &id, &opaque);
  if (!tex) {
    DrawPlaceholder(f, al);
    return;
  }
  Copy(tex, id, SDL_Color{r, g, b, ToByte(al)}, nullptr, dst, opaque);
}

bool Painter::DrawSliced(Image& img, const SDL_FRect& dst, SDL_Color tint) {
  bool missing = false;
  float nw = 0, nh = 0;
  if (!NaturalSize(img.sprite(), nw, nh, missing)) return false;
  // One rasterisation at the drawn size of the edges; the nine pieces are cut from it.
  float k = fit_.scale * std::max(0.f, img.borderScale);
  uint64_t id = 0;
  SDL_Texture* tex =
      Picture(img.sprite(), static_cast<int>(std::ceil(nw * k)), static_cast<int>(std::ceil(nh * k)), missing, &id);
  if (!tex) return false;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  const std::vector<float>& b = img.border;  // left, top, right, bottom
  float l = b[0] * k, t = b[1] * k, rt = b[2] * k, bt = b[3] * k;
  // A rect narrower or shorter than its two edges shrinks them alike.
  float fx = l + rt > dst.w ? dst.w / (l + rt) : 1.f, fy = t + bt > dst.h ? dst.h / (t + bt) : 1.f;
  l *= fx, rt *= fx, t *= fy, bt *= fy;
  auto px = [](float units, float natural, int size) {
    return std::clamp(static_cast<int>(std::lround(units / natural * size)), 0, size);
  };
  int sx[4] = {0, px(b[0], nw, tw), tw - px(b[2], nw, tw), tw};
  int sy[4] = {0, px(b[1], nh, th), th - px(b[3], nh, th), th};
  // Whole pixels, so neighbouring pieces share their edge and no seam shows between them.
  float dx[4] = {std::round(dst.x), std::round(dst.x + l), std::round(dst.x + dst.w - rt), std::round(dst.x + dst.w)};
  float dy[4] = {std::round(dst.y), std::round(dst.y + t), std::round(dst.y + dst.h - bt), std::round(dst.y + dst.h)};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      SDL_FRect to{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (src.w > 0 && src.h > 0 && to.w > 0 && to.h > 0) Copy(tex, id, tint, &src, to);
    }
  return true;
}

bool Painter::DrawTiled(Image& img, const SDL_FRect& dst, SDL_Color tint) {
  bool missing = false;
  float step = img.tileHeight * fit_.scale;
  if (step < 1.f) return false;
  uint64_t id = 0;
  SDL_Texture* tex =
      Picture(img.sprite(), static_cast<int>(std::ceil(dst.w)), static_cast<int>(std::ceil(step)), missing, &id);
  if (!tex) return false;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  const float bottom = dst.y + dst.h;
  for (float y = dst.y; y < bottom - 0.01f; y += step) {
    float top = std::round(y), end = std::round(std::min(y + step, bottom));
    int rows = std::clamp(static_cast<int>(std::lround((end - top) / step * th)), 1, th);
    SDL_Rect src{0, 0, tw, rows};
    SDL_FRect to{dst.x, top, dst.w, end - top};
    if (src.w > 0 && to.w > 0 && to.h > 0) Copy(tex, id, tint, &src, to);
  }
  return true;
}

void Painter::DrawPlaceholder(const Frame& f, float alpha) {
  // A hatched box, so a missing picture is seen without stopping the game.
  uint8_t a = ToByte(alpha);
  SDL_FRect box{f.x, f.y, f.w, f.h};
  Fill(box, 214, 206, 190, a);
  Op line;
  line.kind = Op::Kind::Line;
  line.color = {150, 60, 140, a};
  const float step = std::max(12.f, 18.f * fit_.scale);
  for (float k = step; k < f.w + f.h; k += step) {
    float t0 = std::max(0.f, k - f.w), t1 = std::min(f.h, k);
    if (t1 <= t0) continue;
    line.dst = {f.x + k - t0, f.y + t0, f.x + k - t1, f.y + t1};
    Push(line);
  }
  Op outline = line;
  outline.kind = Op::Kind::Outline;
  outline.dst = box;
  Push(outline);
}

void Painter::Fill(const SDL_FRect& box, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Op op;
  op.kind = Op::Kind::Fill;
  op.clipped = clipped_;
  op.blend = a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  op.color = {r, g, b, a};
  op.dst = box;
  Push(op);
}

namespace {
// The drawing with its root showing only rows y..y+h of the view box.
std::string SvgBand(const std::string& text, const SvgRoot& root, float y, float h) {
  std::string tag = TagWithout(std::string_view(text).substr(root.tagBegin, root.tagEnd - root.tagBegin),
                               {"width", "height", "viewBox", "preserveAspectRatio"});
  bool selfClosing = !tag.empty() && tag.back() == '/';
  if (selfClosing) tag.pop_back();
  char box[160];
  std::snprintf(box, sizeof box, " width=\"%.4f\" height=\"%.4f\" viewBox=\"%.4f %.4f %.4f %.4f\"", root.vw, h, root.vx,
                y, root.vw, h);
  return text.substr(0, root.tagBegin) + tag + box + (selfClosing ? "/" : "") + text.substr(root.tagEnd);
}

SDL_Surface* LoadSvg(const std::string& text, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

}  // namespace

// Large drawings (full-screen backgrounds) are rasterised in horizontal bands on several
// threads: one band is a view box of a few rows, so the bands join without seams.
SDL_Surface* RasteriseSvg(const std::string& text, int w, int h) {
  SvgRoot root;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  int bands = static_cast<int>(std::min<unsigned>(cores, 12));
  if (w <= 0 || h <= 0 || static_cast<long>(w) * h < 250000 || bands < 2 || !ParseSvgRoot(text, root))
    return LoadSvg(text, w, h);
  float scale = std::min(w / root.vw, h / root.vh);
  int outW = static_cast<int>(std::ceil(root.vw * scale)), outH = static_cast<int>(std::ceil(root.vh * scale));
  int rows = (outH + bands - 1) / bands;
  std::vector<SDL_Surface*> parts(bands, nullptr);
  std::vector<std::thread> workers;
  for (int k = 0; k < bands; ++k) {
    int top = k * rows, ph = std::min(outH, top + rows) - top;
    if (ph <= 0) break;
    workers.emplace_back(
        [&, k, top, ph] { parts[k] = LoadSvg(SvgBand(text, root, root.vy + top / scale, ph / scale), outW, ph); });
  }
  for (auto& t : workers) t.join();
  SDL_Surface* out = nullptr;
  bool ok = parts[0] != nullptr;
  if (ok) out = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, parts[0]->format->format);
  for (int k = 0; k < bands; ++k) {
    if (!parts[k]) {
      ok = ok && k >= static_cast<int>(workers.size());
      continue;
    }
    if (out) {
      SDL_SetSurfaceBlendMode(parts[k], SDL_BLENDMODE_NONE);
      SDL_Rect src{0, 0, std::min(parts[k]->w, outW), std::min(parts[k]->h, rows)};
      SDL_Rect dst{0, k * rows, src.w, src.h};
      SDL_BlitSurface(parts[k], &src, out, &dst);
    }
    SDL_FreeSurface(parts[k]);
  }
  if (ok && out) return out;
  if (out) SDL_FreeSurface(out);
  return LoadSvg(text, w, h);  // something in the drawing defeats banding: do it whole
}

const std::optional<std::filesystem::path>& Painter::PictureFile(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) it = files_.emplace(path, Resources::Resolve(path, Resources::PictureExts())).first;
  return it->second;
}

bool Painter::NaturalSize(const std::string& path, float& w, float& h, bool& missing) {
  missing = false;
  auto it = natural_.find(path);
  if (it == natural_.end()) {
    std::pair<float, float> size{0, 0};
    auto file = reportedMissing_.count(path) ? std::nullopt : PictureFile(path);
    auto text = file && file->extension() == ".svg" ? ReadFile(*file) : std::nullopt;
    SvgRoot root;
    if (text && PictureRefusal(*file, *text).empty()) {
      if (ParseSvgRoot(*text, root)) size = {root.width, root.height};
    } else if (file) {
      bool gone = false;
      if (SDL_Texture* t = Picture(path, 0, 0, gone)) {
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        size = {static_cast<float>(tw), static_cast<float>(th)};
      }
    }
    it = natural_.emplace(path, size).first;
  }
  missing = reportedMissing_.count(path) > 0;
  w = it->second.first;
  h = it->second.second;
  return w > 0 && h > 0;
}

namespace {
// Whether every pixel of a picture is opaque.
bool Opaque(SDL_Surface* s) {
  const SDL_PixelFormat* f = s->format;
  if (f->palette || SDL_HasColorKey(s)) return false;
  if (f->Amask == 0) return true;
  if (f->BytesPerPixel != 4) return false;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                  static_cast<ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & f->Amask) != f->Amask) return false;
  }
  return true;
}
}  // namespace

SDL_Texture* Painter::Picture(const std::string& path, int w, int h, bool& missing, uint64_t* id, bool* opaque) {
  missing = false;
  if (reportedMissing_.count(path)) {
    missing = true;
    return nullptr;
  }
  const auto& file = PictureFile(path);
  if (!file) {
    // Image::SetSprite has logged the missing path already.
    reportedMissing_[path] = true;
    missing = true;
    return nullptr;
  }
  bool svg = file->extension() == ".svg";
  // Pixel pictures are scaled by the renderer; drawings are rasterised at the size drawn,
  // in steps of 4 px so a growing button does not rasterise every frame.
  if (!svg)
    w = h = 0;
  else if (w > 0 && h > 0) {
    w = PictureStep(w);
    h = PictureStep(h);
  }
  auto key = std::make_tuple(path, w, h);
  if (auto* e = pictures_.Find(key, frame_)) {
    if (id) *id = e->id;
    if (opaque) *opaque = e->opaque;
    return e->tex;
  }
  SDL_Surface* surf = nullptr;
  std::string why;
  bool solid = false;
  if (svg && w > 0 && h > 0) {
    if (listing_) {
      wanted_.push_back(key);
      return nullptr;
    }
    if (auto made = made_.find(key); made != made_.end()) {
      Made& m = *made->second;
      m.done.wait(false);
      if (m.texture) SDL_UnlockTexture(m.texture);
      if (m.intoTexture) {
        made_.erase(made);
        return KeepPicture(key, std::exchange(m.texture, nullptr), m.opaque, id, opaque);
      }
      if (m.texture) SDL_DestroyTexture(std::exchange(m.texture, nullptr));
      surf = std::exchange(m.surface, nullptr);
      why = std::move(m.why);
      solid = m.opaque;
      made_.erase(made);
    } else {
      surf = MakeDrawing(path, *file, w, h, why);
      solid = surf && Opaque(surf);
    }
  } else {
    auto bytes = ReadFile(*file, &why);
    // The header is judged before any decoder sees the file: a huge picture is refused, not decoded.
    if (bytes) why = PictureRefusal(*file, *bytes);
    if (bytes && why.empty()) {
      if (svg) {
        surf = RasteriseSvg(*bytes, w, h);
      } else if (SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()))) {
        surf = IMG_LoadTyped_RW(rw, 1, "PNG");
      }
      if (!surf) why = IMG_GetError();
    }
    solid = surf && Opaque(surf);
  }
  SDL_Texture* tex = surf ? TextureOf(surf) : nullptr;
  if (surf) SDL_FreeSurface(surf);
  if (!tex) {
    Log("resource: cannot read picture " + file->string() + ": " + (why.empty() ? SDL_GetError() : why));
    reportedMissing_[path] = true;
    missing = true;
    return nullptr;
  }
  return KeepPicture(key, tex, solid, id, opaque);
}

SDL_Texture* Painter::KeepPicture(const std::tuple<std::string, int, int>& key, SDL_Texture* tex, bool solid,
                                  uint64_t* id, bool* opaque) {
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  auto* e = pictures_.Put(key, tex, tw, th, nextTexId_++, frame_);
  e->opaque = solid;
  if (id) *id = e->id;
  if (opaque) *opaque = solid;
  return tex;
}

SDL_Texture* Painter::TextureOf(SDL_Surface* surf) {
  // A 32-bit picture with its own alpha is kept in its own format whichever way it is made; on the
  // software renderer as a streaming texture, whose pixels the painter can read where they lie.
  const Uint32 f = surf->format->format;
  if (!wholePixels_ || (f != SDL_PIXELFORMAT_ABGR8888 && f != SDL_PIXELFORMAT_ARGB8888) || SDL_HasColorKey(surf))
    return SDL_CreateTextureFromSurface(r_, surf);
  SDL_Texture* tex = SDL_CreateTexture(r_, f, SDL_TEXTUREACCESS_STREAMING, surf->w, surf->h);
  if (tex && SDL_UpdateTexture(tex, nullptr, surf->pixels, surf->pitch) != 0) {
    SDL_DestroyTexture(tex);
    tex = nullptr;
  }
  return tex ? tex : SDL_CreateTextureFromSurface(r_, surf);
}

SDL_Surface* Painter::MakeDrawing(const std::string& path, const std::filesystem::path& file, int w, int h,
                                  std::string& why) {
  auto bytes = ReadFile(file, &why);
  // The header is judged before any decoder sees the file: a huge drawing is refused, not drawn.
  if (bytes) why = PictureRefusal(file, *bytes);
  if (!bytes || !why.empty()) return nullptr;
  SDL_Surface* surf = nullptr;
  // Drawn at the size it was cooked at when the game was built: the pixels are in the build.
  if (!CookedDir().empty()) surf = ReadCooked(CookedFile(CookedDir(), path, w, h), DrawingHash(*bytes));
  if (!surf) surf = RasteriseSvg(*bytes, w, h);
  if (!surf) why = IMG_GetError();
  return surf;
}

void Painter::PrepareDrawings(Scene& scene) {
  scene.UpdateLayout();
  listing_ = true;
  wanted_.clear();
  for (auto* c : scene.root()->children()) CollectObject(c, 1.f);
  listing_ = false;
  ops_.clear();
  items_.clear();
  std::sort(wanted_.begin(), wanted_.end());
  wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
  if (wanted_.empty()) return;
  for (const auto& key : wanted_)
    if (const auto& file = PictureFile(std::get<0>(key))) {
      making_.push_back(std::make_unique<Made>());
      Made& m = *making_.back();
      m.key = key;
      m.file = *file;
      // The software renderer's textures can be written where they lie: a cooked drawing is read
      // into its own, made here as the threads may not make textures.
      if (!wholePixels_ || CookedDir().empty() ||
          !CookedSize(CookedFile(CookedDir(), std::get<0>(key), std::get<1>(key), std::get<2>(key)), m.texW, m.texH,
                      m.format))
        continue;
      m.texture = SDL_CreateTexture(r_, m.format, SDL_TEXTUREACCESS_STREAMING, m.texW, m.texH);
      if (m.texture && SDL_LockTexture(m.texture, nullptr, &m.pixels, &m.pitch) != 0) {
        SDL_DestroyTexture(m.texture);
        m.texture = nullptr;
      }
    }
  // The largest first: the frame is likely to wait for the last one done.
  std::stable_sort(making_.begin(), making_.end(), [](const auto& a, const auto& b) {
    return static_cast<long>(std::get<1>(a->key)) * std::get<2>(a->key) >
           static_cast<long>(std::get<1>(b->key)) * std::get<2>(b->key);
  });
  for (auto& m : making_) made_[m->key] = m.get();
  nextMade_ = 0;
  const size_t threads = std::min<size_t>({making_.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
  for (size_t k = 0; k < threads; ++k)
    makers_.emplace_back([this] {
      for (size_t k; (k = nextMade_++) < making_.size();) Make(*making_[k]);
    });
}

void Painter::Make(Made& m) {
  const std::string& path = std::get<0>(m.key);
  const int w = std::get<1>(m.key), h = std::get<2>(m.key);
  if (m.texture) {
    auto bytes = ReadFile(m.file, &m.why);
    if (bytes) m.why = PictureRefusal(m.file, *bytes);
    if (bytes && m.why.empty() &&
        ReadCookedInto(CookedFile(CookedDir(), path, w, h), DrawingHash(*bytes), m.texW, m.texH, m.format, m.pixels,
                       m.pitch)) {
      m.intoTexture = true;
      SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(m.pixels, m.texW, m.texH, 32, m.pitch, m.format);
      m.opaque = view && Opaque(view);
      if (view) SDL_FreeSurface(view);
    }
  }
  if (!m.intoTexture) {
    m.surface = MakeDrawing(path, m.file, w, h, m.why);
    m.opaque = m.surface && Opaque(m.surface);
  }
  m.done = true;
  m.done.notify_all();
}

void Painter::FinishDrawings() {
  for (auto& t : makers_) t.join();
  makers_.clear();
  for (auto& m : making_) {
    if (m->surface) SDL_FreeSurface(m->surface);
    if (m->texture) {
      SDL_UnlockTexture(m->texture);
      SDL_DestroyTexture(m->texture);
    }
  }
  making_.clear();
  made_.clear();
}

SDL_Texture* Painter::Glyphs(const std::string& s, int px, int style, bool latin, int& w, int& h, uint64_t& id) {
  auto key = std::make_tuple(s, px, style, latin);
  if (auto* e = glyphs_.Find(key, frame_)) {
    w = e->w;
    h = e->h;
    id = e->id;
    return e->tex;
  }
  TTF_Font* font = latin && latin_ ? latin_->Get(px, style) : fonts_.Get(px, style);
  SDL_Surface* surf = font ? TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
  SDL_Texture* tex = surf ? SDL_CreateTextureFromSurface(r_, surf) : nullptr;
  w = surf ? surf->w : 0;
  h = surf ? surf->h : 0;
  if (surf) SDL_FreeSurface(surf);
  if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  id = glyphs_.Put(key, tex, w, h, nextTexId_++, frame_)->id;
  return tex;
}

// ---- text layout ----------------------------------------------------------------

static void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

const Painter::TextLayout& Painter::Layout(Text& t, const std::string& layout, float pxPerUnit, float width) {
  const float drawn = t.drawnSize();
  auto key = std::make_tuple(layout, static_cast<int>(std::lround(pxPerUnit * 65536)),
                             static_cast<int>(std::lround(width * 64)), t.wrap,
                             static_cast<int>(std::lround(drawn * 64)) * 2 + (t.bold ? 1 : 0), LatinText());
  auto& slot = layouts_[key];
  if (slot) return *slot;  // the faces it names live as long as the painter
  slot = std::make_unique<TextLayout>();
  TextLayout& out = *slot;
  auto runs = ParseRichText(layout);
  std::vector<BreakGlyph> glyphs;
  std::vector<int> glyphRun;
  std::vector<bool> glyphLatin;
  for (size_t i = 0; i < runs.size(); ++i) {
    const TextRun& run = runs[i];
    TextLayout::Style st{};
    float size = run.size > 0 ? run.size : drawn;
    st.px = static_cast<int>(std::lround(size * pxPerUnit));
    st.style = ((t.bold || run.bold) ? TTF_STYLE_BOLD : 0) | (run.italic ? TTF_STYLE_ITALIC : 0);
    st.color = run.color;
    // None: too small to read (scaling in or out). Each face is set to this run's size until the next run's.
    TTF_Font* font = st.px >= 3 ? fonts_.Get(st.px, st.style) : nullptr;
    st.font = font != nullptr;
    st.ascent = font ? TTF_FontAscent(font) : 0;
    st.height = font ? TTF_FontHeight(font) : 0;
    st.latinPx = static_cast<int>(std::lround(size * kLatinScale * pxPerUnit));
    TTF_Font* latin = latin_ && st.px >= 3 && LatinText() ? latin_->Get(st.latinPx, st.style) : nullptr;
    st.latin = latin != nullptr;
    st.latinAscent = latin ? TTF_FontAscent(latin) : 0;
    st.latinHeight = latin ? TTF_FontHeight(latin) : 0;
    out.styles.push_back(st);
    for (uint32_t cp : DecodeUtf8(run.text)) {
      // English in the Latin face, but for a character it lacks and the Chinese ones.
      bool lat = latin && LatinFace(cp) && TTF_GlyphIsProvided32(latin, cp);
      TTF_Font* face = lat ? latin : font;
      int adv = 0;
      if (face && cp != '\n' && TTF_GlyphMetrics32(face, cp, nullptr, nullptr, nullptr, nullptr, &adv) != 0) adv = 0;
      glyphs.push_back({cp, static_cast<float>(adv)});
      glyphRun.push_back(static_cast<int>(i));
      glyphLatin.push_back(lat);
    }
  }
  if (glyphs.empty()) return out;
  std::vector<TextLine> lines = BreakLines(glyphs, width, t.wrap);
  // Line boxes follow the label's line spacing; a larger <size> run makes its line taller.
  const float basePx = drawn * pxPerUnit;
  for (const TextLine& ln : lines) {
    TextLayout::Line line{};
    line.width = ln.width;
    float px = basePx;
    for (size_t k = ln.begin; k < ln.end; ++k) px = std::max<float>(px, out.styles[glyphRun[k]].px);
    line.height = px * t.drawnLineSpacing();
    for (size_t k = ln.begin; k < ln.end; ++k) {
      const auto& st = out.styles[glyphRun[k]];
      if (glyphLatin[k] ? st.latin : st.font) {
        line.maxAscent = std::max(line.maxAscent, glyphLatin[k] ? st.latinAscent : st.ascent);
        line.maxHeight = std::max(line.maxHeight, glyphLatin[k] ? st.latinHeight : st.height);
      }
    }
    float x = 0;
    for (size_t k = ln.begin; k < ln.end;) {
      TextLayout::Piece piece{{}, k, k, glyphRun[k], glyphLatin[k], x, 0, {}};
      for (; piece.end < ln.end && glyphRun[piece.end] == piece.run && glyphLatin[piece.end] == piece.latin;
           ++piece.end) {
        AppendUtf8(piece.text, glyphs[piece.end].cp);
        piece.width += glyphs[piece.end].advance;
      }
      piece.codes.reserve(piece.end - piece.begin);
      for (size_t g = piece.begin; g < piece.end; ++g) piece.codes.push_back(glyphs[g].cp);
      x += piece.width;
      k = piece.end;
      line.pieces.push_back(std::move(piece));
    }
    out.total += line.height;
    out.widest = std::max(out.widest, line.width);
    out.lines.push_back(std::move(line));
  }
  return out;
}

void Painter::DrawText(Text& t, GameObject* o, const Frame& f, float alpha) {
  const std::string& content = t.text();
  if (content.empty()) return;
  uint8_t lr, lg, lb, la;
  Rgba(t.color, lr, lg, lb, la);
  float al = alpha * std::clamp(t.alpha(), 0.f, 1.f);
  if (al <= 0.f) return;
  float pxPerUnit = fit_.scale * std::fabs(o->WorldScale().y);

  const std::string& layoutText = t.layoutText();
  size_t visible = &layoutText == &content ? SIZE_MAX : VisibleLength(content);
  const TextLayout& lay = Layout(t, layoutText, pxPerUnit, f.w);
  if (lay.lines.empty()) return;
  if (labels_) labels_->push_back({o, lay.widest / fit_.scale, lay.total / fit_.scale});
  float y = f.y;
  if (t.valign == "middle")
    y = f.y + (f.h - lay.total) / 2;
  else if (t.valign == "bottom")
    y = f.y + f.h - lay.total;

  std::string part;
  for (const TextLayout::Line& ln : lay.lines) {
    float lx = f.x;
    if (t.align == "center")
      lx = f.x + (f.w - ln.width) / 2;
    else if (t.align == "right")
      lx = f.x + f.w - ln.width;
    float top = y + (ln.height - ln.maxHeight) / 2;
    for (const TextLayout::Piece& piece : ln.pieces) {
      if (piece.begin >= visible) break;
      const TextLayout::Style& st = lay.styles[piece.run];
      if (!st.font) continue;
      // A typewriter shows the start of a piece: only that start is set.
      const std::string* s = &piece.text;
      if (visible < piece.end) {
        part.clear();
        for (size_t g = piece.begin; g < visible; ++g) AppendUtf8(part, piece.codes[g - piece.begin]);
        s = &part;
      }
      uint8_t r = lr, g = lg, b = lb, a = la;
      if (!st.color.empty()) Rgba(st.color, r, g, b, a);
      int tw = 0, th = 0;
      uint64_t id = 0;
      const int ascent = piece.latin ? st.latinAscent : st.ascent;
      SDL_Texture* tex = Glyphs(*s, piece.latin ? st.latinPx : st.px, st.style, piece.latin, tw, th, id);
      if (tex) {
        SDL_FRect dst{lx + piece.x, top + (ln.maxAscent - ascent), static_cast<float>(tw), static_cast<float>(th)};
        Copy(tex, id, SDL_Color{r, g, b, ToByte(al * a / 255.f)}, nullptr, dst);
      }
    }
    y += ln.height;
  }
}

}  // namespace plat::sdl
