// Line breaking of the game's texts by the rules of Chinese typesetting, the same in every backend.
//
// A backend gives the visible characters of a label with their advances (the layout's estimate,
// a renderer's real glyph widths) and gets the lines back. The rules:
//   - a line may end between two Chinese characters, at a space, and where Chinese meets Latin;
//   - a Latin word stays whole, hyphens and digits included ("fonts-wqy-microhei", "*12");
//   - closing punctuation never starts a line and opening punctuation never ends one: the
//     character before it moves down with it instead of hanging past the edge;
//   - a paragraph's last line does not hold a single character ("人。") when the line above can
//     give it one more; a two-line paragraph prefers to break after a pause ("剧本三：/围城之后");
//   - a word or chain longer than the line is cut where it overflows.
// Line feeds end paragraphs. Spaces at a break belong to neither line.
//
// English (and any language written in Latin letters) keeps every rule but two: a line may also
// end after a hyphen or a dash between words ("half-" / "empty"), and a word is never cut, not even
// one longer than the line (it overflows, and the screens' layout check reports it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A visible character and the width it takes on its line.
struct BreakGlyph {
  uint32_t cp = 0;
  float advance = 0;
};

// One line: the glyphs [begin, end), without the spaces or the line feed that end it.
struct TextLine {
  size_t begin = 0, end = 0;
  float width = 0;
};

// Whether the language shown now is written in Latin letters (Locale::Current() is not Chinese).
bool LatinText();

// Whether a line may end between `before` and `after` (neither a line feed); `latin` for the rules
// of a language written in Latin letters.
bool CanBreakBetween(uint32_t before, uint32_t after, bool latin = false);

// Lines no wider than maxWidth (when wrap is set and maxWidth > 0; otherwise only at line feeds),
// by the rules of the language shown now unless `latin` says which. Always at least one line, also
// for no glyphs.
std::vector<TextLine> BreakLines(const std::vector<BreakGlyph>& glyphs, float maxWidth, bool wrap = true);
std::vector<TextLine> BreakLines(const std::vector<BreakGlyph>& glyphs, float maxWidth, bool wrap, bool latin);

// The visible characters of rich text with the layout's estimated advances (CJK 1 em, other
// scripts 0.55 em, a space 0.3 em; a <size=N> run at its own size).
std::vector<BreakGlyph> EstimateGlyphs(const std::string& rich, float fontSize);

// Rich text as its lines: a line feed starts every line after the first, and the spaces at the
// breaks are dropped. Tags stay whole and in place; glyph indices count visible characters, so
// `lines` may come from a longer text that `rich` is the start of (a typewriter's prefix).
std::string ApplyLineBreaks(const std::string& rich, const std::vector<TextLine>& lines);

}  // namespace plat
