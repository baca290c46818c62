// Text labels, pictures, alpha groups, layouts and the rich-text helpers.
#include "platform/UI.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "platform/LineBreak.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/Settings.h"

namespace plat {

// Brings a keyed label up to date with the current language, and runs before reads and writes of
// the text so neither works on a stale string. It costs one comparison when the language
// generation has not moved. The members it changes are mutable because const getters call it.
void Text::Fresh() const {
  if (key.empty() || seenGeneration_ == Locale::Generation()) return;
  // UINT64_MAX marks a label that has not been read yet. With no source given, the text already
  // there becomes the source of the key.
  if (seenGeneration_ == UINT64_MAX && source_.empty()) source_ = text_;  // a key given after the text
  seenGeneration_ = Locale::Generation();
  std::string next = FormatText(Locale::Lookup(key, source_, piece_), args_);
  // When the typewriter is revealing the keyed text itself, its target moves to the new language
  // too. This has to be tested before keyed_ is overwritten below.
  if (typing_ && full_ == keyed_) full_ = next;
  if (next != text_) Scene::Touch();
  text_ = keyed_ = std::move(next);
}

// Decides whether the label stays tied to its key, then picks the cheaper redraw if the laid-out
// lines are unchanged. Fresh() comes first so that t is compared with the text in the current
// language.
void Text::SetText(const std::string& t) {
  Fresh();
  // The key survives when t is the keyed text, or while that text is being typed. With keyed text
  // "Start", setting "St" keeps the key during typing but drops it otherwise, and the label is
  // plain from then on.
  if (!key.empty() && t != keyed_ && !(typing_ && full_ == keyed_)) key.clear();
  if (t == text_) return;
  // A typewriter's next letters fill the room the whole line was laid out for: only a redraw.
  const std::string before = layoutText();
  text_ = t;
  if (layoutText() == before)
    Scene::TouchLook();
  else
    Scene::Touch();
}

// With a key present, the given text is only the source and the lookup decides what is shown.
// Without one this is a plain SetText().
void Text::PutText(const std::string& t) {
  if (key.empty()) return SetText(t);
  source_ = t;
  piece_ = -1;
  // Forces Fresh() to read again. UINT64_MAX is avoided here because, with an empty source,
  // Fresh() would take the old text as the source; it is used only if the generation happens to
  // equal the first marker.
  seenGeneration_ = UINT64_MAX - 1;
  if (Locale::Generation() == seenGeneration_) seenGeneration_ = UINT64_MAX;
  Fresh();
}

// Fills the placeholders in the source without going through the lookup, so the result does not
// depend on the language. Fresh() runs first because it may be what sets source_.
std::string Text::source() const {
  Fresh();
  if (key.empty()) return text_;
  return FormatText(piece_ < 0 ? source_ : PieceOf(source_, static_cast<size_t>(piece_)), args_);
}

// Replaces key, source, arguments and piece together before the one read at the end, so no lookup
// sees a mix of old and new values.
void Text::SetKeyed(const std::string& k, const std::string& source,
                    const std::vector<std::pair<std::string, std::string>>& args, int piece) {
  key = k;
  source_ = source;
  args_ = args;
  piece_ = piece;
  seenGeneration_ = UINT64_MAX - 1;  // read now, whatever the generation
  if (Locale::Generation() == seenGeneration_) seenGeneration_ = UINT64_MAX;
  Fresh();
}
void Text::SetTyping(bool typing, const std::string& full) {
  if (typing != typing_) Scene::Touch();  // a typing line takes taps
  typing_ = typing;
  full_ = full;
}
// Tags are stripped from both sides before comparing, so only visible characters count: "<b>He" is
// a beginning of "<b>Hello</b>", and the whole line is returned. If the shown text is no beginning
// of the full one, it is laid out by itself. The result refers to a member, so copy it before
// changing the label.
const std::string& Text::layoutText() const {
  Fresh();
  if (typing_ && StripRichText(full_).starts_with(StripRichText(text_))) return full_;
  return text_;
}
void Text::SetAlpha(float a) {
  if (a != alpha_) Scene::TouchLook();
  alpha_ = a;
}

void Image::SetSprite(const std::string& path) {
  if (path != sprite_) Scene::Touch();
  sprite_ = path;
  if (path.empty()) return;
  // Each picture is looked up once per assets folder: rows of items set the same few pictures
  // over and over, and a look-up asks the file system for every link on the way.
  static std::set<std::pair<std::string, std::string>> looked;
  // The root is part of the key, so the same path is checked again after the assets folder
  // changes.
  if (!looked.emplace(Resources::Root().string(), path).second) return;
  if (!Resources::Resolve(path, Resources::PictureExts())) Log("resource: missing picture " + path);
}
void Image::SetAlpha(float a) {
  if (a != alpha_) Scene::TouchLook();
  alpha_ = a;
}

void CanvasGroup::SetAlpha(float a) {
  if (a != alpha_) Scene::TouchLook();
  alpha_ = a;
}
void CanvasGroup::PutBlocks(bool b) {
  if (b != blocksRaycasts) Scene::Touch();
  blocksRaycasts = b;
}

// Walks the subtree depth first, the object itself included, and pairs each label with its colour
// at this moment. Inactive children are not skipped. The pointers are borrowed, not owned.
static void CollectLabels(GameObject* o, std::vector<std::pair<Text*, std::string>>& out) {
  if (auto* t = o->GetComponent<Text>()) out.emplace_back(t, t->color);
  for (auto* c : o->children()) CollectLabels(c, out);
}

// Switches between the captured enabled look and the disabled one. Setting the state it already
// has does nothing.
void ButtonLook::SetDisabled(bool d) {
  if (d == disabled_) return;
  auto* img = GetComponent<Image>();
  // disabled_ starts false, so the first call to get this far is a disabling one and the enabled
  // look is still in place to be captured. It is captured once: labels added later are not
  // recoloured, and enabling restores these colours whatever was set in between.
  if (!captured_) {
    // The enabled look is whatever the scene file gave the control.
    if (img) normalSprite_ = img->sprite();
    CollectLabels(gameObject, normalColors_);
    captured_ = true;
  }
  disabled_ = d;
  if (img) img->SetSprite(d && !disabledSprite.empty() ? disabledSprite : normalSprite_);
  for (auto& [t, normal] : normalColors_) t->color = d ? disabledColor : normal;
  // The label colours are plain fields and announce no change themselves.
  Scene::Touch();
}

// Measures the children along the stacking axis, finds the starting offset, then places them one
// after another. The cursor is the distance from the top (or left) edge, and spacing goes only
// between children.
void LayoutGroup::Arrange() {
  GameObject* o = gameObject;
  Vec2 size = o->RectSize();
  bool v = vertical();
  float cursor = v ? paddingTop : paddingLeft;
  int n = 0;
  std::vector<GameObject*> kids;
  // Inactive children and those about to be destroyed take neither room nor spacing.
  for (auto* c : o->children())
    if (c->activeSelf() && !c->pendingDestroy()) kids.push_back(c);
  float total = 0;
  for (auto* c : kids) {
    Vec2 cs = c->RectSize();
    total += (v ? cs.y : cs.x) + (n++ ? spacing : 0);
  }
  float avail = v ? size.y - paddingTop - paddingBottom : size.x - paddingLeft - paddingRight;
  // Three children of 40 with spacing 8 total 136; in 200 available, "center" starts 32 further on
  // and "end" 64. Content larger than the room starts at the padding, because the offset is never
  // negative. A fitted container takes its size from the content, so alignment does not apply to
  // it.
  if (!fitContent && childAlign == "center") cursor += std::max(0.f, (avail - total) / 2);
  if (!fitContent && childAlign == "end") cursor += std::max(0.f, avail - total);
  n = 0;
  for (auto* c : kids) {
    Vec2 cs = c->RectSize();
    if (n++) cursor += spacing;
    // New anchors resize the child and what its children were laid out in: another pass.
    const Vec2 pivot = c->pivot, amin = c->anchorMin, amax = c->anchorMax;
    if (v) {
      c->pivot = {0.5f, 1.f};
      if (controlChildWidth) {
        c->anchorMin = {0, 1};
        c->anchorMax = {1, 1};
        // With anchors at both sides, the size delta is relative to the parent's width. Paddings
        // of 20 left and 10 right give a delta of -30 and a shift of 5, so the child runs from 20
        // to width - 10.
        c->SetSizeDelta({-(paddingLeft + paddingRight), cs.y});
        // The y axis points up, so going down the column means a negative position.
        c->SetAnchoredPosition({(paddingLeft - paddingRight) / 2, -cursor});
      } else {
        c->anchorMin = c->anchorMax = {0.5f, 1};
        c->SetAnchoredPosition({(paddingLeft - paddingRight) / 2, -cursor});
      }
      cursor += cs.y;
    } else {
      c->pivot = {0.f, 0.5f};
      if (controlChildWidth) {
        c->anchorMin = {0, 0};
        c->anchorMax = {0, 1};
        c->SetSizeDelta({cs.x, -(paddingTop + paddingBottom)});
        // The same shift as in a column, for top and bottom: more padding above than below moves
        // the child down.
        c->SetAnchoredPosition({cursor, (paddingBottom - paddingTop) / 2});
      } else {
        c->anchorMin = c->anchorMax = {0, 0.5f};
        c->SetAnchoredPosition({cursor, (paddingBottom - paddingTop) / 2});
      }
      cursor += cs.x;
    }
    if (!(c->pivot == pivot) || !(c->anchorMin == amin) || !(c->anchorMax == amax)) Scene::Touch();
  }
  if (fitContent) {
    float end = cursor + (v ? paddingBottom : paddingRight);
    // The part of the size that comes from the anchors. Subtracting it makes the final size equal
    // to the content: with 100 from the anchors and an end of 136, the delta is 36. Without
    // children, the end is just the two paddings.
    float span = v ? size.y - o->sizeDelta.y : size.x - o->sizeDelta.x;
    if (v)
      o->SetSizeDelta({o->sizeDelta.x, end - span});
    else
      o->SetSizeDelta({end - span, o->sizeDelta.y});
  }
}

// ---- text helpers ---------------------------------------------------------------

size_t Utf8Next(const std::string& s, size_t i, uint32_t* cp) {
  unsigned char c = s[i];
  uint32_t v;
  size_t n;
  if (c < 0x80) {
    v = c;
    n = 1;
  } else if ((c >> 5) == 6) {
    v = c & 0x1f;
    n = 2;
  } else if ((c >> 4) == 14) {
    v = c & 0x0f;
    n = 3;
  } else if ((c >> 3) == 30) {
    v = c & 0x07;
    n = 4;
  } else {
    if (cp) *cp = 0xfffd;
    return 1;
  }
  // A character cut off by the end of the string takes all the remaining bytes as one U+FFFD.
  if (i + n > s.size()) {
    if (cp) *cp = 0xfffd;
    return s.size() - i;
  }
  for (size_t k = 1; k < n; ++k) {
    unsigned char cc = s[i + k];
    // Only the lead byte is consumed, so the byte that broke the sequence is read afresh: C3 41
    // gives U+FFFD, then "A".
    if ((cc >> 6) != 2) {
      if (cp) *cp = 0xfffd;
      return 1;
    }
    v = (v << 6) | (cc & 0x3f);
  }
  if (cp) *cp = v;
  return n;
}

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    i += Utf8Next(s, i, &cp);
    out.push_back(cp);
  }
  return out;
}

