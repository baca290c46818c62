// Draws the scene's screen objects (pictures, labels, alpha groups) with an SDL renderer.
//
// The scene's canvas is scaled to fit the output and letterboxed when their shapes differ
// (backgrounds reach over the bars); pictures are rasterised at the size they are drawn and
// cached, labels are broken into lines by the engine's line breaker (LineBreak.h) with the
// font's real glyph metrics.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
// The Latin face English is set in: EB Garamond (fonts-ebgaramond), a book face that suits the
// paper; empty when it is not installed (the Chinese face's Latin letters are used then).
std::string FindLatinFont();

// The bold file of a family beside its regular one ("NotoSansCJK-Regular.ttc" → "NotoSansCJK-Bold.ttc");
// empty when there is none.
std::string BoldCompanion(const std::string& regular);

// The face of a font file to use: the Simplified Chinese one where the file holds several (the
// Noto CJK collections put Japanese first, whose forms of some characters differ), else the first.
long ChineseFace(const std::string& path);

// A face of a font file at a pixel size, read from the file mapped into memory once per run.
TTF_Font* OpenFont(const std::string& path, int px, long face);

// The game's font at every pixel size and style. Bold text uses the family's bold file when it
// has one (BoldCompanion), else the regular face emboldened by the renderer. Each file is opened
// once and set to the size and style asked for: the font renderer's hinter studies a face before
// its first glyph (a walk over every character the font has), and a face per size did that again
// for each size. A face set to a size draws exactly what a face opened at that size draws.
class Fonts {
 public:
  explicit Fonts(std::string path);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  // The face set to this size and style, until the next Get; nullptr when the file cannot be opened.
  TTF_Font* Get(int px, int style);
  const std::string& boldPath() const { return boldPath_; }

 private:
  struct Face {
    TTF_Font* font = nullptr;
    bool tried = false;
    int px = 0, style = 0;
  };
  std::string path_, boldPath_;
  long index_ = 0, boldIndex_ = 0;
  Face regular_, bold_;
};

// Copies w x h ARGB8888 pixels (`src`, `srcPitch` bytes a row) over `dst` (ARGB8888 or RGB888)
// with its top left at `at`, only within `clip`, tinted and faded by `mod`: the pixels SDL's
// software blitter makes for a blended copy with a colour or alpha modulation, in a loop the
// compiler can vectorise. False (nothing done) for another destination format.
bool BlendModulated(const uint32_t* src, int srcPitch, int w, int h, SDL_Surface* dst, SDL_Point at,
                    const SDL_Rect& clip, SDL_Color mod);

// The room a drawn label's text took, in design units: its widest line and all its lines.
struct DrawnLabel {
  GameObject* object;
  float width, height;
};

// Draws a frame as a list of drawing steps, one group per screen object, and keeps the last
// frame's list: Update compares the two and paints only the areas whose steps changed (an
// object appearing, leaving, moving or fading), over the frame already on the output, and
// nothing at all when no step changed. Every changed area is painted from scratch, so the
// output always holds the whole scene as it stands.
class Painter {
 public:
  Painter(SDL_Renderer* r, const std::string& fontPath);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Lays the scene out and draws it over the whole output (outW x outH pixels).
  void Draw(Scene& scene, int outW, int outH);
  // Lays the scene out and paints what changed since the last Draw or Update on this output;
  // false when nothing did (the output is then left as it is). Needs an output that keeps its
  // pixels between frames: a surface or the software renderer's window, else call
  // KeepFrameInLayer first.
  bool Update(Scene& scene, int outW, int outH);
  // The next Update draws the whole frame (the output lost its pixels: a resize, an expose).
  void Invalidate() { whole_ = true; }
  // Frames are kept in a texture of the output's size and copied to the output whole after
  // every Update that painted (for renderers whose output loses its pixels on present).
  void KeepFrameInLayer(bool on) { layered_ = on; }
  // The surface a software renderer draws into (the window's, or the one it was made on):
  // while painting in parts, tinted or fading copies are blended into it by the painter itself
  // (BlendModulated), which SDL does pixel by pixel in a general loop. Null: SDL does them all.
  void PaintInto(SDL_Surface* s) { into_ = s; }
  // The areas the last Draw or Update painted, output pixels.
  const std::vector<SDL_Rect>& painted() const { return painted_; }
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
  // One drawing step, output pixels. Steps compare equal when they paint the same pixels.
  struct Op {
    enum class Kind : uint8_t { Copy, Fill, Line, Outline };
    Kind kind = Kind::Copy;
    bool clipped = true;  // kept inside the canvas (else it reaches over the bars)
    bool wholeSource = true;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Color color{255, 255, 255, 255};  // a copy's tint and alpha; a fill's or a line's colour
    SDL_Texture* tex = nullptr;
    uint64_t texId = 0;  // which texture, as the caches number them (addresses are reused)
    SDL_Rect src{0, 0, 0, 0};
    SDL_FRect dst{0, 0, 0, 0};  // a line: from (x, y) to (w, h)
    bool operator==(const Op& o) const;
  };
  // The steps of one screen object (null: the keyboard's focus ring), [begin, end) in ops.
  struct Item {
    const GameObject* object;
    uint32_t begin, end;
  };
  // A label's lines as the font measures them, kept per text, size and width.
  struct TextLayout;

