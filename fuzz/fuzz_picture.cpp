// Fuzzes the picture loader's readers: the drawing root and its attributes, and the PNG header.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/PictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  plat::PictureRefusal("x.svg", bytes);
  plat::PictureRefusal("x.png", bytes);

  plat::SvgRoot root;
  if (plat::ParseSvgRoot(bytes, root)) {
    // A root that parses lies inside the text and has a usable size.
    if (root.tagBegin >= root.tagEnd || root.tagEnd >= size) __builtin_trap();
    if (!(root.width > 0 && root.height > 0 && root.vw > 0 && root.vh > 0)) __builtin_trap();
    if (!std::isfinite(root.width) || !std::isfinite(root.height)) __builtin_trap();
    // The banded renderer drops the sizing attributes and writes its own: none may survive.
    const std::string_view tag = bytes.substr(root.tagBegin, root.tagEnd - root.tagBegin);
    const std::string without = plat::TagWithout(tag, {"width", "height", "viewBox", "preserveAspectRatio"});
    if (without.size() > tag.size()) __builtin_trap();
    for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"})
      if (plat::TagAttribute(without, name)) __builtin_trap();
  }
  uint32_t w, h;
  plat::PngSize(bytes, w, h);
  return 0;
}
