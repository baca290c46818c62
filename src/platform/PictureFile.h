// What a picture file says about itself before anything decodes it: a PNG's size, a drawing's root.
//
// Every renderer asks here first, and so does `holdout check`: a picture that would take
// more memory than a screen needs (past kMaxPictureSide on a side), or that is not what its
// extension says, is refused and drawn as the missing-picture placeholder. The readers are
// plain scanners with no recursion, so no input can exhaust the stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The largest side, in pixels, of a picture the game decodes.
constexpr int kMaxPictureSide = 8192;

// The root element of a drawing: where its opening tag is, its natural size, its view box.
struct SvgRoot {
  size_t tagBegin = 0, tagEnd = 0;  // "<svg ..." up to (not including) its ">"
  float width = 0, height = 0;
  float vx = 0, vy = 0, vw = 0, vh = 0;
};

// Finds the first "<svg" element and reads its width, height and viewBox (a missing size
// comes from the view box, a missing view box from the size). False when there is no root
// tag or it gives no positive, finite size.
bool ParseSvgRoot(std::string_view text, SvgRoot& root);

// The value of the attribute `name` in an opening tag ("<svg a='1' b=\"2\""), quoted with
// ' or "; nothing when the tag does not have it.
std::optional<std::string_view> TagAttribute(std::string_view tag, std::string_view name);

// The opening tag without the named attributes: each, with the white space before it, is
// replaced by one space.
std::string TagWithout(std::string_view tag, const std::vector<std::string_view>& names);

// Width and height from a PNG's header (its signature and IHDR chunk); false when the
// bytes do not start like a PNG.
bool PngSize(std::string_view bytes, uint32_t& width, uint32_t& height);

// Why a picture file (its name for the kind, its bytes) must not be decoded, or "" when it
// may: a ".png" that is not a PNG or is larger than kMaxPictureSide on a side, a ".svg"
// without a root element or whose natural size is past kMaxPictureSide.
std::string PictureRefusal(const std::filesystem::path& file, std::string_view bytes);

}  // namespace plat
