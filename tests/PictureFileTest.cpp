// Reading pictures before decoding them: drawing roots, their attributes, PNG headers, refusals.
#include "platform/PictureFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the first 29 bytes of a PNG: 8 of signature, 4 of chunk length, the name IHDR, width,
// height and five more header bytes. No checksum or pixels follow, so the size has to be found
// from the header alone.
std::string Png(uint32_t w, uint32_t h) {
  // The explicit length keeps the zero bytes; without it the string would end right after the
  // signature.
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores numbers high byte first: 30000 is 0x7530 and goes in as 00 00 75 30.
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  return s + std::string("\x08\x06\0\0\0", 5);
}

}  // namespace

TEST(PictureFile, RootAttributesAreReadAsXmlHasThem) {
  struct Case {
    const char* tag;
    const char* name;
    const char* value;  // nullptr: not there
  };
  const Case cases[] = {
      {"<svg width=\"12\" height='7'", "width", "12"},
      {"<svg width=\"12\" height='7'", "height", "7"},
      {"<svg\n\twidth = \"3\"", "width", "3"},
      {"<svg data-width=\"9\" width=\"4\"", "width", "4"},         // a longer name is another attribute
      {"<svg title=\"a width='5' b\" width=\"6\"", "width", "6"},  // nor is text inside a value
      {"<svg title=\"x\"", "width", nullptr},
      {"<svg width=5 height=\"2\"", "height", nullptr},  // unquoted: reading stops there
      {"<svg width=\"unclosed", "width", nullptr},
      {"<svg/", "width", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.name);
    auto v = plat::TagAttribute(c.tag, c.name);
    if (c.value) {
      ASSERT_TRUE(v);
      EXPECT_EQ(*v, c.value);
    } else {
      EXPECT_FALSE(v);
    }
  }
  // Only the attribute itself is cut; the spaces on both sides stay, hence the two spaces before
  // b.
  EXPECT_EQ(plat::TagWithout("<svg a=\"1\" width=\"2\" b='3' viewBox=\"0 0 1 1\"/", {"width", "viewBox"}),
            "<svg a=\"1\"  b='3' /");
  // Taking an attribute out never joins the tag's name to what follows it.
  EXPECT_EQ(plat::TagWithout("<svg width=\"1\"&x height=\"2\"", {"width"}), "<svg &x height=\"2\"");
}

TEST(PictureFile, DrawingRootsGiveSizeAndViewBoxWithoutRecursion) {
  plat::SvgRoot r;
  // Without width and height the size is taken from the viewBox, whose numbers may be parted by
  // commas or spaces.
  ASSERT_TRUE(plat::ParseSvgRoot("<?xml version=\"1.0\"?><svg viewBox=\"0,0,720 1280\"><rect/></svg>", r));
  EXPECT_EQ(r.width, 720);
  EXPECT_EQ(r.height, 1280);
  // The XML declaration is 21 characters long, so the root's "<" stands at offset 21.
  EXPECT_EQ(r.tagBegin, 21u);
  // An element whose name merely starts with svg is passed over. Here the viewBox size comes from
  // width and height instead, with the px unit dropped.
  ASSERT_TRUE(plat::ParseSvgRoot("<svgx/><svg width=\"40px\" height=\"20\">", r));
  EXPECT_EQ(r.vw, 40);
  EXPECT_EQ(r.vh, 20);
  // C number parsing accepts both words, so they need refusing as sizes.
  EXPECT_FALSE(plat::ParseSvgRoot("<svg width=\"inf\" height=\"nan\">", r));
  EXPECT_FALSE(plat::ParseSvgRoot("<svg width=\"10\"", r)) << "no end to the tag";

  // A root attribute of 50,000 characters (and of 5,000,000): read in one pass.
  for (size_t n : {50000u, 5000000u}) {
    std::string svg = "<svg data=\"" + std::string(n, 'x') + "\" width=\"10\" height=\"20\"><rect/></svg>";
    ASSERT_TRUE(plat::ParseSvgRoot(svg, r)) << n;
    EXPECT_EQ(r.height, 20);
    // What is left is 11 characters up to the opening quote, n of data, the closing quote and two
    // spaces: n + 14. This also pins tagEnd to the position before the ">".
    EXPECT_EQ(plat::TagWithout(svg.substr(r.tagBegin, r.tagEnd - r.tagBegin), {"width", "height"}).size(), n + 14);
  }
}

TEST(PictureFile, PicturesPastTheSizeLimitOrNotWhatTheySayAreRefused) {
  uint32_t w = 0, h = 0;
  // PngSize reports a size past the limit as it is; refusing it is left to PictureRefusal.
  ASSERT_TRUE(plat::PngSize(Png(30000, 2), w, h));
  EXPECT_EQ(w, 30000u);
  EXPECT_EQ(h, 2u);
  struct Case {
    const char* file;
    std::string bytes;
    const char* refusal;  // "" when the picture may be decoded
  };
  // The limit is inclusive: 8192 passes, 8193 does not. Cutting a PNG to 20 bytes leaves the width
  // but no height. A fractional 20000.5 is reported as 20001.
  const Case cases[] = {
      {"a.png", Png(8192, 8192), ""},
      {"a.png", Png(8193, 10), "the picture is 8193x10, larger than 8192 on a side"},
      {"a.png", Png(30000, 30000), "the picture is 30000x30000, larger than 8192 on a side"},
      {"a.png", Png(0, 5), "the PNG header gives no size"},
      {"a.png", Png(5, 5).substr(0, 20), "not a PNG picture"},
      {"a.png", "GIF89a....", "not a PNG picture"},
      {"a.svg", "<svg width=\"8192\" height=\"100\"/>", ""},
      {"a.svg", "<svg viewBox=\"0 0 9000 10\"/>", "the drawing is 9000x10, larger than 8192 on a side"},
      {"a.svg", "<svg width=\"20000.5\" height=\"1\"/>", "the drawing is 20001x1, larger than 8192 on a side"},
      {"a.svg", "<svg><rect/></svg>", ""},  // no size: the decoder picks its own small default
      {"a.svg", "<html>no drawing</html>", "no <svg> root element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.refusal);
    EXPECT_EQ(plat::PictureRefusal(c.file, c.bytes), c.refusal);
  }
  // Only part of the message is matched, so the printed form of so large a number is left open.
  EXPECT_NE(plat::PictureRefusal("a.svg", "<svg width=\"1e38\" height=\"1\"/>").find("larger than 8192"),
            std::string::npos);
}
