// Line breaking by the rules of Chinese typesetting: break opportunities, greedy filling, no lone last character.
#include "platform/LineBreak.h"

#include <string_view>

#include "platform/Locale.h"
#include "platform/UI.h"

namespace plat {

namespace {

bool In(std::u32string_view set, uint32_t cp) {
  return set.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}

// Closing punctuation: never the first character of a line.
bool Closing(uint32_t cp) { return In(U"，。、；：！？）》」』】〕〉〗〙〛”’…‥—～·・％］｝｡､,.;:!?)]}%", cp); }
// Opening punctuation: never the last character of a line.
bool Opening(uint32_t cp) { return In(U"（《「『【〔〈〖〘〚“‘［｛([{", cp); }
// Where a two-line paragraph likes to break: after a pause in the sentence.
bool Pause(uint32_t cp) { return In(U"，。、；：！？,;:!?", cp); }

bool Space(uint32_t cp) { return cp == ' ' || cp == '\t'; }

// Characters set one by one (Chinese, kana, Hangul, full-width forms): a line may end beside any of them.
bool Ideographic(uint32_t cp) { return cp >= 0x2E80 || (cp >= 0x1100 && cp < 0x1200); }

// Characters that make a paragraph's last line look like more than a lone character.
bool Counts(uint32_t cp) { return !Space(cp) && !Closing(cp) && cp != '\n'; }

// Hyphens and dashes a Latin line may end after.
bool Dash(uint32_t cp) { return cp == '-' || cp == 0x2010 || cp == 0x2013 || cp == 0x2014; }
bool Digit(uint32_t cp) { return cp >= '0' && cp <= '9'; }

struct Breaker {
  const std::vector<BreakGlyph>& g;
  float maxWidth;
  std::vector<TextLine>& out;
  bool latin;

  float Width(size_t b, size_t e) const {
    float w = 0;
    for (size_t k = b; k < e; ++k) w += g[k].advance;
    return w;
  }
  // A line from b to the break at e: the spaces before the break are not part of it.
  TextLine Line(size_t b, size_t e) const {
    while (e > b && Space(g[e - 1].cp)) --e;
    return {b, e, Width(b, e)};
  }
  bool Fits(float w) const { return w <= maxWidth + 0.01f; }
  bool Allowed(size_t i) const {
    if (!CanBreakBetween(g[i - 1].cp, g[i].cp, latin)) return false;
    // "-5" and "--" are no places to end a line: a dash ends one only after a word.
    return !latin || !Dash(g[i - 1].cp) || Space(g[i - 1].cp) || (i >= 2 && !Space(g[i - 2].cp));
  }

  // Greedy filling of the paragraph [p0, p1); returns the index of its first line in `out`.
  size_t Fill(size_t p0, size_t p1) {
    size_t first = out.size();
    size_t start = p0;
    do {
      size_t end = p1;  // the break that ends this line
      size_t lastBreak = start;
      float x = 0;
      for (size_t i = start; i < p1; ++i) {
        if (i > start && Allowed(i)) lastBreak = i;
        x += g[i].advance;
        if (Space(g[i].cp) || i == start || Fits(x)) continue;
        // g[i] overflows: end at the last opportunity, else cut here (a word longer than the line);
        // a Latin word is not cut: it runs on to its end.
        end = lastBreak > start ? lastBreak : i;
        if (latin && lastBreak == start)
          while (end < p1 && !Space(g[end].cp) && !Allowed(end)) ++end;
        break;
      }
      out.push_back(Line(start, end));
      start = end;
      while (start < p1 && Space(g[start].cp)) ++start;
    } while (start < p1);
    return first;
  }

  int Counted(size_t b, size_t e) const {
    int n = 0;
    for (size_t k = b; k < e; ++k) n += Counts(g[k].cp);
    return n;
  }

