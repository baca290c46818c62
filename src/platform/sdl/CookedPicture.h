// Drawings rasterised when the game is built, at their natural size, so the first frame that shows
// one at that size copies pixels instead of rasterising it (a full-screen background is most of a
// cold start's work). The SVG stays the source: a cooked picture is used only while its file holds
// the hash of the very drawing being shown, at the very size asked for; else the drawing is rasterised.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace plat::sdl {

// The drawing rasterised at w x h (its proportions kept, as SDL_image does), full-screen ones in
// bands on several threads. Null when SDL_image cannot read it.
SDL_Surface* RasteriseSvg(const std::string& text, int w, int h);

// The size a drawing is rasterised at when it is drawn w x h: whole steps of 4 px, so a button that
// grows does not rasterise every frame. Sizes of 0 stay 0 (the natural size).
inline int PictureStep(int v) { return v > 0 ? (v + 3) / 4 * 4 : v; }

// The hash a cooked picture keeps of its drawing (FNV-1a, 64 bits, over the file's bytes).
uint64_t DrawingHash(std::string_view bytes);

// Where the cooked copy of a picture (a resource path such as "Sprites/ui/paper_bg") drawn w x h lives.
std::filesystem::path CookedFile(const std::filesystem::path& dir, const std::string& resPath, int w, int h);

// Writes the surface (32 bits a pixel) with the drawing's hash; false with the reason when it cannot.
bool WriteCooked(const std::filesystem::path& file, SDL_Surface* s, uint64_t hash, std::string& err);

// The cooked picture in `file` when it holds the drawing with this hash; null when there is none,
// it was cooked from another drawing, or it is damaged.
SDL_Surface* ReadCooked(const std::filesystem::path& file, uint64_t hash);

// The size and pixel format the cooked picture in `file` says it holds; false when it is none.
bool CookedSize(const std::filesystem::path& file, int& w, int& h, uint32_t& format);

// ReadCooked into w x h pixels of that format at `pixels` (`pitch` bytes a row), for pixels that are
// already where they are to be kept: false, the pixels in no state to use, when `file` does not hold
// the drawing with this hash at that size and format.
bool ReadCookedInto(const std::filesystem::path& file, uint64_t hash, int w, int h, uint32_t format, void* pixels,
                    int pitch);

// The folder of cooked pictures the painter looks in (empty: none, every drawing is rasterised).
void SetCookedDir(const std::filesystem::path& dir);
const std::filesystem::path& CookedDir();

}  // namespace plat::sdl
