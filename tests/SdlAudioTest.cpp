// The SDL2_mixer audio backend: plays, restarts, delays, loops, stops, pauses, and ends one-shots;
// music streamed from its file.
#ifdef HOLDOUT_HAVE_SDL
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Resources.h"
#include "platform/sdl/MusicStream.h"
#include "platform/sdl/SdlAudio.h"

namespace {

// Runs the frame's audio steps for a while of real time (the mixer plays in real time): the
// delays on the frame clock, held while paused as a paused scene holds them, and the backend's.
void Pump(plat::sdl::SdlAudio& audio, int ms) {
  for (int t = 0; t < ms; t += 10) {
    if (!plat::Audio::Paused()) plat::Audio::Advance(0.01f);
    audio.Update();
    SDL_Delay(10);
  }
  audio.Update();
}

TEST(SdlAudioTest, SourcesPlayLoopDelayStopAndOneShotsEnd) {
  // The dummy device mixes without hardware, so this runs on machines without sound.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::Resources::SetRoot(HOLDOUT_TEST_FIXTURES "/render");
  plat::sdl::SdlAudio audio;
  ASSERT_TRUE(audio.open());
  plat::Audio::SetBackend(&audio);

  plat::AudioSource shot, music, later, missing;
  shot.clip = "Voices/beep";  // 80 ms
  music.clip = "Voices/beep";
  music.loop = true;
  later.clip = "Voices/beep";
  missing.clip = "Voices/nothing";

  shot.Play();
  music.Play();
  later.PlayDelayed(0.8f);
  missing.Play();
  EXPECT_TRUE(shot.isPlaying);
  EXPECT_TRUE(music.isPlaying);
  EXPECT_FALSE(missing.isPlaying) << "a one-shot with no clip is over at once";
  EXPECT_FLOAT_EQ(plat::Audio::SecondsToNextStart(), 0.8f);

  Pump(audio, 400);
  EXPECT_FALSE(shot.isPlaying) << "the one-shot ended";
  EXPECT_TRUE(music.isPlaying) << "a loop keeps playing";
  EXPECT_TRUE(later.isPlaying) << "waiting for its delay";
  EXPECT_NEAR(plat::Audio::SecondsToNextStart(), 0.4f, 0.02f);

  Pump(audio, 600);
  EXPECT_LT(plat::Audio::SecondsToNextStart(), 0) << "the delayed play has started";

  // Paused, a one-shot does not run out and a delayed play does not come due; both go on after.
  shot.Play();
  later.PlayDelayed(0.2f);
  plat::Audio::SetPaused(true);
  Pump(audio, 400);
  EXPECT_TRUE(shot.isPlaying) << "an 80 ms one-shot held for 400 ms";
  EXPECT_FLOAT_EQ(plat::Audio::SecondsToNextStart(), 0.2f);
  plat::Audio::SetPaused(false);
  Pump(audio, 400);
  EXPECT_FALSE(shot.isPlaying) << "the one-shot played its rest and ended";
  EXPECT_LT(plat::Audio::SecondsToNextStart(), 0) << "the delayed play has started";

  // Playing again restarts; stopping halts at once and cancels a pending delayed play.
  shot.Play();
  audio.Update();
  EXPECT_TRUE(shot.isPlaying);
  later.PlayDelayed(0.2f);
  later.Stop();
  music.Stop();
  EXPECT_LT(plat::Audio::SecondsToNextStart(), 0);
  Pump(audio, 400);
  EXPECT_FALSE(music.isPlaying);
  EXPECT_FALSE(later.isPlaying);
  EXPECT_FALSE(shot.isPlaying);

  plat::Audio::SetBackend(nullptr);
}

// A piece is decoded as the mixer asks for it, in the mixer's blocks: a looping one goes on from
// its first sample at its end with no gap, one that does not loop turns to silence and says so.
TEST(SdlAudioTest, MusicStreamsLoopWithoutAGapAndEnd) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::sdl::SdlAudio audio;  // opens the mixer the stream converts for
  ASSERT_TRUE(audio.open());
  int rate = 0, channels = 0;
  Uint16 format = 0;
  std::string why;
  const plat::sdl::AudioLibs* libs = plat::sdl::LoadAudioLibs(why);
  ASSERT_TRUE(libs) << why;
  ASSERT_TRUE(libs->QuerySpec(&rate, &format, &channels));
  ASSERT_EQ(format, AUDIO_S16SYS);
  if (rate % 22050 != 0) GTEST_SKIP() << "the piece's length is a whole number of frames at 22050 Hz multiples";
  const std::filesystem::path tone = HOLDOUT_TEST_FIXTURES "/render/Music/tone.ogg";   // 0.5 s, 22050 Hz, stereo
  const size_t piece = static_cast<size_t>(rate / 2) * static_cast<size_t>(channels);  // samples in 0.5 s
  auto read = [&](plat::sdl::MusicStream& s, size_t samples) {
    std::vector<int16_t> out(samples);
    const size_t block = 1024;  // bytes, as a mixer callback asks
    for (size_t at = 0; at < samples; at += block / 2)
      plat::sdl::MusicStream::Fill(0, out.data() + at, static_cast<int>(std::min(block, (samples - at) * 2)), &s);
    return out;
  };
  why.clear();

