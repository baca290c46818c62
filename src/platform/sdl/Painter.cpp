// Drawing the scene with an SDL renderer: pictures, labels with rich text, alpha groups, letterboxing.
#include "platform/sdl/Painter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/LineBreak.h"
#include "platform/Log.h"
#include "platform/PictureFile.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/UI.h"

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
  TTF_Font* f = TTF_OpenFontIndex(font.c_str(), 16, 0);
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
  TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 12, 0);
  if (!f) return found = 0;
  long faces = TTF_FontFaces(f);
  TTF_CloseFont(f);
  for (long i = 0; i < faces && faces > 1; ++i) {
    TTF_Font* face = TTF_OpenFontIndex(path.c_str(), 12, i);
    if (!face) continue;
    const char* family = TTF_FontFaceFamilyName(face);
    bool sc = family && std::string(family).ends_with(" SC");
    TTF_CloseFont(face);
    if (sc) return found = i;
  }
  return found = 0;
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
  for (auto& [k, f] : faces_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* Fonts::Get(int px, int style) {
  auto key = std::make_pair(px, style);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  // Bold text takes the bold file when there is one, drawn as it is; only without it does the
  // renderer thicken the regular strokes (which fills the small counters of dense characters).
  bool realBold = (style & TTF_STYLE_BOLD) && !boldPath_.empty();
  const std::string& file = realBold ? boldPath_ : path_;
  TTF_Font* f = TTF_OpenFontIndex(file.c_str(), px, realBold ? boldIndex_ : index_);
  if (!f) {
    static bool told = false;
    if (!told) Log("font: cannot open " + file + ": " + TTF_GetError());
    told = true;
  } else {
    TTF_SetFontStyle(f, realBold ? style & ~TTF_STYLE_BOLD : style);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  faces_[key] = f;
  return f;
}

// ---- caches ---------------------------------------------------------------------

template <class Key> typename Painter::Cache<Key>::Entry* Painter::Cache<Key>::Find(const Key& k) {
  auto it = index.find(k);
  if (it == index.end()) return nullptr;
  items.splice(items.begin(), items, it->second);
  return &*it->second;
}

template <class Key> void Painter::Cache<Key>::Put(const Key& k, SDL_Texture* t, int w, int h) {
  items.push_front({k, t, w, h});
  index[k] = items.begin();
  while (items.size() > limit) {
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

Painter::Painter(SDL_Renderer* r, const std::string& fontPath) : r_(r), fonts_(fontPath) {}
Painter::~Painter() = default;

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

void Painter::Draw(Scene& scene, int outW, int outH) {
  Fit(scene.canvas().size, outW, outH);
  scene.UpdateLayout();
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderClear(r_);
  canvasClip_ = {static_cast<int>(std::lround(fit_.origin.x)), static_cast<int>(std::lround(fit_.origin.y)),
                 static_cast<int>(std::lround(fit_.size.x * fit_.scale)),
                 static_cast<int>(std::lround(fit_.size.y * fit_.scale))};
  SDL_RenderSetClipRect(r_, &canvasClip_);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  for (auto* c : scene.root()->children()) DrawObject(c, 1.f);
  if (GameObject* f = scene.Focused()) DrawFocusRing(ToScreen(f->WorldRect()));
  SDL_RenderSetClipRect(r_, nullptr);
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

namespace {
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T> void Add(const T& v) { Bytes(&v, sizeof v); }
  void Add(const std::string& s) {
    Bytes(s.data(), s.size());
    Add(s.size());
  }
};

void DigestObject(GameObject* o, float groupAlpha, Digest& d) {
  if (!o->activeSelf() || o->pendingDestroy()) return;
  Vec3 s = o->localScale();
  if (s.x == 0 || s.y == 0) return;
  if (auto* g = o->GetComponent<CanvasGroup>()) groupAlpha *= std::clamp(g->alpha(), 0.f, 1.f);
  if (groupAlpha <= 0.f) return;
  auto* img = o->GetComponent<Image>();
  auto* txt = o->GetComponent<Text>();
  if (img || txt) {
    Rect r = o->WorldRect();
    d.Add(reinterpret_cast<uintptr_t>(o));  // which object, by identity
    d.Add(r);
    d.Add(groupAlpha);
  }
  if (img) {
    d.Add(img->sprite());
    d.Add(img->color);
    d.Add(img->alpha());
    d.Add(img->preserveAspect);
    for (float v : img->border) d.Add(v);
    d.Add(img->borderScale);
    d.Add(img->tileHeight);
  }
  if (txt) {
    d.Add(txt->text());
    d.Add(txt->color);
    d.Add(txt->alpha());
    d.Add(txt->drawnSize());
    d.Add(txt->align);
    d.Add(txt->valign);
    d.Add(txt->bold);
    d.Add(txt->wrap);
    d.Add(txt->lineSpacing);
  }
  for (auto* c : o->children()) DigestObject(c, groupAlpha, d);
}
}  // namespace

uint64_t Painter::Signature(Scene& scene) {
  scene.UpdateLayout();
  Digest d;
  for (auto* c : scene.root()->children()) DigestObject(c, 1.f, d);
  d.Add(reinterpret_cast<uintptr_t>(scene.Focused()));  // the ring's object, by identity
  return d.h;
}

void Painter::DrawObject(GameObject* o, float groupAlpha) {
  if (!o->activeSelf() || o->pendingDestroy()) return;
  Vec3 s = o->localScale();
  if (s.x == 0 || s.y == 0) return;
  if (auto* g = o->GetComponent<CanvasGroup>()) groupAlpha *= std::clamp(g->alpha(), 0.f, 1.f);
  if (groupAlpha <= 0.f) return;  // nothing below can show
  Rect rect = o->WorldRect();
  Frame f = ToScreen(rect);
  if (auto* img = o->GetComponent<Image>()) {
    Frame b = img->preserveAspect || rect.w < 0 || rect.h < 0 ? f : Bleed(rect, f);
    const bool bleeds = b.x != f.x || b.y != f.y || b.w != f.w || b.h != f.h;
    if (bleeds) SDL_RenderSetClipRect(r_, nullptr);
    DrawImage(*img, b, groupAlpha);
    if (bleeds) SDL_RenderSetClipRect(r_, &canvasClip_);
  }
  if (auto* t = o->GetComponent<Text>()) DrawText(*t, o, f, groupAlpha);
  for (auto* c : o->children()) DrawObject(c, groupAlpha);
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
  SDL_Texture* tex =
      missing ? nullptr
              : Picture(img.sprite(), static_cast<int>(std::ceil(dst.w)), static_cast<int>(std::ceil(dst.h)), missing);
  if (!tex) {
    DrawPlaceholder(f, al);
    return;
  }
  SDL_SetTextureColorMod(tex, r, g, b);
  SDL_SetTextureAlphaMod(tex, ToByte(al));
  SDL_RenderCopyF(r_, tex, nullptr, &dst);
}

static void Blit(SDL_Renderer* r, SDL_Texture* tex, SDL_Color tint, const SDL_Rect& src, const SDL_FRect& dst) {
  if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
  SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex, tint.a);
  SDL_RenderCopyF(r, tex, &src, &dst);
}

bool Painter::DrawSliced(Image& img, const SDL_FRect& dst, SDL_Color tint) {
  bool missing = false;
  float nw = 0, nh = 0;
  if (!NaturalSize(img.sprite(), nw, nh, missing)) return false;
  // One rasterisation at the drawn size of the edges; the nine pieces are cut from it.
  float k = fit_.scale * std::max(0.f, img.borderScale);
  SDL_Texture* tex =
      Picture(img.sprite(), static_cast<int>(std::ceil(nw * k)), static_cast<int>(std::ceil(nh * k)), missing);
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
    for (int i = 0; i < 3; ++i)
      Blit(r_, tex, tint, SDL_Rect{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]},
           SDL_FRect{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
  return true;
}

bool Painter::DrawTiled(Image& img, const SDL_FRect& dst, SDL_Color tint) {
  bool missing = false;
  float step = img.tileHeight * fit_.scale;
  if (step < 1.f) return false;
  SDL_Texture* tex =
      Picture(img.sprite(), static_cast<int>(std::ceil(dst.w)), static_cast<int>(std::ceil(step)), missing);
  if (!tex) return false;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  const float bottom = dst.y + dst.h;
  for (float y = dst.y; y < bottom - 0.01f; y += step) {
    float top = std::round(y), end = std::round(std::min(y + step, bottom));
    int rows = std::clamp(static_cast<int>(std::lround((end - top) / step * th)), 1, th);
    Blit(r_, tex, tint, SDL_Rect{0, 0, tw, rows}, SDL_FRect{dst.x, top, dst.w, end - top});
  }
  return true;
}

void Painter::DrawPlaceholder(const Frame& f, float alpha) {
  // A hatched box, so a missing picture is seen without stopping the game.
  uint8_t a = ToByte(alpha);
  SDL_FRect box{f.x, f.y, f.w, f.h};
  Fill(box, 214, 206, 190, a);
  SDL_SetRenderDrawColor(r_, 150, 60, 140, a);
  const float step = std::max(12.f, 18.f * fit_.scale);
  for (float k = step; k < f.w + f.h; k += step) {
    float t0 = std::max(0.f, k - f.w), t1 = std::min(f.h, k);
    if (t1 <= t0) continue;
    SDL_RenderDrawLineF(r_, f.x + k - t0, f.y + t0, f.x + k - t1, f.y + t1);
  }
  SDL_RenderDrawRectF(r_, &box);
}

void Painter::Fill(const SDL_FRect& box, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Opaque fills skip blending: the software renderer then just writes the pixels.
  SDL_SetRenderDrawBlendMode(r_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r_, r, g, b, a);
  SDL_RenderFillRectF(r_, &box);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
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
}  // namespace

bool Painter::NaturalSize(const std::string& path, float& w, float& h, bool& missing) {
  missing = false;
  auto it = natural_.find(path);
  if (it == natural_.end()) {
    std::pair<float, float> size{0, 0};
    auto file = reportedMissing_.count(path) ? std::nullopt : Resources::Resolve(path, Resources::PictureExts());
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

SDL_Texture* Painter::Picture(const std::string& path, int w, int h, bool& missing) {
  missing = false;
  if (reportedMissing_.count(path)) {
    missing = true;
    return nullptr;
  }
  auto file = Resources::Resolve(path, Resources::PictureExts());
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
    w = (w + 3) / 4 * 4;
    h = (h + 3) / 4 * 4;
  }
  auto key = std::make_tuple(path, w, h);
  if (auto* e = pictures_.Find(key)) return e->tex;
  SDL_Surface* surf = nullptr;
  std::string why;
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
  SDL_Texture* tex = surf ? SDL_CreateTextureFromSurface(r_, surf) : nullptr;
  if (surf) SDL_FreeSurface(surf);
  if (!tex) {
    Log("resource: cannot read picture " + file->string() + ": " + (why.empty() ? SDL_GetError() : why));
    reportedMissing_[path] = true;
    missing = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  pictures_.Put(key, tex, tw, th);
  return tex;
}

SDL_Texture* Painter::Glyphs(const std::string& s, int px, int style, int& w, int& h) {
  auto key = std::make_tuple(s, px, style);
  if (auto* e = glyphs_.Find(key)) {
    w = e->w;
    h = e->h;
    return e->tex;
  }
  TTF_Font* font = fonts_.Get(px, style);
  SDL_Surface* surf = font ? TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
  SDL_Texture* tex = surf ? SDL_CreateTextureFromSurface(r_, surf) : nullptr;
  w = surf ? surf->w : 0;
  h = surf ? surf->h : 0;
  if (surf) SDL_FreeSurface(surf);
  if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  glyphs_.Put(key, tex, w, h);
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

namespace {
struct RunStyle {
  int px;
  int style;
  uint8_t r, g, b, a;
  TTF_Font* font;
};
}  // namespace

void Painter::DrawText(Text& t, GameObject* o, const Frame& f, float alpha) {
  const std::string& content = t.text();
  if (content.empty()) return;
  uint8_t lr, lg, lb, la;
  Rgba(t.color, lr, lg, lb, la);
  float al = alpha * std::clamp(t.alpha(), 0.f, 1.f);
  if (al <= 0.f) return;
  float pxPerUnit = fit_.scale * std::fabs(o->WorldScale().y);

  const std::string& layout = t.layoutText();
  size_t visible = &layout == &content ? SIZE_MAX : VisibleLength(content);

  auto runs = ParseRichText(layout);
  std::vector<RunStyle> styles;
  std::vector<BreakGlyph> glyphs;
  std::vector<int> glyphRun;
  for (size_t i = 0; i < runs.size(); ++i) {
    const TextRun& run = runs[i];
    RunStyle st{};
    float size = run.size > 0 ? run.size : t.drawnSize();
    st.px = static_cast<int>(std::lround(size * pxPerUnit));
    st.style = ((t.bold || run.bold) ? TTF_STYLE_BOLD : 0) | (run.italic ? TTF_STYLE_ITALIC : 0);
    st.r = lr, st.g = lg, st.b = lb, st.a = la;
    if (!run.color.empty()) Rgba(run.color, st.r, st.g, st.b, st.a);
    st.font = st.px >= 3 ? fonts_.Get(st.px, st.style) : nullptr;  // none: too small to read (scaling in or out)
    styles.push_back(st);
    for (uint32_t cp : DecodeUtf8(run.text)) {
      int adv = 0;
      if (st.font && cp != '\n' && TTF_GlyphMetrics32(st.font, cp, nullptr, nullptr, nullptr, nullptr, &adv) != 0)
        adv = 0;
      glyphs.push_back({cp, static_cast<float>(adv)});
      glyphRun.push_back(static_cast<int>(i));
    }
  }
  if (glyphs.empty()) return;
  std::vector<TextLine> lines = BreakLines(glyphs, f.w, t.wrap);

  // Line boxes follow the label's line spacing; a larger <size> run makes its line taller.
  float basePx = t.drawnSize() * pxPerUnit;
  std::vector<float> heights(lines.size());
  float total = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    float px = basePx;
    for (size_t k = lines[li].begin; k < lines[li].end; ++k) px = std::max<float>(px, styles[glyphRun[k]].px);
    heights[li] = px * t.lineSpacing;
    total += heights[li];
  }
  if (labels_) {
    float widest = 0;
    for (auto& ln : lines) widest = std::max(widest, ln.width);
    labels_->push_back({o, widest / fit_.scale, total / fit_.scale});
  }
  float y = f.y;
  if (t.valign == "middle")
    y = f.y + (f.h - total) / 2;
  else if (t.valign == "bottom")
    y = f.y + f.h - total;

  for (size_t li = 0; li < lines.size(); ++li) {
    const TextLine& ln = lines[li];
    size_t lineEnd = std::min(ln.end, visible);
    float lx = f.x;
    if (t.align == "center")
      lx = f.x + (f.w - ln.width) / 2;
    else if (t.align == "right")
      lx = f.x + f.w - ln.width;
    int maxAscent = 0, maxHeight = 0;
    for (size_t k = ln.begin; k < ln.end; ++k) {
      if (TTF_Font* fnt = styles[glyphRun[k]].font) {
        maxAscent = std::max(maxAscent, TTF_FontAscent(fnt));
        maxHeight = std::max(maxHeight, TTF_FontHeight(fnt));
      }
    }
    float top = y + (heights[li] - maxHeight) / 2;
    size_t k = ln.begin;
    while (k < lineEnd) {
      int run = glyphRun[k];
      std::string piece;
      float pieceW = 0;
      size_t e = k;
      for (; e < lineEnd && glyphRun[e] == run; ++e) {
        AppendUtf8(piece, glyphs[e].cp);
        pieceW += glyphs[e].advance;
      }
      const RunStyle& st = styles[run];
      int tw = 0, th = 0;
      SDL_Texture* tex = st.font ? Glyphs(piece, st.px, st.style, tw, th) : nullptr;
      if (tex) {
        SDL_SetTextureColorMod(tex, st.r, st.g, st.b);
        SDL_SetTextureAlphaMod(tex, ToByte(al * st.a / 255.f));
        SDL_FRect dst{lx, top + (maxAscent - TTF_FontAscent(st.font)), static_cast<float>(tw), static_cast<float>(th)};
        SDL_RenderCopyF(r_, tex, nullptr, &dst);
      }
      lx += pieceW;
      k = e;
    }
    y += heights[li];
  }
}

}  // namespace plat::sdl