// Code points from U+10000 up take two UTF-16 units (a surrogate pair).
size_t Utf16Length(const std::string& s) {
  size_t n = 0;
  for (uint32_t cp : DecodeUtf8(s)) n += cp >= 0x10000 ? 2 : 1;
  return n;
}

// Matches the exact name before any "=", after dropping a leading slash: "<b>" gives 3 and
// "</color>" gives 8. Anything else, such as "<b" with no ">", gives 0 and is treated as ordinary
// text. The index must be inside the string.
size_t RichTagLength(const std::string& s, size_t i) {
  if (s[i] != '<') return 0;
  size_t close = s.find('>', i);
  if (close == std::string::npos) return 0;
  std::string body = s.substr(i + 1, close - i - 1);
  if (!body.empty() && body[0] == '/') body = body.substr(1);
  std::string name = body.substr(0, body.find('='));
  if (name == "b" || name == "i" || name == "color" || name == "size") return close - i + 1;
  return 0;
}

std::string RichPrefix(const std::string& s, size_t visible) {
  std::string out;
  size_t shown = 0;
  for (size_t i = 0; i < s.size();) {
    // Tags are tested before the limit, so those right after the last visible character are still
    // taken: 2 visible characters of "<b>Hi</b> you" give "<b>Hi</b>".
    if (size_t t = RichTagLength(s, i)) {
      out += s.substr(i, t);
      i += t;
      continue;
    }
    if (shown >= visible) break;
    size_t n = Utf8Next(s, i, nullptr);
    out += s.substr(i, n);
    i += n;
    ++shown;
  }
  // Keep closing tags that follow the revealed part so styles never leak.
  return out;
}

