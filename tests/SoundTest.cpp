// The game's sounds: every clip the scene names is there with the length and channels it promises
// (read from the Ogg Vorbis headers), and the taps and outcomes of play are heard.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ViewTestUtil.h"
#include "platform/Audio.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Schema.h"

using nlohmann::json;
using views::MustTap;
using views::Played;

namespace {

struct OggInfo {
  int channels = 0;
  int rate = 0;
  double seconds = 0;
};

uint64_t Le(const std::string& b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The channels and rate of the Vorbis identification header (the first packet, on the first page)
// and the length from the granule position of the last page: all a player needs to know the clip.
std::optional<OggInfo> ReadOgg(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 64 || b.compare(0, 4, "OggS") != 0) return std::nullopt;
  size_t segments = static_cast<unsigned char>(b[26]);
  size_t packet = 27 + segments;
  if (b.size() < packet + 16 || b[packet] != 1 || b.compare(packet + 1, 6, "vorbis") != 0) return std::nullopt;
  OggInfo info;
  info.channels = static_cast<unsigned char>(b[packet + 11]);
  info.rate = static_cast<int>(Le(b, packet + 12, 4));
  size_t last = b.rfind("OggS");
  if (last == std::string::npos || last + 14 > b.size() || info.rate <= 0) return std::nullopt;
  info.seconds = static_cast<double>(Le(b, last + 6, 8)) / info.rate;
  return info;
}

struct Clip {
  std::string object, clip;
  bool loop = false;
  bool onTap = false;  // played by a tap binding
};

void Collect(plat::GameObject* o, std::vector<Clip>& out, std::set<const plat::GameObject*>& tapped) {
  for (const auto& b : o->onTap)
    if (b.component == "AudioSource" && b.target) tapped.insert(b.target);
  if (auto* a = o->GetComponent<plat::AudioSource>(); a && !a->clip.empty())
    out.push_back({plat::PathOf(o), a->clip, a->loop, false});
  for (auto* c : o->children()) Collect(c, out, tapped);
}

}  // namespace

// Music is stereo, at least 90 s, and loops; effects are short mono clips, and what a tap plays is
// over in about a second, so quick taps never pile up.
TEST(Sounds, EveryClipTheSceneNamesIsThereAsPromised) {
  TestGame g;
  g.Boot();
  std::vector<Clip> clips;
  std::set<const plat::GameObject*> tapped;
  Collect(g.scene().root(), clips, tapped);
  for (auto& c : clips) c.onTap = tapped.count(g.scene().Find(c.object)) > 0;

  int music = 0, taps = 0;
  for (const auto& c : clips) {
    SCOPED_TRACE(c.object + ": " + c.clip);
    auto file = plat::Resources::Resolve(c.clip, plat::Resources::AudioExts());
    ASSERT_TRUE(file.has_value()) << "no file for the clip";
    auto info = ReadOgg(file->string());
    ASSERT_TRUE(info.has_value()) << file->string() << " is not Ogg Vorbis";
    EXPECT_EQ(info->rate, 22050);
    if (c.clip.rfind("Music/", 0) == 0) {
      ++music;
      EXPECT_EQ(info->channels, 2);
      EXPECT_GE(info->seconds, 90.0);
      EXPECT_TRUE(c.loop);
    } else {
      EXPECT_EQ(info->channels, 1);
      EXPECT_LE(info->seconds, 3.5);
      EXPECT_FALSE(c.loop);
    }
    if (c.onTap) {
      ++taps;
      EXPECT_LE(info->seconds, 1.2);
    }
  }
  EXPECT_EQ(music, 5) << "menu, game, end and the two endings";
  EXPECT_GE(taps, 4) << "tap, back, choose, leave and the end of the day";
}

