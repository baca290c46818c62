// The SDL2_mixer audio backend: plays, restarts, delays, loops, stops, pauses, and ends one-shots.
#ifdef HOLDOUT_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Audio.h"
#include "platform/Resources.h"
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
