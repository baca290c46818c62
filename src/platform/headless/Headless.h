// The headless backend: a fixed frame step and an audio backend that plays nothing.
#pragma once
#include "platform/Audio.h"

namespace plat {
class Scene;

namespace headless {
constexpr float kStep = 1.f / 60.f;
// Runs n frames of kStep.
void RunFrames(Scene& scene, int n);
// Frames for a span of seconds (rounded to the nearest whole frame).
int FramesFor(double seconds);

// Plays nothing; sources keep the playing flag the game set (loops until stopped,
// one-shots until their nominal end is not tracked).
class NullAudio : public AudioBackend {
 public:
  void Play(AudioSource&) override {}
  void Stop(AudioSource&) override {}
};
}  // namespace headless
}  // namespace plat
