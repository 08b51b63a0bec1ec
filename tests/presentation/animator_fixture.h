// Shared pieces of the animator tests: an engine driven in frames of 1/16 s
// (every time below is exact in floats), a sound manager whose effects are
// heard through the engine's recording audio back end, and a log of when an
// animator fired OnComplete.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "presentation/base_animator.h"
#include "presentation/sound_manager.h"
#include "progress/global_records.h"
#include "support/test_support.h"

namespace kestrova::test {

constexpr float kFrame = 1.0f / 16.0f;

// The frame in which something due `seconds` after a call made between frames
// happens (a zero delay is due in the next frame).
inline std::int64_t DueFrame(std::int64_t callFrame, float seconds) {
  const auto frames = static_cast<std::int64_t>(seconds / kFrame + 0.5f);
  return callFrame + (frames == 0 ? 1 : frames);
}

// Records the frame of every OnComplete of one animator.
struct CompletionLog {
  std::vector<std::int64_t> frames;

  void Attach(BaseAnimator& animator) {
    platform::Engine* engine = &animator.GetEngine();
    animator.OnComplete.AddListener([this, engine] { frames.push_back(engine->Time().frameCount); });
  }
  std::size_t Count() const { return frames.size(); }
};

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : engine(platform::EngineSettings{dir.Path() / "content", dir.Path() / "saves"}) {}

  // Runs `frames` frames.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kFrame);
  }
  // Runs frames until the frame count reaches `frame`.
  void StepTo(std::int64_t frame) {
    while (engine.Time().frameCount < frame) engine.Step(kFrame);
  }
  std::int64_t Frame() const { return engine.Time().frameCount; }

  // A sound manager with effects switched on, whose catalogue plays each of
  // `names` as a clip of the same name.
  SoundManager& AddSoundManager(std::initializer_list<std::string> names) {
    SaveConfigRecord(engine.Saves(), SaveConfig{});
    platform::GameObject& object = engine.CreateObject("SoundManager");
    object.SetActive(false);
    auto& output = object.AddComponent<platform::AudioSource>();
    auto& manager = object.AddComponent<SoundManager>();
    manager.seAudioSource.Set(&output);
    for (const std::string& name : names) manager.seSoundDatas.push_back(SESoundData{name, name, 1.0f});
    object.SetActive(true);
    return manager;
  }

  // The effects heard so far, each with the frame it started in.
  std::vector<std::pair<std::string, std::int64_t>> PlayedSounds() {
    std::vector<std::pair<std::string, std::int64_t>> played;
    auto* backend = dynamic_cast<platform::NullAudioBackend*>(&engine.Audio());
    if (backend == nullptr) return played;
    for (const platform::AudioEvent& e : backend->EventsOf(platform::AudioEventKind::OneShot)) {
      played.emplace_back(e.clip, e.frame);
    }
    return played;
  }

  TempDir dir;
  platform::Engine engine;
};

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
  constexpr float kTolerance = 1e-4f;
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

}  // namespace kestrova::test