// Counts by the same steps as RichPrefix(), so passing this count to it returns the whole string.
size_t VisibleLength(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    if (size_t t = RichTagLength(s, i)) {
      i += t;
      continue;
    }
    i += Utf8Next(s, i, nullptr);
    ++n;
  }
  return n;
}

std::string StripRichText(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (size_t t = RichTagLength(s, i)) {
      i += t;
      continue;
    }
    // Copying byte by byte is enough, since "<" cannot occur inside a multi-byte UTF-8 character.
    out += s[i++];
  }
  return out;
}

// Keeps a stack of complete styles: an opening tag pushes a changed copy of the top, a closing one
// pops it. "a<b>b<color=#ff0000>c" gives a plain "a", a bold "b" and a bold red "c". A tag left
// open lasts to the end of the text.
std::vector<TextRun> ParseRichText(const std::string& s) {
  struct Style {
    std::string color;
    bool b = false, it = false;
    int size = 0;
  };
  std::vector<Style> stack{Style{}};
  std::vector<std::string> names;
  std::vector<TextRun> runs;
  std::string cur;
  auto flush = [&] {
    if (cur.empty()) return;
    const Style& st = stack.back();
    runs.push_back({cur, st.color, st.b, st.it, st.size});
    cur.clear();
  };
  for (size_t i = 0; i < s.size();) {
    if (size_t t = RichTagLength(s, i)) {
      // The text so far belongs to the old style, so it is stored before the stack changes.
      flush();
      std::string body = s.substr(i + 1, t - 2);
      if (body[0] == '/') {
        // The closing tag's name is not compared with the opening one. The base style at the
        // bottom stays, so an extra closing tag has no effect.
        if (stack.size() > 1) stack.pop_back();
      } else {
        Style st = stack.back();
        std::string name = body.substr(0, body.find('='));
        std::string val = body.find('=') == std::string::npos ? "" : body.substr(body.find('=') + 1);
        if (!val.empty() && (val.front() == '"' || val.front() == '\'')) val = val.substr(1, val.size() - 2);
        if (name == "b")
          st.b = true;
        else if (name == "i")
          st.it = true;
        else if (name == "color")
          st.color = val;
        else if (name == "size")
          st.size = static_cast<int>(std::lround(ScaledFontSize(static_cast<float>(std::atoi(val.c_str())))));
        stack.push_back(st);
      }
      i += t;
      continue;
    }
    cur += s[i++];
  }
  flush();
  return runs;
}