  Frame ToScreen(const Rect& r) const;
  Frame Bleed(const Rect& r, Frame f) const;
  // The frame's steps into ops_ and items_.
  void Collect(Scene& scene, int outW, int outH);
  void CollectObject(GameObject* o, float groupAlpha);
  void DrawImage(Image& img, const Frame& f, float alpha);
  // A nine-slice frame or a tiled strip; false when the picture cannot be drawn that way.
  bool DrawSliced(Image& img, const SDL_FRect& dst, SDL_Color tint);
  bool DrawTiled(Image& img, const SDL_FRect& dst, SDL_Color tint);
  void DrawText(Text& t, GameObject* o, const Frame& f, float alpha);
  const TextLayout& Layout(Text& t, const std::string& layout, float pxPerUnit, float width);
  void DrawPlaceholder(const Frame& f, float alpha);
  void DrawFocusRing(const Frame& f);
  void Fill(const SDL_FRect& box, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void Copy(SDL_Texture* tex, uint64_t id, SDL_Color tint, const SDL_Rect* src, const SDL_FRect& dst,
            bool opaque = false);
  void Push(Op op);
  // The pixels a step may touch (clipped to the output and, for clipped steps, the canvas).
  SDL_Rect Bounds(const Op& op) const;
  // Paints the steps over these areas (each cleared first), into the layer when there is one.
  // With `changed` (one flag per step of the frame: its object's steps changed), the steps
  // under the first changed one in an area come from that area's kept under-layer when they
  // are the steps it was painted from.
  void Paint(const std::vector<SDL_Rect>& areas, const std::vector<char>* changed = nullptr);
  // Paints one area whose changed steps start at `first`, through its under-layer.
  void PaintOver(const SDL_Rect& area, size_t first);
  void Replay(const Op& op, const SDL_Rect& area);
  SDL_Texture* Scaled(const Op& op, uint64_t* id);
  // A 1:1 blended copy with a tint or a fade done by BlendModulated into into_; false when it
  // is not such a copy or there is no surface to paint into.
  bool BlendDirect(const Op& op, SDL_Texture* tex, uint64_t id, const SDL_Rect* src, const SDL_Rect& clip);
  // A texture's pixels (ARGB8888), read back once and kept while it is used.
  struct Pixels {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    uint64_t frame = 0;
  };
  const Pixels* SourcePixels(SDL_Texture* tex, uint64_t id);
  void EndFrame();
  SDL_Texture* Picture(const std::string& path, int w, int h, bool& missing, uint64_t* id = nullptr,
                       bool* opaque = nullptr);
  // A picture's new texture into the cache, under `key`.
  SDL_Texture* KeepPicture(const std::tuple<std::string, int, int>& key, SDL_Texture* tex, bool solid, uint64_t* id,
                           bool* opaque);
  // Size of a picture as drawn by its artist (the drawing's own size, the image's pixels).
  bool NaturalSize(const std::string& path, float& w, float& h, bool& missing);
  SDL_Texture* Glyphs(const std::string& s, int px, int style, bool latin, int& w, int& h, uint64_t& id);
  // The file of a picture path, looked up once.
  const std::optional<std::filesystem::path>& PictureFile(const std::string& path);

  SDL_Renderer* r_;
  Fonts fonts_;
  std::unique_ptr<Fonts> latin_;  // the Latin face, when there is one
  CanvasFit fit_;
  int outW_ = 0, outH_ = 0;
  SDL_Rect canvasClip_{0, 0, 0, 0};
  std::vector<DrawnLabel>* labels_ = nullptr;
  std::vector<Op> ops_, lastOps_;
  std::vector<Item> items_, lastItems_;
  std::vector<SDL_Rect> painted_;
  // The pixels of an area as the steps under an animated object paint them (the software
  // renderer only): the object's next frame is one copy of them and the object itself.
  struct UnderLayer {
    std::vector<Op> steps;
    SDL_Texture* tex = nullptr;
    uint64_t used = 0;
  };
  std::map<std::tuple<int, int, int, int>, UnderLayer> under_;
  std::vector<Op> underSteps_;
  std::vector<char> changed_;
  uint64_t underClock_ = 0;
  Uint32 underFormat_ = SDL_PIXELFORMAT_ARGB8888;
  void DropUnderLayers();
  CanvasFit lastFit_;
  int lastW_ = -1, lastH_ = -1;
  bool whole_ = true, layered_ = false;
  bool clipped_ = true;       // the steps being made stay inside the canvas
  bool wholePixels_ = false;  // the renderer draws whole pixels (the software one)
  bool scaleOnce_ = false;    // scaled copies come from Scaled (painting in parts)
  SDL_Texture* layer_ = nullptr;
  SDL_Surface* into_ = nullptr;
  std::unordered_map<uint64_t, Pixels> pixels_;
  int layerW_ = 0, layerH_ = 0;
  uint64_t frame_ = 0, nextTexId_ = 1;

  // Least recently used caches: most recent at the front of the list. A texture the frame
  // being built uses stays until the frame is painted: eviction waits for Trim.
  template <class Key> struct Cache {
    struct Entry {
      Key key;
      SDL_Texture* tex;
      int w, h;
      uint64_t id, frame;
      bool opaque = false;
    };
    std::list<Entry> items;
    std::map<Key, typename std::list<Entry>::iterator> index;
    size_t limit;
    explicit Cache(size_t l) : limit(l) {}
    ~Cache() { Clear(); }
    Entry* Find(const Key& k, uint64_t frame);
    Entry* Put(const Key& k, SDL_Texture* t, int w, int h, uint64_t id, uint64_t frame);
    void Trim(uint64_t frame);
    void Clear();
  };
  Cache<std::tuple<std::string, int, int>> pictures_{192};
  Cache<std::tuple<std::string, int, int, bool>> glyphs_{768};
  // Scaled copies of textures for the software renderer: texture, source rect, size.
  Cache<std::tuple<uint64_t, int, int, int, int, int, int>> scaled_{128};
  std::map<std::string, bool> reportedMissing_;
  std::map<std::string, std::pair<float, float>> natural_;
  std::unordered_map<std::string, std::optional<std::filesystem::path>> files_;
  std::map<std::tuple<std::string, int, int, bool, int, bool>, std::unique_ptr<TextLayout>> layouts_;

  // A drawing read from its cooked pixels or rasterised beside the frame that draws it: a whole
  // frame first walks the tree for the drawings it lacks, has them made on other threads, and builds
  // its steps meanwhile, waiting for a drawing only where it comes to draw it.
  struct Made {
    std::tuple<std::string, int, int> key;
    std::filesystem::path file;
    SDL_Surface* surface = nullptr;  // null: could not be drawn, for `why`
    std::string why;
    bool opaque = false;
    // A cooked drawing is read straight into a texture made for it before the threads start
    // (the software renderer's textures are memory of their own: locked, they are that memory),
    // so the frame does not copy it again; `intoTexture` once it holds the drawing.
    SDL_Texture* texture = nullptr;
    void* pixels = nullptr;
    int pitch = 0, texW = 0, texH = 0;
    uint32_t format = 0;
    bool intoTexture = false;
    std::atomic<bool> done{false};
  };
  // Makes one drawing on a maker thread: into its texture when it has one and the cooked pixels
  // are there, else as a surface.
  static void Make(Made& m);
  void PrepareDrawings(Scene& scene);
  // Waits for the threads making drawings and frees what no step took.
  void FinishDrawings();
  // The surface of a drawing at its drawn size (w, h > 0); null with `why` when it cannot be drawn.
  static SDL_Surface* MakeDrawing(const std::string& path, const std::filesystem::path& file, int w, int h,
                                  std::string& why);
  // A texture for a picture's pixels (streaming, in the surface's own format, on the software renderer).
  SDL_Texture* TextureOf(SDL_Surface* surf);

  // The linear stretches of a whole frame's scaled copies, made on other threads (the software
  // renderer painting into into_); stretchOf_ has the one of each step, or -1 (empty: none).
  struct Stretch {
    const void* pixels = nullptr;  // the texture's, in its format
    int pitch = 0, texW = 0, texH = 0;
    uint32_t format = 0;
    SDL_Rect src{0, 0, 0, 0};
    int w = 0, h = 0;
    int uses = 0;                // steps that still copy it
    SDL_Surface* out = nullptr;  // null: it could not be made
    std::atomic<bool> done{false};
  };
  void PrepareStretches();
  // Copies a step through its stretch; false when it has none or the renderer must copy it.
  bool CopyStretched(const Op& op, int which, const SDL_Rect& clip);
  void FinishStretches();
  std::vector<std::unique_ptr<Stretch>> stretches_;
  std::vector<int> stretchOf_;
  // Draw paints into into_ itself: scaled copies through their stretches, tinted or fading ones
  // through BlendDirect.
  bool paintDirect_ = false;
  std::atomic<size_t> nextStretch_{0};
  std::vector<std::thread> stretchers_;

  bool listing_ = false;  // Picture only lists the drawings a frame lacks
  std::vector<std::tuple<std::string, int, int>> wanted_;
  std::vector<std::unique_ptr<Made>> making_;  // largest first, the order the threads take them in
  std::atomic<size_t> nextMade_{0};
  std::vector<std::thread> makers_;
  std::map<std::tuple<std::string, int, int>, Made*> made_;  // the ones no step took yet
};

}  // namespace sdl
}  // namespace plat
