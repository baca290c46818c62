// User-interface elements: text labels, pictures, alpha groups and row/column layouts.
//
// Text labels understand the rich-text tags <b>, <i>, <color=#rrggbb> and <size=N>;
// the typewriter keeps tags whole. Pictures are resource paths ("Sprites/ui/card").
// An alpha group multiplies the alpha of everything under it and decides whether the
// pointer can reach its subtree (blocksRaycasts) and whether controls in it act (interactable).
#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"

namespace plat {

class Text;
class Image;
class CanvasGroup;
class LayoutGroup;
class ButtonLook;
template <> struct ComponentMark<Text> { static constexpr uint8_t value = 1; };
template <> struct ComponentMark<Image> { static constexpr uint8_t value = 2; };
template <> struct ComponentMark<CanvasGroup> { static constexpr uint8_t value = 4; };
template <> struct ComponentMark<LayoutGroup> { static constexpr uint8_t value = 8; };
template <> struct ComponentMark<ButtonLook> { static constexpr uint8_t value = 16; };

class Text : public Component {
 public:
  Text() { marks |= ComponentMark<Text>::value; }
  // The text as shown, in the current language (a keyed text is re-read after a switch).
  const std::string& text() const {
    Fresh();
    return text_;
  }
  // Plain text; a keyed label keeps its key only while it is given its own text (the typewriter).
  void SetText(const std::string& t);
  // A text looked up by key (Locale.h: a string key, a table cell's "table:id:column", or
  // Locale::kBySource), with the Chinese source and the values of its placeholders; re-read whenever
  // the language changes. With `piece`, the label shows that "|"-separated piece of the cell.
  void SetKeyed(const std::string& key, const std::string& source,
                const std::vector<std::pair<std::string, std::string>>& args = {}, int piece = -1);
  // The Chinese of what the label shows (its text when it has no key): what stays the same in
  // every language.
  std::string source() const;
  // The scene's key for its text: the text in the scene file is the source.
  std::string key;
  // The whole text a running typewriter is revealing, else the text itself.
  const std::string& fullText() const {
    Fresh();
    return typing_ ? full_ : text_;
  }
  void SetTyping(bool typing, const std::string& full);
  bool typing() const { return typing_; }
  // The text whose lines a renderer sets: while a typewriter reveals a text, the whole of it (so no
  // word jumps to the next line as it types), else the text itself.
  const std::string& layoutText() const;
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool IsGraphic() const override { return raycastTarget; }

  int fontSize = 32;  // as designed; drawn at drawnSize()
  // The size texts are set at: the designed size times the player's text-size setting.
  float drawnSize() const;
  std::string color = "#2b2622";
  std::string align = "left";  // left, center, right
  std::string valign = "top";  // top, middle, bottom
  bool bold = false;
  bool wrap = true;
  bool fitHeight = false;  // the rect's height follows the wrapped text
  bool raycastTarget = false;
  float lineSpacing = 1.35f;  // line height in ems, as designed for Chinese
  // The line height drawn: English lines have their own (kLatinLeading of the Chinese one).
  float drawnLineSpacing() const;

  // Field adapters for the schema.
  std::string GetText() const { return text_; }
  // The scene's text: the source of its key, when it has one.
  void PutText(const std::string& t);
  float GetAlpha() const { return alpha_; }
  void PutAlpha(float a) { SetAlpha(a); }

 private:
  void Fresh() const;
  mutable std::string text_, full_;
  mutable std::string source_, keyed_;  // the key's source and the text last read for it
  mutable uint64_t seenGeneration_ = UINT64_MAX;
  std::vector<std::pair<std::string, std::string>> args_;
  int piece_ = -1;
  bool typing_ = false;
  float alpha_ = 1;
};

class Image : public Component {
 public:
  Image() { marks |= ComponentMark<Image>::value; }
  const std::string& sprite() const { return sprite_; }
  // Shows the picture at a resource path; a missing picture is logged once.
  void SetSprite(const std::string& path);
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool IsGraphic() const override { return raycastTarget; }

  std::string color = "#ffffff";
  bool raycastTarget = true;
  bool preserveAspect = false;
  // Nine-slice: the picture's edges (left, top, right, bottom, in the picture's own units) keep
  // their size, borderScale design units per picture unit; only the middle stretches. Frames
  // then keep their corners whatever the shape of the rect. Empty: the whole picture stretches.
  std::vector<float> border;
  float borderScale = 1;
  // Strips of this height (design units) across the full width, repeated from the top and cut
  // at the bottom, so ruled paper keeps its pitch in any height; 0: one stretched picture.
  float tileHeight = 0;
  bool sliced() const { return border.size() == 4; }

  std::string GetSprite() const { return sprite_; }
  void PutSprite(const std::string& s) { SetSprite(s); }
  float GetAlpha() const { return alpha_; }
  void PutAlpha(float a) { SetAlpha(a); }