  // The last line holds one character: move its break back so the line above gives it more.
  void AvoidLoneLast(size_t first) {
    size_t n = out.size() - first;
    if (n < 2) return;
    TextLine& prev = out[out.size() - 2];
    TextLine& last = out.back();
    if (Counted(last.begin, last.end) != 1) return;
    size_t p1 = last.end;
    size_t chosen = 0;
    for (size_t b = last.begin; b-- > prev.begin + 1;) {
      if (!Allowed(b)) continue;
      TextLine moved = Line(b, p1);
      TextLine kept = Line(prev.begin, b);
      if (!Fits(moved.width)) break;  // earlier breaks only make it wider
      if (Counted(kept.begin, kept.end) < 2) break;
      if (!chosen) chosen = b;
      // A title or a short text of two lines: a break after a pause reads better, if the first line stays full enough.
      if (n == 2 && Pause(g[b - 1].cp) && kept.width * 2 >= maxWidth) {
        chosen = b;
        break;
      }
      if (n > 2) break;
    }
    if (!chosen) return;
    prev = Line(prev.begin, chosen);
    size_t b = chosen;
    while (b < p1 && Space(g[b].cp)) ++b;
    last = Line(b, p1);
  }
};

}  // namespace

bool LatinText() { return Locale::Current() != Locale::kSource; }

bool CanBreakBetween(uint32_t before, uint32_t after, bool latin) {
  if (latin && Dash(before) && !Space(after) && !Digit(after) && !Dash(after) && !Closing(after)) return true;
  if (Space(after) || Closing(after) || Opening(before)) return false;
  return Space(before) || Ideographic(before) || Ideographic(after);
}

std::vector<TextLine> BreakLines(const std::vector<BreakGlyph>& glyphs, float maxWidth, bool wrap) {
  return BreakLines(glyphs, maxWidth, wrap, LatinText());
}

std::vector<TextLine> BreakLines(const std::vector<BreakGlyph>& glyphs, float maxWidth, bool wrap, bool latin) {
  std::vector<TextLine> lines;
  Breaker br{glyphs, wrap && maxWidth > 0 ? maxWidth : 0, lines, latin};
  size_t p0 = 0;
  for (size_t i = 0; i <= glyphs.size(); ++i) {
    if (i < glyphs.size() && glyphs[i].cp != '\n') continue;
    if (br.maxWidth <= 0) {
      lines.push_back(br.Line(p0, i));
    } else {
      size_t first = br.Fill(p0, i);
      br.AvoidLoneLast(first);
    }
    p0 = i + 1;
  }
  return lines;
}

std::vector<BreakGlyph> EstimateGlyphs(const std::string& rich, float fontSize) {
  std::vector<BreakGlyph> out;
  for (const auto& run : ParseRichText(rich)) {
    float fs = run.size > 0 ? static_cast<float>(run.size) : fontSize;
    for (uint32_t cp : DecodeUtf8(run.text)) out.push_back({cp, cp == '\n' ? 0.f : EstimateCharWidth(cp, fs)});
  }
  return out;
}

std::string ApplyLineBreaks(const std::string& rich, const std::vector<TextLine>& lines) {
  std::string out;
  size_t line = 0, i = 0;
  // Line feeds for the lines that start at visible character i; at the end only for empty ones,
  // since a longer text's next line has not begun in its prefix.
  auto open = [&](bool atEnd) {
    while (line + 1 < lines.size() && lines[line + 1].begin == i && (!atEnd || lines[line + 1].end == i)) {
      out += '\n';
      ++line;
    }
  };
  size_t pos = 0;
  while (pos < rich.size()) {
    size_t tag = RichTagLength(rich, pos);
    if (tag) {
      out.append(rich, pos, tag);
      pos += tag;
      continue;
    }
    size_t n = Utf8Next(rich, pos, nullptr);
    open(false);
    if (lines.empty() || (i >= lines[line].begin && i < lines[line].end)) out.append(rich, pos, n);
    pos += n;
    ++i;
  }
  open(true);
  return out;
}

}  // namespace plat