// The sounds of a day through the driver: a menu button, a choice, a refusal, leaving, the end of
// the day and the new day's bell, and a death.
TEST(Sounds, TapsAndOutcomesOfADayAreHeard) {
  TestGame g;
  g.Boot();
  auto tapAndHear = [&](const std::string& control) {
    MustTap(g, control);
    return views::Sounds(g);
  };
  views::Sounds(g);

  std::vector<std::string> s = tapAndHear("新的生活");
  EXPECT_TRUE(Played(s, "TapVoice")) << "a menu button";
  MustTap(g, "Canvas/PlayerSelect/Survivor1");
  MustTap(g, "就是我");
  g.Advance(4.2);
  s = tapAndHear("跳过");
  EXPECT_TRUE(Played(s, "TapVoice")) << "skipping the narration";
  g.Advance(2.1);
  views::Sounds(g);

  // The day's first event is open: a choice is a pencil's tick.
  json st = g.State();
  ASSERT_EQ(st["panel"]["view"], "choice");
  plat::GameObject* choices = g.scene().Find("Canvas/GameView/ChoicePanel/Choices");
  ASSERT_TRUE(choices && choices->childCount() > 0);
  s = tapAndHear(plat::PathOf(choices->GetChild(0)));
  EXPECT_TRUE(Played(s, "ChooseVoice"));
  EXPECT_FALSE(Played(s, "TapVoice")) << "one sound per tap";

  // Plays the open event to its end by its last choices.
  auto closePanels = [&] {
    for (int i = 0; i < 20 && g.State()["panel"]["view"] != nullptr; ++i) {
      plat::GameObject* open = g.scene().Find("Canvas/GameView/FinishPanel");
      plat::GameObject* list = open && open->localScale().x > 0 ? g.scene().Find("Canvas/GameView/FinishPanel/Choices")
                                                                : g.scene().Find("Canvas/GameView/ChoicePanel/Choices");
      ASSERT_TRUE(list && list->childCount() > 0) << g.State()["panel"].dump();
      MustTap(g, plat::PathOf(list->GetChild(list->childCount() - 1)));
      g.Advance(2.5);
    }
    ASSERT_EQ(g.State()["panel"]["view"], nullptr);
  };
  // Then try to eat with no food: the refusal is heard with its toast.
  closePanels();
  views::SetSurvivor(g, {{"backpack", {{"foodCount", 0}}}});
  views::Sounds(g);
  s = tapAndHear("Canvas/GameView/Status/EatButton");
  EXPECT_TRUE(Played(s, "RefuseVoice"));
  EXPECT_FALSE(Played(s, "EatVoice"));
  EXPECT_EQ(g.State()["toast"]["text"], "你没有食物");

  // Ending the day puts the lamp out; the new day's number comes with the bell.
  s = tapAndHear("结束这一天");
  EXPECT_TRUE(Played(s, "EndDayVoice"));
  EXPECT_FALSE(Played(s, "DayVoice"));
  g.Advance(1.1);
  st = g.State();
  EXPECT_TRUE(st["dayDisplay"]["active"].get<bool>());
  std::vector<std::string> bell;
  for (auto& p : st["sounds"]) bell.push_back(p["source"].get<std::string>());
  EXPECT_TRUE(Played(bell, "DayVoice")) << st["sounds"].dump();
  g.Advance(3.1);
  closePanels();
  views::Sounds(g);

  // Leaving the day for the menu through the exit panel.
  s = tapAndHear("Canvas/GameView/ExitButton");
  EXPECT_TRUE(Played(s, "ClickVoice")) << "the exit panel opens with its click";
  s = tapAndHear("Canvas/ExitPanel/Box/Leave");
  EXPECT_TRUE(Played(s, "LeaveVoice"));
  EXPECT_FALSE(Played(s, "ClickVoice")) << "leaving plays no click";
  EXPECT_EQ(g.State()["music"], json::array({"MenuBGM"}));

  // A death is heard as the screen goes dark.
  MustTap(g, "继续");
  g.Advance(0.1);
  views::Sounds(g);
  views::SetSurvivor(g, {{"isDie", true}});
  g.Cmd(R"({"cmd":"frames","n":1})");
  s = views::Sounds(g);
  EXPECT_TRUE(Played(s, "DieVoice"));
  EXPECT_EQ(g.State()["dayDisplay"]["text"], "你没能幸存");
}

// The record of what played keeps the latest 4096 plays in the order they came; older ones give way.
TEST(Sounds, TheRecordKeepsTheLatestPlaysInOrder) {
  plat::Audio::TakePlayed();
  plat::AudioSource src;
  for (int i = 0; i < 5000; ++i) {
    src.clip = "Voices/ui/" + std::to_string(i);
    src.Play();
  }
  std::vector<plat::PlayedSound> played = plat::Audio::TakePlayed();
  ASSERT_EQ(played.size(), 4096u);
  EXPECT_EQ(played.front().clip, "Voices/ui/904");
  EXPECT_EQ(played.back().clip, "Voices/ui/4999");
  for (size_t i = 1; i < played.size(); ++i) ASSERT_EQ(played[i].clip, "Voices/ui/" + std::to_string(904 + i));
  EXPECT_TRUE(plat::Audio::TakePlayed().empty());
}