float Text::drawnSize() const { return ScaledFontSize(static_cast<float>(fontSize)); }

float Text::drawnLineSpacing() const { return LatinText() ? lineSpacing * kLatinLeading : lineSpacing; }

// Hangul Jamo (U+1100 to U+11FF) and line breaks are left out although they lie below the limit.
bool LatinFace(uint32_t cp) { return cp < 0x2E80 && !(cp >= 0x1100 && cp < 0x1200) && cp != '\n' && LatinText(); }

// Widths are fractions of the font size: at 40, a Latin letter counts 19.2 while the language is
// Latin and 22 otherwise, and a full-width character counts 40.
float EstimateCharWidth(uint32_t cp, float fontSize) {
  if (cp >= 0x2E80 || (cp >= 0x1100 && cp < 0x1200) || (cp >= 0xFF00 && cp < 0xFFEF)) return fontSize;
  // The Latin face (English) is narrower than the Chinese face's Latin letters, even drawn larger.
  if (LatinText()) return fontSize * (cp == ' ' ? 0.22f : 0.48f);
  if (cp == ' ') return fontSize * 0.3f;
  return fontSize * 0.55f;
}

// Layouts and scrolling lists ask for the same few texts every frame: the heights are kept, by
// text and measure, until there are too many to keep.
float EstimateTextHeight(const std::string& rich, float width, int fontSize, float lineSpacing, bool wrap) {
  float lineH = fontSize * lineSpacing;
  // An empty text still takes one line.
  if (rich.empty()) return lineH;
  thread_local std::unordered_map<std::string, float> known;
  thread_local std::string key;
  // The key is the text followed by the raw bytes of each measure, so even slightly different
  // widths get separate entries. The language letter belongs to it because estimated widths change
  // with the language. Both the map and this buffer are per thread and need no lock.
  key.assign(rich);
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&width), sizeof width);
  key.append(reinterpret_cast<const char*>(&fontSize), sizeof fontSize);
  key.append(reinterpret_cast<const char*>(&lineSpacing), sizeof lineSpacing);
  key.push_back(wrap ? '1' : '0');
  key.push_back(LatinText() ? 'L' : 'C');
  if (auto it = known.find(key); it != known.end()) return it->second;
  float h = BreakLines(EstimateGlyphs(rich, static_cast<float>(fontSize)), width, wrap).size() * lineH;
  if (known.size() >= 4096) known.clear();
  known.emplace(key, h);
  return h;
}

