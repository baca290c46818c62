// Scanning picture headers and drawing roots without decoding them.
#include "platform/PictureFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plat {
namespace {

// Learns a picture's size from its raw bytes and decides whether it may be decoded. A drawing goes
// from locating its opening tag, through a forward-only walk over the attributes, to numbers with
// fallbacks for absent ones; a PNG is read at fixed header offsets. The refusal check joins both
// paths, choosing by file extension. No state is kept between calls, and returned string views
// point into the caller's text, which must outlive them.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One attribute of an opening tag, as byte offsets into the tag.
struct Attribute {
  size_t begin = 0, end = 0;  // from the white space before the name to the end of the value
  std::string_view name, value;
  bool quoted = false;
};

// Walks the attributes of a tag one after the other; stops at the first thing that is not
// name="value" or name='value' (as an XML reader would).
class AttributeScanner {
 public:
  explicit AttributeScanner(std::string_view tag) : tag_(tag) {
    pos_ = 1;  // past "<"
    while (pos_ < tag_.size() && !IsSpace(tag_[pos_]) && tag_[pos_] != '/' && tag_[pos_] != '>') ++pos_;
  }

  // Starts where the previous value ended, so the span takes in the white space before the name.
  // False covers both the end of the tag and malformed text, so attributes after a malformed one
  // are not seen; `a` may then be partly updated.
  bool Next(Attribute& a) {
    a.begin = pos_;
    while (pos_ < tag_.size() && IsSpace(tag_[pos_])) ++pos_;
    size_t nameBegin = pos_;
    while (pos_ < tag_.size() && !IsSpace(tag_[pos_]) && tag_[pos_] != '=' && tag_[pos_] != '/' && tag_[pos_] != '>')
      ++pos_;
    if (pos_ == nameBegin) return false;
    a.name = tag_.substr(nameBegin, pos_ - nameBegin);
    while (pos_ < tag_.size() && IsSpace(tag_[pos_])) ++pos_;
    if (pos_ >= tag_.size() || tag_[pos_] != '=') return false;
    ++pos_;
    while (pos_ < tag_.size() && IsSpace(tag_[pos_])) ++pos_;
    if (pos_ >= tag_.size() || (tag_[pos_] != '"' && tag_[pos_] != '\'')) return false;
    const char quote = tag_[pos_++];
    // Only the same quote character closes the value, so the other kind may appear inside it.
    size_t close = tag_.find(quote, pos_);
    if (close == std::string_view::npos) return false;
    a.value = tag_.substr(pos_, close - pos_);
    pos_ = close + 1;
    a.end = pos_;
    return true;
  }

 private:
  std::string_view tag_;
  size_t pos_ = 0;
};

// The first "<svg" that starts an element (not "<svgfoo"), up to its first ">".
bool FindSvgTag(std::string_view text, size_t& begin, size_t& end) {
  for (size_t from = 0;;) {
    begin = text.find("<svg", from);
    if (begin == std::string_view::npos) return false;
    size_t after = begin + 4;
    if (after < text.size() && (IsSpace(text[after]) || text[after] == '>' || text[after] == '/')) break;
    from = after;
  }
  end = text.find('>', begin);
  return end != std::string_view::npos;
}

// Rounds up so that a side of 8192.4 is reported as 8193, not as the limit it exceeds.
std::string Side(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::ceil(v));
  return buf;
}

// Copies the view because strtof needs a terminated string. Trailing text is ignored ("120px"
// gives 120); absent, non-numeric or non-finite values give 0, which ParseSvgRoot treats as no
// size.
float Number(std::optional<std::string_view> v) {
  if (!v) return 0;
  std::string s(*v);
  float f = std::strtof(s.c_str(), nullptr);
  return std::isfinite(f) ? f : 0;
}

}  // namespace

std::optional<std::string_view> TagAttribute(std::string_view tag, std::string_view name) {
  AttributeScanner scan(tag);
  Attribute a;
  while (scan.Next(a))
    if (a.name == name) return a.value;
  return std::nullopt;
}

std::string TagWithout(std::string_view tag, const std::vector<std::string_view>& names) {
  AttributeScanner scan(tag);
  Attribute a;
  std::string out;
  size_t kept = 0;
  while (scan.Next(a)) {
    bool drop = false;
    for (auto n : names) drop |= a.name == n;
    if (!drop) continue;
    // One space stands for it, so the text on either side does not run together.
    out.append(tag.substr(kept, a.begin - kept)).append(" ");
    // For "<svg width='5' id='a'" without width, bytes 4 to 14 are dropped and copying resumes at
    // " id".
    kept = a.end;
  }
  out.append(tag.substr(kept));
  return out;
}

bool ParseSvgRoot(std::string_view text, SvgRoot& root) {
  root = SvgRoot{};
  if (!FindSvgTag(text, root.tagBegin, root.tagEnd)) return false;
  std::string_view tag = text.substr(root.tagBegin, root.tagEnd - root.tagBegin);
  root.width = Number(TagAttribute(tag, "width"));
  root.height = Number(TagAttribute(tag, "height"));
  std::string vb(TagAttribute(tag, "viewBox").value_or(""));
  // sscanf's format skips white space but not commas, so "0,0,100,50" needs this to yield four
  // numbers.
  for (char& c : vb)
    if (c == ',') c = ' ';
  if (std::sscanf(vb.c_str(), "%f %f %f %f", &root.vx, &root.vy, &root.vw, &root.vh) != 4 || !std::isfinite(root.vx) ||
      !std::isfinite(root.vy) || !std::isfinite(root.vw) || !std::isfinite(root.vh)) {
    // A failed sscanf may have filled some fields already, so all four are set again.
    root.vx = root.vy = 0;
    root.vw = root.width;
    root.vh = root.height;
  }
  // Runs after the view box is settled, as its fallback needs the sizes as written. Each side is
  // filled separately: width 200 with view box "0 0 100 50" gives 200x50.
  if (root.width <= 0) root.width = root.vw;
  if (root.height <= 0) root.height = root.vh;
  return root.vw > 0 && root.vh > 0 && root.width > 0 && root.height > 0;
}

bool PngSize(std::string_view bytes, uint32_t& width, uint32_t& height) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  // 24 bytes reach the end of the height field, so the reads at 16 and 20 stay in bounds.
  if (bytes.size() < 24 || bytes.substr(0, 8) != std::string_view(kSignature, 8) || bytes.substr(12, 4) != "IHDR")
    return false;
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    // Without the unsigned cast, a byte above 0x7f could sign-extend and overwrite the higher
    // bits.
    for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  width = be32(16);
  height = be32(20);
  return true;
}

std::string PictureRefusal(const std::filesystem::path& file, std::string_view bytes) {
  const std::string side = std::to_string(kMaxPictureSide);
  // The match is case-sensitive, and every other extension is held to the PNG rules.
  if (file.extension() == ".svg") {
    size_t begin, end;
    if (!FindSvgTag(bytes, begin, end)) return "no <svg> root element";
    SvgRoot root;
    if (ParseSvgRoot(bytes, root) && (root.width > kMaxPictureSide || root.height > kMaxPictureSide))
      return "the drawing is " + Side(root.width) + "x" + Side(root.height) + ", larger than " + side + " on a side";
    return "";
  }
  uint32_t w = 0, h = 0;
  if (!PngSize(bytes, w, h)) return "not a PNG picture";
  if (w == 0 || h == 0) return "the PNG header gives no size";
  if (w > kMaxPictureSide || h > kMaxPictureSide)
    return "the picture is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than " + side + " on a side";
  return "";
}

}  // namespace plat