  auto looped = plat::sdl::MusicStream::Open(*libs, tone, true, why);
  ASSERT_TRUE(looped) << why;
  const std::vector<int16_t> loops = read(*looped, 3 * piece);
  EXPECT_FALSE(looped->ended());
  // No silent stretch anywhere after the first samples: the join is not a gap.
  size_t quiet = 0, longest = 0;
  for (size_t i = piece / 10; i < loops.size(); ++i) {
    quiet = loops[i] == 0 ? quiet + 1 : 0;
    longest = std::max(longest, quiet);
  }
  EXPECT_LT(longest, 16u) << "a run of silence in a looping piece";
  // The second time round is the first again (away from the join, where the resampler's memory differs).
  int worst = 0;
  for (size_t i = piece / 10; i < piece * 9 / 10; ++i) worst = std::max(worst, std::abs(loops[i] - loops[piece + i]));
  EXPECT_LE(worst, 2) << "the second loop does not repeat the first";

  auto once = plat::sdl::MusicStream::Open(*libs, tone, false, why);
  ASSERT_TRUE(once) << why;
  const std::vector<int16_t> first = read(*once, piece * 9 / 10);
  EXPECT_FALSE(once->ended()) << "still playing at 0.45 s";
  const std::vector<int16_t> rest = read(*once, piece);
  EXPECT_TRUE(once->ended());
  for (size_t i = piece / 5; i < rest.size(); ++i) ASSERT_EQ(rest[i], 0) << "sound past the end, at sample " << i;

  EXPECT_FALSE(plat::sdl::MusicStream::Open(*libs, HOLDOUT_TEST_FIXTURES "/render/Voices/beep.wav", true, why));
  EXPECT_FALSE(why.empty());
}

// Through the backend, a streamed piece pauses with the rest, ends when a one-time piece ends, and
// loops on otherwise.
TEST(SdlAudioTest, StreamedMusicPausesEndsAndLoops) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::Resources::SetRoot(HOLDOUT_TEST_FIXTURES "/render");
  plat::sdl::SdlAudio audio;
  ASSERT_TRUE(audio.open());
  plat::Audio::SetBackend(&audio);
  plat::AudioSource once, looped;
  once.clip = looped.clip = "Music/tone";  // 0.5 s
  looped.loop = true;
  once.Play();
  looped.Play();
  Pump(audio, 100);
  plat::Audio::SetPaused(true);
  Pump(audio, 800);
  EXPECT_TRUE(once.isPlaying) << "held while paused";
  plat::Audio::SetPaused(false);
  Pump(audio, 1500);
  EXPECT_FALSE(once.isPlaying) << "a one-time piece ends with its file";
  EXPECT_TRUE(looped.isPlaying) << "a looping piece goes on";
  looped.Stop();
  EXPECT_FALSE(looped.isPlaying);
  plat::Audio::SetBackend(nullptr);
}

// The desktop mixer reads every clip the game ships (the music is stereo Vorbis, the effects mono):
// a clip it cannot decode would end at once and log why.
TEST(SdlAudioTest, TheMixerReadsEveryShippedClip) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  plat::Resources::SetRoot(HOLDOUT_SOURCE_ASSETS);
  plat::sdl::SdlAudio audio;
  ASSERT_TRUE(audio.open());
  plat::Audio::SetBackend(&audio);
  int clips = 0;
  for (const char* dir : {"Music", "Voices/ui", "Voices/soundEffect"}) {
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(HOLDOUT_SOURCE_ASSETS) / dir)) {
      if (e.path().extension() != ".ogg") continue;
      SCOPED_TRACE(e.path().string());
      plat::AudioSource src;
      src.clip = std::string(dir) + "/" + e.path().stem().string();
      src.Play();
      EXPECT_TRUE(src.isPlaying);
      src.Stop();
      ++clips;
    }
  }
  EXPECT_GT(clips, 30);
  plat::Audio::SetBackend(nullptr);
}

}  // namespace
#endif  // HOLDOUT_HAVE_SDL