 private:
  std::string sprite_;
  float alpha_ = 1;
};

class CanvasGroup : public Component {
 public:
  CanvasGroup() { marks |= ComponentMark<CanvasGroup>::value; }
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool blocksRaycasts = true;
  bool interactable = true;
  float GetAlpha() const { return alpha_; }
  void PutAlpha(float a) { SetAlpha(a); }
  bool GetBlocks() const { return blocksRaycasts; }
  void PutBlocks(bool b);

 private:
  float alpha_ = 1;
};

// The disabled look of a control. A disabled control still takes taps, so the game can say why it
// refuses; it shows `disabledSprite` (when set) instead of its picture and its labels (its own and
// its children's) in `disabledColor`. The game switches it; the driver's `screen` reports it.
class ButtonLook : public Component {
 public:
  ButtonLook() { marks |= ComponentMark<ButtonLook>::value; }
  std::string disabledSprite;
  std::string disabledColor = "#574f46";
  bool disabled() const { return disabled_; }
  void SetDisabled(bool d);
  bool GetDisabled() const { return disabled_; }
  void PutDisabled(bool d) { SetDisabled(d); }

 private:
  bool disabled_ = false, captured_ = false;
  std::string normalSprite_;
  std::vector<std::pair<Text*, std::string>> normalColors_;
};

// A panel or view that a screen reader announces when it opens: its title (a label's text, else the
// object's `describe`) and its description (a label's whole text). See platform/Accessibility.h.
class Dialog : public Component {
 public:
  GameObject* Title = nullptr;
  GameObject* Desc = nullptr;
};

// Stacks the active children top to bottom (VerticalLayout) or left to right
// (HorizontalLayout), with padding and spacing; optionally the container's own size
// follows its content.
class LayoutGroup : public Component {
 public:
  LayoutGroup() { marks |= ComponentMark<LayoutGroup>::value; }
  float spacing = 8;
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  bool controlChildWidth = true;     // vertical: children span the width (horizontal: the height)
  bool fitContent = false;           // the container's height (width) follows its children
  std::string childAlign = "start";  // start, center, end along the stacking axis
  virtual bool vertical() const = 0;
  void Arrange();
};
class VerticalLayout : public LayoutGroup {
 public:
  bool vertical() const override { return true; }
};
class HorizontalLayout : public LayoutGroup {
 public:
  bool vertical() const override { return false; }
};

// ---- rich text --------------------------------------------------------------

struct TextRun {
  std::string text;
  std::string color;  // "#rrggbb" or empty for the label's colour
  bool bold = false, italic = false;
  int size = 0;  // 0 = the label's size
};
// Splits rich text into styled runs; unknown or unclosed tags are kept as text/ignored gracefully.
std::vector<TextRun> ParseRichText(const std::string& s);
// The text without tags.
std::string StripRichText(const std::string& s);
// The first n visible characters (UTF-8 code points) with every tag met on the way kept whole.
std::string RichPrefix(const std::string& s, size_t visibleChars);
size_t VisibleLength(const std::string& s);
// The length of the tag kept whole at s[i] (<b>, </b>, <color=...>, ...); 0 when none starts there.
size_t RichTagLength(const std::string& s, size_t i);
// Code points of a UTF-8 string; a malformed byte reads as U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& s);
// The bytes of the character at s[i] (i < s.size()), the one DecodeUtf8 reads there, its code point into *cp.
size_t Utf8Next(const std::string& s, size_t i, uint32_t* cp);
size_t Utf16Length(const std::string& s);

// English is set in a Latin face (the Chinese face keeps the Chinese characters in it): drawn
// kLatinScale times the label's size, as a Latin letter is small beside a Chinese character that
// fills its em, with lines kLatinLeading times the label's Chinese line height.
constexpr float kLatinScale = 1.1f;
constexpr float kLatinLeading = 0.96f;
// Whether a character is drawn in the Latin face: while the language shown is written in Latin
// letters, every character but the Chinese ones.
bool LatinFace(uint32_t cp);

// Layout's estimate of text size (the same in every backend, so layouts agree).
float EstimateCharWidth(uint32_t cp, float fontSize);
// Height of the text wrapped into a width by the line breaker (LineBreak.h) with estimated widths.
float EstimateTextHeight(const std::string& rich, float width, int fontSize, float lineSpacing, bool wrap);

// Parses "#rrggbb" or "#rrggbbaa"; false when malformed.
bool ParseColor(const std::string& s, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
// The contrast of two opaque colours as the accessibility guidelines (WCAG 2) define it: from 1
// (the same) to 21 (black on white); body text wants 4.5 or more. 0 when either is malformed.
float ContrastRatio(const std::string& a, const std::string& b);

}  // namespace plat