// Accepts exactly 7 or 9 characters starting with "#", with hex digits in either case. Pairs are
// read in order up to the first bad one, so the outputs mean something only when the result is
// true.
bool ParseColor(const std::string& s, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  auto hex = [&](size_t i, uint8_t& out) {
    unsigned v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char c = s[k];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        return false;
    }
    out = static_cast<uint8_t>(v);
    return true;
  };
  // Six-digit colours are opaque.
  a = 255;
  return hex(1, r) && hex(3, g) && hex(5, b) && (s.size() == 7 || hex(7, a));
}

// Undoes the sRGB curve for each channel, then weighs them by how bright they look. The weights
// add up to 1, so black gives 0 and white gives 1.
static float Luminance(uint8_t r, uint8_t g, uint8_t b) {
  auto lin = [](uint8_t v) {
    float c = v / 255.f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}

float ContrastRatio(const std::string& a, const std::string& b) {
  uint8_t r1, g1, b1, a1, r2, g2, b2, a2;
  if (!ParseColor(a, r1, g1, b1, a1) || !ParseColor(b, r2, g2, b2, a2)) return 0;
  float l1 = Luminance(r1, g1, b1), l2 = Luminance(r2, g2, b2);
  // The lighter colour goes on top, so the order of the arguments does not matter. Black and white
  // give 1.05 / 0.05 = 21. Alpha is ignored.
  return (std::max(l1, l2) + 0.05f) / (std::min(l1, l2) + 0.05f);
}

// ---- declarations ---------------------------------------------------------------

static Registrar<Text> regText("Text",
                               {Property("text", &Text::GetText, &Text::PutText), Field("fontSize", &Text::fontSize),
                                Field("color", &Text::color), Field("align", &Text::align),
                                Field("valign", &Text::valign), Field("bold", &Text::bold), Field("wrap", &Text::wrap),
                                Field("fitHeight", &Text::fitHeight), Field("raycastTarget", &Text::raycastTarget),
                                Field("lineSpacing", &Text::lineSpacing), Field("key", &Text::key),
                                Property("alpha", &Text::GetAlpha, &Text::PutAlpha)});
static Registrar<Image> regImage("Image",
                                 {Property("sprite", &Image::GetSprite, &Image::PutSprite),
                                  Field("color", &Image::color), Property("alpha", &Image::GetAlpha, &Image::PutAlpha),
                                  Field("raycastTarget", &Image::raycastTarget),
                                  Field("preserveAspect", &Image::preserveAspect), Field("border", &Image::border),
                                  Field("borderScale", &Image::borderScale), Field("tileHeight", &Image::tileHeight)});
// The sprite and colour are read at the moment "disabled" changes; changing them afterwards does
// not repaint a control that is already disabled.
static Registrar<ButtonLook> regLook("ButtonLook",
                                     {Field("disabledSprite", &ButtonLook::disabledSprite),
                                      Field("disabledColor", &ButtonLook::disabledColor),
                                      Property("disabled", &ButtonLook::GetDisabled, &ButtonLook::PutDisabled)});
static Registrar<CanvasGroup> regGroup("CanvasGroup",
                                       {Property("alpha", &CanvasGroup::GetAlpha, &CanvasGroup::PutAlpha),
                                        Property("blocksRaycasts", &CanvasGroup::GetBlocks, &CanvasGroup::PutBlocks),
                                        Field("interactable", &CanvasGroup::interactable)});
static Registrar<Dialog> regDialog("Dialog", {Field("Title", &Dialog::Title), Field("Desc", &Dialog::Desc)});
// One list for both layouts, so a field added here reaches rows and columns alike. LayoutGroup is
// abstract and is not registered itself.
#define LAYOUT_FIELDS(T)                                                                                           \
  {                                                                                                                \
    Field("spacing", &T::spacing), Field("paddingLeft", &T::paddingLeft), Field("paddingRight", &T::paddingRight), \
        Field("paddingTop", &T::paddingTop), Field("paddingBottom", &T::paddingBottom),                            \
        Field("controlChildWidth", &T::controlChildWidth), Field("fitContent", &T::fitContent),                    \
        Field("childAlign", &T::childAlign)                                                                        \
  }
static Registrar<VerticalLayout> regV("VerticalLayout", LAYOUT_FIELDS(VerticalLayout));
static Registrar<HorizontalLayout> regH("HorizontalLayout", LAYOUT_FIELDS(HorizontalLayout));

}  // namespace plat
