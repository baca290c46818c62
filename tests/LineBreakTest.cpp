// The line breaker: Chinese typesetting rules, lone last characters, Latin words, rich text and impossible lines.
#include <gtest/gtest.h>

#include <string>

#include "DriverTestUtil.h"
#include "platform/LineBreak.h"
#include "platform/UI.h"

namespace {

using plat::BreakLines;
using plat::EstimateGlyphs;

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The lines of a text at a font size of 10 (estimated widths: Chinese 10, Latin 5.5, a space 3),
// joined by "|".
std::string Lines(const std::string& text, float width, bool wrap = true) {
  auto glyphs = EstimateGlyphs(text, 10);
  auto lines = BreakLines(glyphs, width, wrap);
  std::string out;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k) out += '|';
    for (size_t i = lines[k].begin; i < lines[k].end; ++i) AppendUtf8(out, glyphs[i].cp);
  }
  return out;
}

TEST(LineBreak, ChineseRulesLatinWordsAndImpossibleLines) {
  struct Case {
    const char* what;
    const char* text;
    float width;
    const char* want;
  };
  const Case cases[] = {
      {"Chinese breaks between any two characters", "一二三四五六七八九十", 40, "一二三四|五六七八|九十"},
      {"closing punctuation takes the character before it down", "一二三四五，六七八九十", 50,
       "一二三四|五，六七八|九十"},
      {"closing punctuation at the very end", "我们在天黑前回家了。", 90, "我们在天黑前回|家了。"},
      {"opening punctuation stays with what follows", "一二三四（五六）七八", 50, "一二三四|（五六）|七八"},
      {"quotes: the opening one is never left at a line end", "他说：“走吧。”", 50, "他说：|“走吧。”"},
      {"a lone last character gets one more from the line above", "那天晚上，收音机里的声音一直在发抖。", 170,
       "那天晚上，收音机里的声音一直在|发抖。"},
      {"a lone last character in a longer paragraph", "一二三四五六七八九十一二三四五六七八九", 60,
       "一二三四五六|七八九十一二|三四五六七|八九"},
      {"a two-line title breaks after its colon", "剧本三：围城之后", 70, "剧本三：|围城之后"},
      {"no pull when the line above would be left with one character", "一二三", 20, "一二|三"},
      {"a Latin word joined by hyphens stays whole", "字体取自fonts-wqy-microhei软件包", 100,
       "字体取自|fonts-wqy-microhei|软件包"},
      {"Latin text breaks at spaces, which belong to no line", "the quick brown fox", 60, "the quick|brown fox"},
      {"a count stays whole", "食物食物*12", 50, "食物食物|*12"},
      {"a word longer than the line is cut where it overflows", "abcdefghijkl", 30, "abcde|fghij|kl"},
      {"a chain of closing punctuation longer than the line is cut", "。。。。。。", 30, "。。。|。。。"},
      {"one character wider than the line still shows", "字", 5, "字"},
      {"line feeds end paragraphs; an empty one stays", "一二\n\n三四", 100, "一二||三四"},
      {"the lone-character rule works per paragraph", "一二三\n四", 100, "一二三|四"},
      {"nothing to break", "", 100, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.want) << c.what;

  // Without wrapping (or without a width) only line feeds break.
  EXPECT_EQ(Lines("一二三四五六\n七", 20, false), "一二三四五六|七");
  EXPECT_EQ(Lines("一二三四五六", 0), "一二三四五六");
}

TEST(LineBreak, BreakOpportunities) {
  struct Case {
    char32_t before, after;
    bool can;
  };
  const Case cases[] = {
      {U'好', U'人', true}, {U'好', U'。', false}, {U'（', U'好', false}, {U'“', U'好', false},
      {U'。', U'”', false}, {U'”', U'他', true},   {U'好', U'a', true},   {U'a', U'好', true},
      {U'a', U'-', false},  {U'-', U'w', false},   {U'a', U'b', false},   {U' ', U'a', true},
      {U'a', U' ', false},  {U'—', U'—', false},   {U'…', U'…', false},   {U'3', U'天', true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::CanBreakBetween(c.before, c.after), c.can)
        << "U+" << std::hex << static_cast<uint32_t>(c.before) << " U+" << static_cast<uint32_t>(c.after);
}

TEST(LineBreak, RichTextKeepsItsTagsWholeAcrossBreaks) {
  const std::string rich = "<b>门外</b>有<color=#8c3b2a>脚步声</color>。";
  // Tags take no width: the lines are those of the plain text.
  EXPECT_EQ(Lines(rich, 40), "门外有脚|步声。");
  auto lines = BreakLines(EstimateGlyphs(rich, 10), 40);
  EXPECT_EQ(plat::ApplyLineBreaks(rich, lines), "<b>门外</b>有<color=#8c3b2a>脚\n步声</color>。");
  // A typewriter's prefix gets the whole text's breaks, so its words never jump as it types.
  EXPECT_EQ(plat::ApplyLineBreaks(plat::RichPrefix(rich, 5), lines), "<b>门外</b>有<color=#8c3b2a>脚\n步");
  EXPECT_EQ(plat::ApplyLineBreaks(plat::RichPrefix(rich, 4), lines), "<b>门外</b>有<color=#8c3b2a>脚");

  // Spaces at a break are dropped; line feeds and empty paragraphs survive.
  auto latin = BreakLines(EstimateGlyphs("the quick brown fox", 10), 60);
  EXPECT_EQ(plat::ApplyLineBreaks("the quick brown fox", latin), "the quick\nbrown fox");
  auto paras = BreakLines(EstimateGlyphs("一二\n\n三四\n", 10), 100);
  EXPECT_EQ(plat::ApplyLineBreaks("一二\n\n三四\n", paras), "一二\n\n三四\n");
  // A <size> run is measured at its own size.
  EXPECT_EQ(Lines("一<size=20>二</size>三四", 40), "一二|三四");
}

// English: lines end at spaces and after hyphens and dashes between words, never inside a word.
TEST(LineBreak, EnglishBreaksAtSpacesAndHyphensOnly) {
  struct Case {
    const char* what;
    const char* text;
    float width;
    const char* zh;  // by the Chinese rules
    const char* en;  // by the English rules
  };
  // Estimated widths at size 10: a letter 5.5, a space 3 (the Chinese rules' estimate).
  const Case cases[] = {
      {"after a hyphen between words", "a half-empty tin", 40, "a|half-em|pty tin", "a half-|empty|tin"},
      {"a word longer than the line runs on whole", "unbelievably", 30, "unbel|ievab|ly", "unbelievably"},
      {"a long word after a short one moves down whole", "I remembered", 30, "I|remem|bered", "I|remembered"},
      {"no break after a minus or a dash starting a word", "cost -12 food", 30, "cost|-12|food", "cost|-12|food"},
      {"an em dash between words", "wait—listen", 30, "wait—|liste|n", "wait—|listen"},
      {"Chinese left in an English text keeps its rules", "走吧go", 20, "走吧|go", "走吧|go"},
  };
  for (const auto& c : cases) {
    auto lines = [&](bool latin) {
      auto glyphs = EstimateGlyphs(c.text, 10);
      std::string out;
      auto ls = BreakLines(glyphs, c.width, true, latin);
      for (size_t k = 0; k < ls.size(); ++k) {
        if (k) out += '|';
        for (size_t i = ls[k].begin; i < ls[k].end; ++i) AppendUtf8(out, glyphs[i].cp);
      }
      return out;
    };
    EXPECT_EQ(lines(false), c.zh) << c.what;
    EXPECT_EQ(lines(true), c.en) << c.what;
  }
}

TEST(LineBreak, LayoutEstimateCountsTheBreakersLines) {
  // The story title in its 196-wide box at 28: two lines, as the renderers draw it.
  EXPECT_FLOAT_EQ(plat::EstimateTextHeight("剧本三：围城之后", 196, 28, 1.f, true), 56.f);
  // Closing punctuation never starts a line: the estimate counts the line that pushes down.
  EXPECT_FLOAT_EQ(plat::EstimateTextHeight("一二三四五，六七八九", 50, 10, 1.f, true), 30.f);
  EXPECT_FLOAT_EQ(plat::EstimateTextHeight("一二三四五，六七八九", 50, 10, 1.f, false), 10.f);
}

}  // namespace

namespace {

// The driver's `lines`: the shipped labels as the layout breaks them.
TEST(LineBreak, DriverShowsTheLinesOfShippedLabels) {
  TestGame g;
  g.Boot();
  auto lines = [&](const std::string& path) {
    return g.Cmd(nlohmann::json{{"cmd", "lines"}, {"target", {{"path", path}}}});
  };
  EXPECT_EQ(lines("Canvas/StorySelect/Card3/Title")["lines"], nlohmann::json({"剧本三：", "围城之后"}));
  EXPECT_EQ(lines("Canvas/StorySelect/Card1/Title")["lines"], nlohmann::json({"剧本一：坚守"}));
  nlohmann::json help = lines("Canvas/MenuView/HelpPopup/Box/Text")["lines"];
  ASSERT_GE(help.size(), 6u);
  EXPECT_EQ(help[2], "攒够材料就修菜园、水井、");
  EXPECT_EQ(help[3], "陷阱和围栏。");
  nlohmann::json about = lines("Canvas/AboutView/Credits")["lines"];
  bool wholeName = false;
  for (auto& l : about) wholeName = wholeName || l.get<std::string>().find("fonts-wqy-microhei") != std::string::npos;
  EXPECT_TRUE(wholeName) << about.dump();

  nlohmann::json bad = lines("Canvas/MenuView");
  EXPECT_EQ(bad["ok"], false);
  EXPECT_NE(bad["error"].get<std::string>().find("no label"), std::string::npos) << bad.dump();
}

}  // namespace
