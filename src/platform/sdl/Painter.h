// Draws the scene's screen objects (pictures, labels, alpha groups) with an SDL renderer.
//
// The scene's canvas is scaled to fit the output and letterboxed when their shapes differ
// (backgrounds reach over the bars); pictures are rasterised at the size they are drawn and
// cached, labels are broken into lines by the engine's line breaker (LineBreak.h) with the
// font's real glyph metrics.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Math.h"

namespace plat {
class Scene;
class GameObject;
class Text;
class Image;

namespace sdl {

// The CJK font: `requested` (from --font) when given, else the installed locations (Noto Sans
// CJK, then WenQuanYi Micro Hei). Empty with `tried` filled when nothing is found.
std::string FindFont(const std::string& requested, std::vector<std::string>& tried);
// One line naming every path tried and --font.
std::string FontMissingMessage(const std::vector<std::string>& tried);
// FindFont, then proof that the file is a font with Chinese glyphs (it is opened once, which
// starts the font renderer). Empty with the message to print when there is none to use.
std::string PickFont(const std::string& requested, std::string& error);
// The bold file of a family beside its regular one ("NotoSansCJK-Regular.ttc" → "NotoSansCJK-Bold.ttc");
// empty when there is none.
std::string BoldCompanion(const std::string& regular);

// The face of a font file to use: the Simplified Chinese one where the file holds several (the
// Noto CJK collections put Japanese first, whose forms of some characters differ), else the first.
long ChineseFace(const std::string& path);

// Font faces opened per pixel size and style. Bold text uses the family's bold file when it has
// one (BoldCompanion), else the regular face emboldened by the renderer.
class Fonts {
 public:
  explicit Fonts(std::string path);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  TTF_Font* Get(int px, int style);  // nullptr when the file cannot be opened
  const std::string& boldPath() const { return boldPath_; }

 private:
  std::string path_, boldPath_;
  long index_ = 0, boldIndex_ = 0;
  std::map<std::pair<int, int>, TTF_Font*> faces_;
};

// The room a drawn label's text took, in design units: its widest line and all its lines.
struct DrawnLabel {
  GameObject* object;
  float width, height;
};

class Painter {
 public:
  Painter(SDL_Renderer* r, const std::string& fontPath);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Lays the scene out and draws it over the whole output (outW x outH pixels).
  void Draw(Scene& scene, int outW, int outH);
  // A digest of everything that shows (rects, alpha, pictures, texts): equal digests draw
  // the same frame, so animations of hidden objects cost no redraw.
  static uint64_t Signature(Scene& scene);
  // A point in output pixels as a design point (y up); valid after Draw or Fit.
  Vec2 ToDesign(float px, float py) const;
  // Places a canvas of this size on an output of outW x outH pixels.
  void Fit(Vec2 canvas, int outW, int outH);
  // Every label drawn from now on is added to `out` (null stops it).
  void ReportLabels(std::vector<DrawnLabel>* out) { labels_ = out; }

 private:
  struct Frame {
    float x = 0, y = 0, w = 0, h = 0;  // output pixels, y down
  };
  Frame ToScreen(const Rect& r) const;
  Frame Bleed(const Rect& r, Frame f) const;
  void DrawObject(GameObject* o, float groupAlpha);
  void DrawImage(Image& img, const Frame& f, float alpha);
  // A nine-slice frame or a tiled strip; false when the picture cannot be drawn that way.
  bool DrawSliced(Image& img, const SDL_FRect& dst, SDL_Color tint);
  bool DrawTiled(Image& img, const SDL_FRect& dst, SDL_Color tint);
  void DrawText(Text& t, GameObject* o, const Frame& f, float alpha);
  void DrawPlaceholder(const Frame& f, float alpha);
  void DrawFocusRing(const Frame& f);
  void Fill(const SDL_FRect& box, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  SDL_Texture* Picture(const std::string& path, int w, int h, bool& missing);
  // Size of a picture as drawn by its artist (the drawing's own size, the image's pixels).
  bool NaturalSize(const std::string& path, float& w, float& h, bool& missing);
  SDL_Texture* Glyphs(const std::string& s, int px, int style, int& w, int& h);

  SDL_Renderer* r_;
  Fonts fonts_;
  CanvasFit fit_;
  SDL_Rect canvasClip_{0, 0, 0, 0};
  std::vector<DrawnLabel>* labels_ = nullptr;

  // Least recently used caches: most recent at the front of the list.
  template <class Key> struct Cache {
    struct Entry {
      Key key;
      SDL_Texture* tex;
      int w, h;
    };
    std::list<Entry> items;
    std::map<Key, typename std::list<Entry>::iterator> index;
    size_t limit;
    explicit Cache(size_t l) : limit(l) {}
    ~Cache() { Clear(); }
    Entry* Find(const Key& k);
    void Put(const Key& k, SDL_Texture* t, int w, int h);
    void Clear();
  };
  Cache<std::tuple<std::string, int, int>> pictures_{192};
  Cache<std::tuple<std::string, int, int>> glyphs_{768};
  std::map<std::string, bool> reportedMissing_;
  std::map<std::string, std::pair<float, float>> natural_;
};

}  // namespace sdl
}  // namespace plat
